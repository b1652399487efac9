// The log under the screen: the programs' debug lines and the platform's notes, from the
// module, in a panel collapsed by default that counts them. A refusal (a line of the platform,
// or a change a program did not make) goes to the status line as well, so that a user learns
// why nothing changed.
const SHOWN = 500;  // lines the panel keeps; the count goes on

export const isRefusal = (line) => line.startsWith('platform: ') || / not changed: /.test(line);

export class Log {
  lines = [];  // the lines shown, the last SHOWN
  count = 0;   // every line since the page started
  #M; #count; #list; #status;
  #from = 0;   // the module's lines read so far (since the program's last start)

  constructor(M, { count, list, status }) {
    this.#M = M;
    this.#count = count;
    this.#list = list;
    this.#status = status;
  }

  // The program started again: the module's lines start afresh.
  restarted() {
    this.#from = 0;
  }

  // Takes the module's new lines.
  follow() {
    const M = this.#M, total = M._phone_debug_count();
    if (total <= this.#from) return;
    const lines = M.UTF8ToString(M._phone_debug_lines(this.#from)).split('\n').slice(0, -1);
    this.#from = total;
    this.count += lines.length;
    this.lines = [...this.lines, ...lines].slice(-SHOWN);
    this.#count.textContent = this.count;
    this.#list.textContent = this.lines.join('\n');
    const refusal = lines.findLast(isRefusal);
    if (refusal) this.#status(refusal, 'failed');
  }
}
