// The program's runs in the page. Each run is a fresh instance of the module: the programs are
// linked into it, so only a new instance starts one with the state it has at load, as the
// window's new process image does. M stands for the instance of the run now. Every input
// reaches the program through the saver (saver.js): one read-modify-write of the stored files,
// in the order given, once the run's first instance is ready for them (the editor's font in).
import { moduleFiles } from './load.js';

const now = () => performance.now();

export class Run {
  M;          // the module's instance of the run now
  files;      // the program's files in it (load.js: moduleFiles)
  keyTimes = [];  // how long each key took to be handled and painted, in ms
  restarting = false;
  #instance; #newModule; #settings; #status; #failed; #ready;
  #saver = null; #follow = () => {};
  #started = false;  // once a start succeeded

  // first: the first instance, newModule(): a fresh one; settings: { program, lang, clock:
  // [h, m, s] or null (this computer's), realTime }; ready: resolves once inputs may reach the
  // first instance.
  constructor(first, newModule, settings, { status, failed, ready = Promise.resolve() }) {
    this.#instance = first;
    this.#ready = ready;
    this.#newModule = newModule;
    this.#settings = settings;
    this.#status = status;
    this.#failed = failed;
    this.M = new Proxy({}, { get: (_, name) => this.#instance[name] });
    this.files = moduleFiles(this.M);
  }

  // saver: the files' saver; follow(): after every input and frame, the page follows the phone.
  connect(saver, follow) {
    this.#saver = saver;
    this.#follow = follow;
  }

  // Starts the program in the instance of the run now; false (and the status says why) when
  // it cannot.
  start() {
    const { program, lang, clock, realTime } = this.#settings;
    const t = new Date();
    const [h, m, s] = clock ?? [t.getHours(), t.getMinutes(), t.getSeconds()];
    const M = this.M;
    if (!M.ccall('phone_start', 'number', ['string', 'number', 'number', 'number', 'number', 'number'],
                 [lang, h, m, s, realTime ? 1 : 0, now()])) {
      this.#status(`Cannot start ${program}: ${M.UTF8ToString(M._phone_error())}`, 'failed');
      return false;
    }
    this.#follow({ restarted: true });
    return (this.#started = true);
  }

  // The program started afresh, in a new instance of the module, on the files as stored (or on
  // the files `replacing` them).
  async startAgain(replacing = null) {
    if (this.restarting) throw new Error('the program is being started again');
    this.restarting = true;
    try {
      const fresh = await this.#newModule();
      const act = () => {
        const held = this.files.read();
        this.#instance = fresh;
        this.files.write(held);
        this.start();
      };
      await (replacing ? this.#saver.replace(replacing, act) : this.#saver.input(act));
    } finally {
      this.restarting = false;
    }
  }

  // A frame: the phone's time moves on to now.
  frame() {
    if (!this.M._phone_running()) return;
    this.M._phone_tick(now());
    this.#follow();
  }

  keyDown(code) {
    const start = now();
    this.#input(() => {
      this.M._phone_key_down(code, now());
      this.#follow();
      this.keyTimes.push(now() - start);
      if (this.keyTimes.length > 1000) this.keyTimes.shift();  // the latest only: a run may be long
    });
  }

  keyUp(code) {
    this.#ready.then(() => this.#saver.later(() => this.M._phone_key_up(code))).catch(this.#failed);
  }

  // The character editor's answer: ok confirmed, else back.
  answer(ok) {
    return this.#input(() => {
      if (ok) this.M._phone_editor_ok();
      else this.M._phone_editor_back();
      this.#follow();
    });
  }

  // Once the program has ended: starts it afresh. False while it runs (or never ran).
  restart() {
    if (!this.#started || this.M._phone_running() || this.restarting) return false;
    this.startAgain().catch(this.#failed);
    return true;
  }

  #input(act) {
    return this.#ready.then(() => this.#saver.input(act)).catch(this.#failed);
  }
}
