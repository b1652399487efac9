#include "phone_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "elf_loader.h"

#if PHONE_HAVE_EMULATOR
#include <dlfcn.h>
#include <unicorn/unicorn.h>
#endif

#if defined(__clang__)
#define PHONE_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define PHONE_NO_COVERAGE
#endif

namespace phone {

namespace {

std::string hex8(uint64_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(v));
  return text;
}

// The stub of import i is `bx lr` (big-endian like the image's code) at kStubBase + 8 i, and
// another after it. The emulator's code hook, bounded to the stubs, answers the call before the
// first returns: a hook runs inside the translated code, where a supervisor call would leave it
// for the emulator's loop and come back. (Stubs 4 bytes apart share slots of the emulator's
// cache of jump targets with the program's code more often: a key costs 5% more.)
constexpr uint32_t kBxLr = 0xE12FFF1E;
constexpr uint32_t kStubSize = 8;
// The emulator's pages: 4 KB, the layout's granularity, rather than the ARM926's 1 KB. Translated
// code jumps straight to code on its own page only, and the program's loops and calls cross
// fewer pages of 4 KB.
constexpr uint32_t kEmulatorPage = 0x1000;
// The stubs fill at most one page. Every run ends at the exit, on the next page: the emulator
// translates the exit anew for each run and drops the translated code of its page when it does.
constexpr uint32_t kMaxStubs = kEmulatorPage / kStubSize;
constexpr uint32_t kExit = PhoneImage::kStubBase + kEmulatorPage;
static_assert(kExit < PhoneImage::kImageBase);

// The image file, read up to the largest an image file may be.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open image " + path.string() + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > PhoneImage::kMaxFileBytes)
      throw std::runtime_error(path.filename().string() + ": the file is larger than " +
                               std::to_string(PhoneImage::kMaxFileBytes >> 20) +
                               " MB, the most an image file may be");
  }
  if (in.bad())
    throw std::runtime_error("cannot read image " + path.string() + ": " + std::strerror(errno));
  return bytes;
}

}  // namespace

// First-fit blocks of the heap; 8-byte granules, neighbours merged when freed.
struct PhoneImage::Heap {
  std::map<uint32_t, uint32_t> free;  // start -> size
  std::map<uint32_t, uint32_t> used;

  Heap(uint32_t start, uint32_t size) { free[start] = size; }

  uint32_t allocate(uint32_t size) {
    // In 64 bits: a size near 4 GB must not round up to a block of nothing.
    const uint64_t want = (uint64_t(std::max<uint32_t>(size, 1)) + 7) / 8 * 8;
    for (auto it = free.begin(); it != free.end(); ++it) {
      if (it->second < want) continue;
      const uint32_t at = it->first, left = uint32_t(it->second - want);
      free.erase(it);
      if (left) free[at + uint32_t(want)] = left;
      used[at] = uint32_t(want);
      return at;
    }
    return 0;
  }

  void release(uint32_t at) {
    auto u = used.find(at);
    if (u == used.end()) return;
    uint32_t start = at, size = u->second;
    used.erase(u);
    auto next = free.lower_bound(start);
    if (next != free.end() && start + size == next->first) {
      size += next->second;
      next = free.erase(next);
    }
    if (next != free.begin()) {
      auto prev = std::prev(next);
      if (prev->first + prev->second == start) {
        prev->second += size;
        return;
      }
    }
    free[start] = size;
  }
};

#if PHONE_HAVE_EMULATOR

// The emulator's calls, bound when the first phone image opens: linked, its library's thousands
// of symbols would be bound at every start of the phone command, which mostly runs no phone
// image (a headless start would cost five times as much).
struct Emulator {
  decltype(&::uc_version) version;
  decltype(&::uc_open) open;
  decltype(&::uc_close) close;
  decltype(&::uc_ctl) ctl;
  decltype(&::uc_strerror) strerror;
  decltype(&::uc_mem_map_ptr) memMapPtr;
  decltype(&::uc_mem_unmap) memUnmap;
  decltype(&::uc_hook_add) hookAdd;
  decltype(&::uc_hook_del) hookDel;
  decltype(&::uc_reg_read) regRead;
  decltype(&::uc_reg_read_batch) regReadBatch;
  decltype(&::uc_reg_write) regWrite;
  decltype(&::uc_emu_start) emuStart;
  decltype(&::uc_emu_stop) emuStop;
  decltype(&::uc_context_alloc) contextAlloc;
  decltype(&::uc_context_save) contextSave;
  decltype(&::uc_context_restore) contextRestore;
  decltype(&::uc_context_free) contextFree;
};

// The library's tens of thousands of relocations name its own symbols: looked up in it first,
// it binds in half the time. The sanitizers' interceptors must see every call: not there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kOwnSymbolsFirst = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kOwnSymbolsFirst = 0;
#else
constexpr int kOwnSymbolsFirst = RTLD_DEEPBIND;
#endif
#else
constexpr int kOwnSymbolsFirst = RTLD_DEEPBIND;
#endif

const Emulator& emulator() {
  static const Emulator calls = [] {
    void* library = dlopen(PHONE_EMULATOR_LIBRARY, RTLD_NOW | RTLD_LOCAL | kOwnSymbolsFirst);
    if (!library)
      throw std::runtime_error(std::string("cannot open the emulator: ") + dlerror());
    auto bind = [&]<class F>(F& call, const char* name) {
      call = reinterpret_cast<F>(dlsym(library, name));
      if (!call) throw std::runtime_error(std::string("the emulator has no ") + name);
    };
    Emulator e{};
    bind(e.version, "uc_version");
    bind(e.open, "uc_open");
    bind(e.close, "uc_close");
    bind(e.ctl, "uc_ctl");
    bind(e.strerror, "uc_strerror");
    bind(e.memMapPtr, "uc_mem_map_ptr");
    bind(e.memUnmap, "uc_mem_unmap");
    bind(e.hookAdd, "uc_hook_add");
    bind(e.hookDel, "uc_hook_del");
    bind(e.regRead, "uc_reg_read");
    bind(e.regReadBatch, "uc_reg_read_batch");
    bind(e.regWrite, "uc_reg_write");
    bind(e.emuStart, "uc_emu_start");
    bind(e.emuStop, "uc_emu_stop");
    bind(e.contextAlloc, "uc_context_alloc");
    bind(e.contextSave, "uc_context_save");
    bind(e.contextRestore, "uc_context_restore");
    bind(e.contextFree, "uc_context_free");
    return e;  // the library stays open for the process
  }();
  return calls;
}

// An engine with the registers it had when it was opened. Engines of images closed are kept for
// the next (kSpares of them): opening one costs milliseconds, fifteen under the address checker,
// and every load, restart and test opens one (and unicorn 2 keeps 32 bytes of each engine that
// maps memory after it is closed).
//
// Its translated code is never flushed: unicorn 2.1 flushes a full buffer in the middle of a run
// and then links blocks it has just thrown away (a crash in tb_set_jmp_target, after some 200
// images on one engine). The code it has translated is counted instead (translatedBytes, what
// the translations are estimated to take, dropped code included), and an engine that has
// translated kRenewBytes is closed between runs and a new one opened: its buffer
// (kCodeBufferBytes) holds that and more than the budget lets one call translate.
struct Engine {
  static constexpr size_t kSpares = 4;
  // The programs translate a few hundred kilobytes. One call translates at most some 130 MB
  // (the budget's worst case, with an instruction hook in every instruction).
  static constexpr uint64_t kRenewBytes = 4u << 20;
  static constexpr uint32_t kCodeBufferBytes = 256u << 20;
  uc_engine* uc = nullptr;
  uc_context* opened = nullptr;
  uint64_t translatedBytes = 0;

  static std::vector<Engine>& spares() {
    static std::vector<Engine> engines;
    return engines;
  }
  // A spare engine as opened, or a new one. Throws std::runtime_error with the cause.
  static Engine take(const std::string& name) {
    if (std::vector<Engine>& kept = spares(); !kept.empty()) {
      Engine engine = std::move(kept.back());
      kept.pop_back();
      emulator().contextRestore(engine.uc, engine.opened);
      return engine;
    }
    auto check = [&](uc_err err, const char* what) {
      if (err != UC_ERR_OK)
        throw std::runtime_error(name + ": " + what + ": " + emulator().strerror(err));
    };
    Engine engine;
    check(emulator().open(UC_ARCH_ARM, uc_mode(UC_MODE_ARM | UC_MODE_BIG_ENDIAN), &engine.uc),
          "cannot start the emulator");
    try {
      // Before 2.1.2 the emulator takes the page size it is asked for as twice as large.
      const bool doubles = emulator().version(nullptr, nullptr) < 0x02010200;
      check(emulator().ctl(engine.uc, UC_CTL_WRITE(UC_CTL_UC_PAGE_SIZE, 1),
                           kEmulatorPage >> (doubles ? 1 : 0)),
            "cannot choose the emulator's page size");
      check(emulator().ctl(engine.uc, UC_CTL_WRITE(UC_CTL_CPU_MODEL, 1), UC_CPU_ARM_926),
            "cannot choose the ARM926 core");
#ifdef uc_ctl_set_tcg_buffer_size  // before 2.1 the buffer is the emulator's own (1 GB)
      emulator().ctl(engine.uc, UC_CTL_WRITE(UC_CTL_TCG_BUFFER_SIZE, 1), kCodeBufferBytes);
#endif
      check(emulator().contextAlloc(engine.uc, &engine.opened), "cannot save the CPU");
      check(emulator().contextSave(engine.uc, engine.opened), "cannot save the CPU");
    } catch (...) {
      engine.close();
      throw;
    }
    return engine;
  }
  // Kept as a spare while there is room and it has room to translate, closed otherwise. It has
  // no memory mapped and no hooks any more, and none of the code it translated (Cpu::release).
  void giveBack() {
    if (spares().size() < kSpares && translatedBytes < kRenewBytes)
      spares().push_back(std::exchange(*this, Engine{}));
    else
      close();
  }
  void close() {
    if (opened) emulator().contextFree(opened);
    if (uc) emulator().close(uc);
    *this = Engine{};
  }
  Engine() = default;
  Engine(Engine&& other) noexcept { *this = std::move(other); }
  Engine& operator=(Engine&& other) noexcept {
    uc = std::exchange(other.uc, nullptr);
    opened = std::exchange(other.opened, nullptr);
    translatedBytes = std::exchange(other.translatedBytes, 0);
    return *this;
  }
};

// Where a run of the emulator ends: an address no 32-bit program counter reaches, so that the
// emulator never translates it. Every call into the program returns to the exit slot instead,
// whose code hook stops the run (the emulator translates its own end of a run anew for every run
// and keeps each copy: 300 bytes of memory a call).
constexpr uint64_t kNeverReached = uint64_t(1) << 32;

// What translating a block of the program's code costs the host, in instructions of the budget
// (about a nanosecond each), and what the translation takes of the engine's buffer (both
// measured on unicorn 2.1: a block of one instruction, of 256).
constexpr uint64_t kTranslationCost = 5000, kTranslationInstructionCost = 250;
// Entering a block: some 60 ns when it is reached through a jump the emulator must look up
// among thousands of blocks (a call through a pointer to each of 32768 places).
constexpr uint64_t kBlockCost = 20;
constexpr uint64_t kTranslatedBlockBytes = 256, kTranslatedInstructionBytes = 8,
                   kWatchedInstructionBytes = 64;

struct PhoneImage::Cpu {
  std::string name;
  // One engine for each level of calls into the program in progress: a call from inside a
  // platform call runs on the next level's engine, and the interrupted run's registers and
  // translated code stay as they are in its own. (On one engine, a buffer of translated code
  // that filled during a nested run was flushed under the interrupted run, which then returned
  // into code that was gone; and a nested run could not be stopped without stopping the runs
  // it interrupted.)
  struct Level {
    Engine engine;
    uc_hook hooks[5]{};
    uc_hook instructionHook = 0, blockHook = 0;  // the watchers'
    // The blocks of the image's code this engine has translated: a bit per word of code where
    // a block starts.
    std::vector<uint64_t> translated;
  };
  std::vector<Level> levels;
  uc_engine* uc = nullptr;    // the engine of the innermost run (level 0's between runs)
  uint8_t* memory = nullptr;  // host block from kStubBase
  size_t size = 0;
  uint32_t exit = 0;
  // The heap ends where the unmapped space below the stack begins.
  uint32_t heapEnd = 0, stackStart = 0, stackTop = 0;
  struct Part {
    uint32_t from, size, perms;
  };
  std::vector<Part> mapped;  // each part of the image's memory, as each engine maps it
  std::vector<PhoneCall> calls;  // by stub index
  uint32_t stubsEnd = 0;
  int depth = 0;
  // The routine each run in progress was called at, the innermost last.
  std::vector<uint32_t> called;
  // Instructions the outermost run in progress has spent (platform calls at kCallCost), and
  // how many it may.
  uint64_t spent = 0, budget = kInstructionBudget;
  // Set by a hook, thrown when the run has stopped: exceptions must not cross the emulator.
  std::exception_ptr fault;
  PhoneImage* image = nullptr;

  // ---- watchers (debug_hooks.h): hooks only while one wants them; defined below ----
  struct Watching {
    ImageWatcher* watcher;  // null: it left during a run (the slot goes when none is on)
    ImageWatcher::Wants wants;
  };
  std::vector<Watching> watchers;
  bool instructionsWatched = false, blocksWatched = false;
  uint32_t current = 0;  // the instruction the instruction hook saw last
  bool frameRecords = false;

  template <class F>
  void tellWatchers(F&& tell) {
    for (size_t i = 0; i < watchers.size(); ++i)
      if (watchers[i].watcher) tell(*watchers[i].watcher, watchers[i].wants);
  }
  void faulted(const std::string& what, uint32_t pc);
  uint32_t pushFrameRecord(uint32_t sp);
  void hookWatchers();
  void hookWatchers(Level& level);
  static void onInstruction(uc_engine*, uint64_t address, uint32_t, void* self);
  static void onBlock(uc_engine*, uint64_t address, uint32_t size, void* self);
  // ---- end of watchers ----

  // The engine of the next level. Throws std::runtime_error with the cause, leaving the levels
  // as they were.
  void addLevel() {
    Level level;
    setUp(level);
    levels.push_back(std::move(level));
  }
  // A level's engine that has translated its share, closed between runs and opened anew.
  void renew(Level& level) {
    release(level);
    setUp(level);
  }
  // An engine for `level`: the image's memory mapped, the platform's hooks on and the
  // watchers', nothing translated.
  void setUp(Level& level) {
    level.translated.assign((image->codeEnd_ - kImageBase) / 4 / 64 + 1, 0);
    try {
      level.engine = Engine::take(name);
      uc_engine* engine = level.engine.uc;
      auto check = [&](uc_err err, const char* what) {
        if (err != UC_ERR_OK)
          throw std::runtime_error(name + ": " + what + ": " + emulator().strerror(err));
      };
      for (const Part& part : mapped)
        check(emulator().memMapPtr(engine, part.from, part.size, part.perms,
                                   memory + (part.from - kStubBase)),
              "cannot map memory");
      auto hook = [&](uc_hook& h, int type, auto callback, uint64_t from, uint64_t to,
                      const char* what) {
        check(emulator().hookAdd(engine, &h, type, reinterpret_cast<void*>(callback), this, from,
                                 to),
              what);
      };
      // The return's hook first: the watchers' hooks at the exit slot are not called.
      hook(level.hooks[0], UC_HOOK_CODE, &Cpu::onReturn, exit, exit, "cannot hook the return");
      hook(level.hooks[1], UC_HOOK_INTR, &Cpu::onInterrupt, 1, 0, "cannot hook CPU exceptions");
      if (stubsEnd > kStubBase)
        hook(level.hooks[2], UC_HOOK_CODE, &Cpu::onStub, kStubBase, stubsEnd - 1,
             "cannot hook the platform's calls");
      hook(level.hooks[3], UC_HOOK_MEM_INVALID, &Cpu::onBadMemory, 1, 0, "cannot hook memory faults");
      hook(level.hooks[4], UC_HOOK_BLOCK, &Cpu::onBudget, 1, 0, "cannot count instructions");
      hookWatchers(level);
    } catch (...) {
      release(level);
      throw;
    }
  }

  // The engine lets go of this image (the code it translated, its memory, its hooks) before the
  // memory goes, and is kept for the next image, or closed when it would not let go. (Flushing
  // all translated code would clear the whole code buffer.)
  void release(Level& level) {
    uc_engine* engine = level.engine.uc;
    if (!engine) return;
    bool clean = true;
    for (const Part& part : mapped)
      clean &= emulator().ctl(engine, UC_CTL_WRITE(UC_CTL_TB_REMOVE_CACHE, 2), uint64_t(part.from),
                              uint64_t(part.from) + part.size) == UC_ERR_OK;
    for (uc_hook& hook : level.hooks)
      if (hook) clean &= emulator().hookDel(engine, std::exchange(hook, 0)) == UC_ERR_OK;
    for (uc_hook* hook : {&level.instructionHook, &level.blockHook})
      if (*hook) clean &= emulator().hookDel(engine, std::exchange(*hook, 0)) == UC_ERR_OK;
    for (const Part& part : mapped)
      clean &= emulator().memUnmap(engine, part.from, part.size) == UC_ERR_OK;
    if (clean)
      level.engine.giveBack();
    else
      level.engine.close();
  }

  ~Cpu() {
    tellWatchers([](ImageWatcher& w, auto) { w.imageGone(); });
    for (Level& level : levels) release(level);
    if (memory) munmap(memory, size);
  }

  uint32_t reg(int id) const {
    uint32_t v = 0;
    emulator().regRead(uc, id, &v);
    return v;
  }
  // The registers a call of `words` arguments takes, read at once: r0 on, and the stack pointer
  // when some are on the stack.
  PhoneCallArgs argumentsOf(unsigned words) const {
    static int ids[] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_SP};
    uint32_t registers[PhoneCallArgs::kInRegisters + 1] = {};
    void* into[] = {&registers[0], &registers[1], &registers[2], &registers[3], &registers[4]};
    const unsigned count =
        words > PhoneCallArgs::kInRegisters ? PhoneCallArgs::kInRegisters + 1 : words;
    if (count) emulator().regReadBatch(uc, ids, into, int(count));
    return PhoneCallArgs(*image, reinterpret_cast<const uint32_t(&)[PhoneCallArgs::kInRegisters]>(registers),
                         words, registers[PhoneCallArgs::kInRegisters]);
  }
  void setReg(int id, uint32_t v) { emulator().regWrite(uc, id, &v); }

  void stopWith(std::exception_ptr e) {
    if (!fault) fault = std::move(e);
    emulator().emuStop(uc);
  }
  // The emulator updates the program counter per block of code: `pc` may lie a few
  // instructions before the faulting one, in the same routine.
  void stopWithFault(const std::string& what, uint32_t pc) {
    const std::string line = name + ": " + what + " in " + image->routineAt(pc) + " (code at " + hex8(pc) + ")";
    faulted(line, pc);
    stopWith(std::make_exception_ptr(ImageFault(line)));
  }

  // Counts instructions against the outermost call's budget: false once it has run out. (This
  // and the block hook run for every block of the program's code: the fuzzer's coverage does
  // not count them.)
  PHONE_NO_COVERAGE bool spend(uint64_t instructions) {
    spent += instructions;
    return spent <= budget;
  }
  ImageFault overBudget() const {
    return ImageFault(name + ": " + image->routineAt(called.back()) + " did not return after " +
                      std::to_string(budget) + " instructions (stopped in " +
                      image->routineAt(reg(UC_ARM_REG_PC)) + ")");
  }
  // Each block of code counts its instructions against the budget as it starts, and what
  // entering it costs the host (kBlockCost), and translating it when it was translated just now.
  PHONE_NO_COVERAGE static void onBudget(uc_engine*, uint64_t address, uint32_t size, void* self) {
    auto& cpu = *static_cast<Cpu*>(self);
    uint64_t cost = size / 4 + kBlockCost;
    if (address >= kImageBase && address < cpu.image->codeEnd_) [[likely]] {
      const uint32_t word = uint32_t(address - kImageBase) / 4;
      Level& level = cpu.levels[size_t(cpu.depth - 1)];
      if (!(level.translated[word / 64] >> (word % 64) & 1)) [[unlikely]]
        cost += cpu.translation(level, word, size / 4);
    }
    if (!cpu.spend(cost) && !cpu.fault) cpu.stopOverBudget();
  }
  [[gnu::noinline]] uint64_t translation(Level& level, uint32_t word, uint32_t instructions) {
    // An instruction hook's call in every instruction makes the code some ten times as large.
    level.engine.translatedBytes +=
        kTranslatedBlockBytes +
        (instructionsWatched ? kWatchedInstructionBytes : kTranslatedInstructionBytes) * instructions;
    level.translated[word / 64] |= uint64_t(1) << (word % 64);
    return kTranslationCost + kTranslationInstructionCost * instructions;
  }
  [[gnu::noinline, gnu::cold]] void stopOverBudget() {
    stopWith(std::make_exception_ptr(overBudget()));
  }

  // "stack overflow: " when the stack has run out: the stack pointer, or the address a fault
  // touched, is in the space left unmapped below the stack.
  std::string stackNote(uint64_t address = 0) const {
    auto below = [&](uint64_t a) { return a < stackStart && a >= heapEnd; };
    return below(reg(UC_ARM_REG_SP)) || below(address) ? "stack overflow: " : "";
  }

  // A fault of platform call `index`, named with the routine that called it (its return
  // address; the routine the platform called when it jumped to the call as its last step).
  void stopWithCallFault(const std::string& what, uint32_t index) {
    const uint32_t back = reg(UC_ARM_REG_LR);
    stopWithFault(what + " by " + image->imports_[index], back == exit ? called.back() : back);
  }

  // The call into the program returned: its run ends (on its level's engine only).
  static void onReturn(uc_engine* engine, uint64_t, uint32_t, void*) { emulator().emuStop(engine); }

  // Undefined instructions and supervisor calls (the platform's calls come through the stubs).
  static void onInterrupt(uc_engine*, uint32_t number, void* self) {
    auto& cpu = *static_cast<Cpu*>(self);
    const uint32_t pc = cpu.reg(UC_ARM_REG_PC);
    constexpr uint32_t kSupervisorCall = 2;
    if (number == kSupervisorCall)
      cpu.stopWithFault("a supervisor call outside the platform's stubs", pc - 4);
    else
      cpu.stopWithFault(number == 1 ? "undefined instruction" : "CPU exception " + std::to_string(number), pc);
  }

  // A platform call: the program reached stub `address` (the second word of a stub only returns).
  static void onStub(uc_engine*, uint64_t address, uint32_t, void* self) {
    auto& cpu = *static_cast<Cpu*>(self);
    if ((address - kStubBase) % kStubSize) return;
    const uint32_t index = uint32_t((address - kStubBase) / kStubSize);
    try {
      if (!cpu.spend(kCallCost)) throw cpu.overBudget();
      const PhoneCall& call = cpu.calls[index];
      PhoneCallArgs args = cpu.argumentsOf(call.words);
      cpu.setReg(UC_ARM_REG_R0, call.answer(args));
    } catch (const ProgramFault&) {
      cpu.stopWith(std::current_exception());
    } catch (const OutsideImageMemory& e) {
      cpu.stopWithCallFault(cpu.stackNote() +
                                "a platform call was handed memory the image does not have (" +
                                e.what() + ")",
                            index);
    } catch (const CodeWrite& e) {
      // The same line as the CPU's own write into code.
      cpu.stopWithCallFault(
          "write into the image's code of " + std::to_string(e.size) + " bytes at " + hex8(e.at),
          index);
    } catch (...) {
      cpu.stopWith(std::current_exception());
    }
  }

  // The call's answer to arguments given by the host, not by the program's registers.
  uint32_t answerDirectly(const PhoneCall& call, std::initializer_list<uint32_t> given) {
    uint32_t registers[PhoneCallArgs::kInRegisters] = {};
    std::copy(given.begin(), given.end(), registers);
    PhoneCallArgs args(*image, registers, call.words, 0);
    try {
      return call.answer(args);
    } catch (const OutsideImageMemory& e) {
      throw ImageFault(name + ": a platform call was handed memory the image does not have (" + e.what() +
                       ") in " + image->routineAt(exit) + " (code at " + hex8(exit) + ")");
    }
  }

  static bool onBadMemory(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t,
                          void* self) {
    auto& cpu = *static_cast<Cpu*>(self);
    const char* what = "bad access";
    switch (type) {
      case UC_MEM_READ_UNMAPPED: what = "unmapped read"; break;
      case UC_MEM_WRITE_UNMAPPED: what = "unmapped write"; break;
      case UC_MEM_FETCH_UNMAPPED: what = "jump to unmapped memory"; break;
      case UC_MEM_WRITE_PROT: what = "write into the image's code"; break;
      case UC_MEM_FETCH_PROT: what = "jump into data"; break;
      case UC_MEM_READ_PROT: what = "read of protected memory"; break;
      default: break;
    }
    cpu.stopWithFault(cpu.stackNote(address) + what + " of " + std::to_string(size) + " bytes at " +
                          hex8(address),
                      cpu.reg(UC_ARM_REG_PC));
    return false;
  }
};

PhoneImage::PhoneImage(const std::filesystem::path& path, PhoneCallLookup calls)
    : Image(path), cpu_(std::make_unique<Cpu>()) {
  load(readFile(path), calls);
}

PhoneImage::PhoneImage(const std::filesystem::path& name, std::span<const uint8_t> file,
                       PhoneCallLookup calls)
    : Image(name), cpu_(std::make_unique<Cpu>()) {
  load(file, calls);
}

void PhoneImage::load(std::span<const uint8_t> file, PhoneCallLookup calls) {
  Cpu& cpu = *cpu_;
  cpu.image = this;
  cpu.name = path().filename().string();
  ElfLayout layout = loadArmElf(file, cpu.name, kImageBase, kSectionRoom, [&](size_t i) {
    if (i >= kMaxStubs)
      throw std::runtime_error(cpu.name + ": more than " + std::to_string(kMaxStubs) +
                               " platform calls");
    return uint32_t(kStubBase + i * kStubSize);
  });
  for (const std::string& name : layout.imports) {
    const PhoneCall* call = calls(name);
    if (!call) throw std::runtime_error(cpu.name + ": calls " + name + ", which the platform does not have");
    cpu.calls.push_back(*call);
  }
  symbols_ = std::move(layout.symbols);
  sizes_ = std::move(layout.sizes);
  codeEnd_ = layout.readOnlyEnd;
  routines_ = std::move(layout.routines);
  imports_ = layout.imports;
  placed_ = std::move(layout.placed);

  // The loader kept the sections within kSectionRoom: the heap has at least kMinHeapSize.
  const uint32_t imageEnd = kImageBase + uint32_t(layout.bytes.size());
  const uint32_t heapStart = imageEnd;
  cpu.stackTop = kImageBase + kProgramMemoryBytes;
  cpu.stackStart = cpu.stackTop - kStackSize;
  cpu.heapEnd = cpu.stackStart - kStackGuard;
  cpu.stubsEnd = kStubBase + uint32_t(cpu.calls.size()) * kStubSize;
  // The slot's second word: a debugger looks up a return address's caller at the byte before
  // it, which is then in the slot too.
  cpu.exit = kExit + 4;
  cpu.size = cpu.stackTop - kStubBase;
  // Anonymous memory is zero and costs nothing until touched: the heap and stack are cheap.
  void* block = mmap(nullptr, cpu.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::runtime_error(cpu.name + ": no memory for the image");
  // Small pages: a program touches a few dozen kilobytes of its 4 MB, and a huge page would
  // be cleared whole at its first touch.
  madvise(block, cpu.size, MADV_NOHUGEPAGE);
  cpu.memory = static_cast<uint8_t*>(block);
  auto put = [&](uint32_t at, uint32_t word) {
    for (int b = 0; b < 4; ++b) cpu.memory[at - kStubBase + b] = uint8_t(word >> (24 - 8 * b));
  };
  for (uint32_t stub = kStubBase; stub < cpu.stubsEnd; stub += 4) put(stub, kBxLr);
  put(cpu.exit, kBxLr);
  std::copy(layout.bytes.begin(), layout.bytes.end(), cpu.memory + (kImageBase - kStubBase));
  heap_ = std::make_unique<Heap>(heapStart, cpu.heapEnd - heapStart);

  auto part = [&](uint32_t from, uint32_t to, uint32_t perms) {
    if (to > from) cpu.mapped.push_back({from, to - from, perms});
  };
  part(kStubBase, kImageBase, UC_PROT_READ | UC_PROT_EXEC);
  part(kImageBase, layout.readOnlyEnd, UC_PROT_READ | UC_PROT_EXEC);
  part(layout.readOnlyEnd, imageEnd, UC_PROT_READ | UC_PROT_WRITE);
  part(heapStart, cpu.heapEnd, UC_PROT_READ | UC_PROT_WRITE);
  part(cpu.stackStart, cpu.stackTop, UC_PROT_READ | UC_PROT_WRITE);
  cpu.addLevel();
  cpu.uc = cpu.levels[0].engine.uc;
}

// Calls `routine` with up to four arguments in r0-r3 until it returns to the exit address. A
// call from inside a platform call (a nested run) keeps the interrupted run's registers and
// continues on its stack.
uint32_t PhoneImage::run(Address routine, std::initializer_list<uint32_t> args) {
  Cpu& cpu = *cpu_;
  // A routine of the platform's own that the program handed back (its event dispatcher is
  // APP_HandleEvent's stub): answered as the stub would answer it, without a run. A debugger or
  // profiler watching sees it run, as a frame of its own and a call of its own.
  if (cpu.watchers.empty() && routine >= kStubBase && routine < cpu.stubsEnd &&
      (routine - kStubBase) % kStubSize == 0) {
    const PhoneCall& call = cpu.calls[(routine - kStubBase) / kStubSize];
    if (call.words <= PhoneCallArgs::kInRegisters && args.size() <= PhoneCallArgs::kInRegisters)
      return cpu.answerDirectly(call, args);
  }
  if (size_t(cpu.depth) == cpu.levels.size()) {
    cpu.addLevel();
  } else if (Cpu::Level& level = cpu.levels[size_t(cpu.depth)];
             !level.engine.uc || level.engine.translatedBytes > Engine::kRenewBytes) {
    cpu.renew(level);  // idle: its runs are over
    if (cpu.depth == 0) cpu.uc = level.engine.uc;
  }
  // Arguments after the fourth go on the stack, as the phone's calling convention has them. A
  // nested run continues on the interrupted run's stack.
  uint32_t sp = cpu.depth > 0 ? cpu.reg(UC_ARM_REG_SP) : cpu.stackTop;
  if (cpu.frameRecords) sp = cpu.pushFrameRecord(sp);
  if (args.size() > 4) sp = (sp - 4 * uint32_t(args.size() - 4)) & ~7u;
  uint32_t registers[4] = {}, at = sp;
  unsigned n = 0;
  for (uint32_t a : args) {
    if (n < 4) {
      registers[n++] = a;
    } else {
      for (int b = 0; b < 4; ++b) bytes(at, 4)[b] = uint8_t(a >> (24 - 8 * b));
      at += 4;
    }
  }
  uc_engine* const interrupted = cpu.uc;
  cpu.uc = cpu.levels[size_t(cpu.depth)].engine.uc;
  for (unsigned r = 0; r < n; ++r) cpu.setReg(UC_ARM_REG_R0 + int(r), registers[r]);
  cpu.setReg(UC_ARM_REG_SP, sp);
  cpu.setReg(UC_ARM_REG_LR, cpu.exit);
  if (cpu.depth == 0) cpu.spent = 0;  // the budget is the outermost call's
  ++cpu.depth;
  cpu.called.push_back(uint32_t(routine));
  cpu.tellWatchers([&](ImageWatcher& w, auto) { w.callBegins(uint32_t(routine), unsigned(cpu.depth)); });
  const uc_err err = emulator().emuStart(cpu.uc, routine, kNeverReached, 0, 0);
  cpu.called.pop_back();
  const uint32_t result = cpu.reg(UC_ARM_REG_R0);
  const uint32_t pc = cpu.reg(UC_ARM_REG_PC);
  std::string failure;
  if (err != UC_ERR_OK) {
    const std::string what = err == UC_ERR_INSN_INVALID ? "undefined instruction" : emulator().strerror(err);
    failure = cpu.name + ": " + what + " in " + routineAt(pc) + " (code at " + hex8(pc) + ")";
    if (!cpu.fault) cpu.faulted(failure, pc);
  }
  cpu.tellWatchers([&](ImageWatcher& w, auto) { w.callEnds(unsigned(cpu.depth)); });
  --cpu.depth;
  cpu.uc = interrupted;
  if (cpu.fault) {
    std::exception_ptr fault = std::exchange(cpu.fault, nullptr);
    std::rethrow_exception(fault);
  }
  if (err != UC_ERR_OK) throw ImageFault(failure);
  return result;
}

// The program's memory is two parts: from the image to the heap's end, and the stack.
std::span<uint8_t> PhoneImage::bytesFrom(Address at) {
  const Cpu& cpu = *cpu_;
  uint32_t end = 0;
  if (at >= kImageBase && at <= cpu.heapEnd)
    end = cpu.heapEnd;
  else if (at >= cpu.stackStart && at <= cpu.stackTop)
    end = cpu.stackTop;
  else
    return {};
  return {cpu.memory + (at - kStubBase), size_t(end - at)};
}

std::span<uint8_t> PhoneImage::bytes(Address at, size_t size) {
  const std::span<uint8_t> rest = bytesFrom(at);
  if (!rest.data() || size > rest.size())
    throw OutsideImageMemory(std::to_string(size) + " bytes at " + hex8(at));
  return rest.first(size);
}

std::span<uint8_t> PhoneImage::writable(Address at, size_t size) {
  const std::span<uint8_t> out = bytes(at, size);
  if (at < codeEnd_ && size) throw CodeWrite{at, size};
  return out;
}

void PhoneImage::setInstructionBudget(uint64_t budget) { cpu_->budget = budget; }

void PhoneImage::charge(uint64_t instructions) {
  if (cpu_->depth > 0 && !cpu_->spend(instructions)) throw cpu_->overBudget();
}

// ---- for watchers (debug_hooks.h) ----

// The faulting instruction is exact when instructions are watched.
void PhoneImage::Cpu::faulted(const std::string& what, uint32_t pc) {
  if (instructionsWatched) pc = current;
  tellWatchers([&](ImageWatcher& w, auto) { w.fault(what, pc); });
}

void PhoneImage::Cpu::onInstruction(uc_engine*, uint64_t address, uint32_t, void* self) {
  auto& cpu = *static_cast<Cpu*>(self);
  cpu.current = uint32_t(address);
  cpu.tellWatchers([&](ImageWatcher& w, ImageWatcher::Wants wants) {
    if (wants.instructions) w.instruction(uint32_t(address));
  });
}

void PhoneImage::Cpu::onBlock(uc_engine*, uint64_t address, uint32_t size, void* self) {
  auto& cpu = *static_cast<Cpu*>(self);
  if (address == cpu.exit) return;  // the return, not the program's code
  cpu.tellWatchers([&](ImageWatcher& w, ImageWatcher::Wants wants) {
    if (wants.blocks) w.block(uint32_t(address), size / 4);
  });
}

// Below a call's stack, while a watcher wants frames: the interrupted code's registers.
uint32_t PhoneImage::Cpu::pushFrameRecord(uint32_t sp) {
  uint32_t words[FrameRecord::kWords] = {};
  if (depth > 0) {
    int ids[FrameRecord::kWords] = {UC_ARM_REG_R4, UC_ARM_REG_R5, UC_ARM_REG_R6, UC_ARM_REG_R7,
                                    UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
                                    UC_ARM_REG_LR, UC_ARM_REG_PC};
    void* into[FrameRecord::kWords];
    for (unsigned i = 0; i < FrameRecord::kWords; ++i) into[i] = &words[i];
    emulator().regReadBatch(uc, ids, into, int(FrameRecord::kWords));
    // A platform call is answered at its stub's first word. The record holds the second, in the
    // same stub, as a return address would be: a debugger names the routine before the address.
    uint32_t& pc = words[FrameRecord::kWords - 1];
    if (pc >= kStubBase && pc < stubsEnd) pc += 4;
  } else {
    words[FrameRecord::kWords - 1] = image->platformMarker();
  }
  sp -= FrameRecord::kSize;
  std::span<uint8_t> record = image->bytes(sp, FrameRecord::kSize);
  for (unsigned i = 0; i < FrameRecord::kWords; ++i)
    for (int b = 0; b < 4; ++b) record[4 * i + b] = uint8_t(words[i] >> (24 - 8 * b));
  return sp;
}

// Adds or removes the code hooks the watchers want now, on every level's engine.
void PhoneImage::Cpu::hookWatchers() {
  bool instructions = false, blocks = false, frames = false;
  for (const Watching& w : watchers)
    if (w.watcher)
      instructions |= w.wants.instructions, blocks |= w.wants.blocks, frames |= w.wants.frames;
  frameRecords = frames;
  instructionsWatched = instructions;
  blocksWatched = blocks;
  for (Level& level : levels) hookWatchers(level);
}

void PhoneImage::Cpu::hookWatchers(Level& level) {
  if (!level.engine.uc) return;
  auto set = [&](uc_hook& hook, bool wanted, int type, void* callback) {
    if (wanted == bool(hook)) return;
    if (!wanted) {
      emulator().hookDel(level.engine.uc, hook);
      hook = 0;
    } else if (emulator().hookAdd(level.engine.uc, &hook, type, callback, this, kStubBase,
                                  image->codeEnd_ - 1) != UC_ERR_OK) {
      throw std::runtime_error(name + ": cannot watch the program");
    }
  };
  set(level.instructionHook, instructionsWatched, UC_HOOK_CODE, reinterpret_cast<void*>(&Cpu::onInstruction));
  set(level.blockHook, blocksWatched, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Cpu::onBlock));
}

void PhoneImage::watch(ImageWatcher& watcher) {
  Cpu& cpu = *cpu_;
  if (cpu.depth == 0) std::erase_if(cpu.watchers, [](const Cpu::Watching& w) { return !w.watcher; });
  cpu.watchers.push_back({&watcher, watcher.wants()});
  cpu.hookWatchers();
}

void PhoneImage::unwatch(ImageWatcher& watcher) {
  Cpu& cpu = *cpu_;
  for (Cpu::Watching& w : cpu.watchers)
    if (w.watcher == &watcher) w.watcher = nullptr;
  if (cpu.depth == 0) std::erase_if(cpu.watchers, [](const Cpu::Watching& w) { return !w.watcher; });
  cpu.hookWatchers();
}

namespace {
int registerId(unsigned n) {
  if (n <= 12) return UC_ARM_REG_R0 + int(n);
  constexpr int kOthers[] = {UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
  if (n - 13 < std::size(kOthers)) return kOthers[n - 13];
  throw std::out_of_range("no register " + std::to_string(n));
}
}  // namespace

uint32_t PhoneImage::reg(unsigned n) const { return cpu_->reg(registerId(n)); }
void PhoneImage::setReg(unsigned n, uint32_t value) { cpu_->setReg(registerId(n), value); }

bool PhoneImage::peek(uint32_t at, std::span<uint8_t> into) const {
  const Cpu& cpu = *cpu_;
  if (at < kStubBase || at - kStubBase > cpu.size || into.size() > cpu.size - (at - kStubBase)) return false;
  std::copy_n(cpu.memory + (at - kStubBase), into.size(), into.begin());
  return true;
}

bool PhoneImage::poke(uint32_t at, std::span<const uint8_t> from) {
  Cpu& cpu = *cpu_;
  if (at < kStubBase || at - kStubBase > cpu.size || from.size() > cpu.size - (at - kStubBase)) return false;
  std::copy(from.begin(), from.end(), cpu.memory + (at - kStubBase));
  if (at < codeEnd_ && !from.empty())
    for (Cpu::Level& level : cpu.levels)
      if (level.engine.uc)
        emulator().ctl(level.engine.uc, UC_CTL_WRITE(UC_CTL_TB_REMOVE_CACHE, 2), uint64_t(at),
                     uint64_t(at) + from.size());
  return true;
}

#else  // without the emulator

struct PhoneImage::Cpu {};

void PhoneImage::watch(ImageWatcher&) {}
void PhoneImage::unwatch(ImageWatcher&) {}
uint32_t PhoneImage::reg(unsigned) const { return 0; }
void PhoneImage::setReg(unsigned, uint32_t) {}
bool PhoneImage::peek(uint32_t, std::span<uint8_t>) const { return false; }
bool PhoneImage::poke(uint32_t, std::span<const uint8_t>) { return false; }

PhoneImage::PhoneImage(const std::filesystem::path& path, PhoneCallLookup)
    : Image(path) {
  throw std::runtime_error("cannot run " + path.filename().string() +
                           ": this build has no emulator (libunicorn was not found when it was built)");
}

PhoneImage::PhoneImage(const std::filesystem::path& name, std::span<const uint8_t>,
                       PhoneCallLookup calls)
    : PhoneImage(name, calls) {}

uint32_t PhoneImage::run(Address, std::initializer_list<uint32_t>) { return 0; }
std::span<uint8_t> PhoneImage::bytes(Address at, size_t size) {
  throw OutsideImageMemory(std::to_string(size) + " bytes at " + hex8(at));
}
std::span<uint8_t> PhoneImage::writable(Address at, size_t size) { return bytes(at, size); }
std::span<uint8_t> PhoneImage::bytesFrom(Address) { return {}; }
void PhoneImage::setInstructionBudget(uint64_t) {}
void PhoneImage::charge(uint64_t) {}

#endif

PhoneImage::~PhoneImage() = default;

Address PhoneImage::allocate(uint32_t size) { return heap_->allocate(size); }
void PhoneImage::release(Address block) { heap_->release(uint32_t(block)); }

Address PhoneImage::entry() const { return find("Lib"); }

Address PhoneImage::find(std::string_view name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? 0 : it->second;
}

uint32_t PhoneImage::sizeOf(std::string_view name) const {
  auto it = sizes_.find(name);
  return it == sizes_.end() ? 0 : it->second;
}

std::string_view PhoneImage::text(Address at, size_t max) {
  const std::span<uint8_t> rest = bytesFrom(at);
  const size_t within = std::min(max, rest.size());
  const auto* start = reinterpret_cast<const char*>(rest.data());
  if (const void* zero = within ? std::memchr(start, 0, within) : nullptr) {
    const size_t length = size_t(static_cast<const char*>(zero) - start);
    charge(length);
    return {start, length};
  }
  charge(within);
  if (within < max) bytes(at + within, 1);  // no 0 before the memory ends: throws
  // (bytes() refuses `at` itself when it is not in the image's memory, even for no bytes.)
  return {reinterpret_cast<const char*>(bytes(at, within).data()), within};
}

uint32_t PhoneCallArgs::onStack(unsigned i) const {
  const auto word = image_.bytes(uint32_t(stack_ + 4 * (i - kInRegisters)), 4);
  return uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
}

uint32_t PhoneImage::returnAddress() const { return kExit + 4; }
uint32_t PhoneImage::platformMarker() const { return returnAddress() + kStubSize; }

std::string_view PhoneImage::platformCallAt(uint32_t address) const {
  const uint32_t index = (address - kStubBase) / kStubSize;
  return address >= kStubBase && index < imports_.size() ? std::string_view(imports_[index]) : "";
}

std::string PhoneImage::routineAt(Address address) const {
  if (address >= kStubBase && address < kStubBase + imports_.size() * kStubSize)
    return imports_[(address - kStubBase) / kStubSize];
  auto it = routines_.upper_bound(address);
  if (it == routines_.begin() || address >= codeEnd_) return hex8(address);
  --it;
  if (address == it->first) return it->second;
  char offset[16];
  std::snprintf(offset, sizeof offset, "+0x%X", uint32_t(address - it->first));
  return it->second + offset;
}

uint32_t PhoneImage::callEntry(Address routine, Address programPath, uint32_t reserved,
                               uint32_t eventCode) {
  return run(routine, {uint32_t(programPath), reserved, eventCode});
}
uint32_t PhoneImage::callStart(Address routine, Address eventStack, uint32_t regId) {
  return run(routine, {uint32_t(eventStack), regId});
}
uint32_t PhoneImage::callHandler(Address routine, Address eventStack, Address app) {
  return run(routine, {uint32_t(eventStack), uint32_t(app)});
}
uint32_t PhoneImage::callStateRoutine(Address routine, Address eventStack, Address app,
                                      uint32_t kind) {
  return run(routine, {uint32_t(eventStack), uint32_t(app), kind});
}

}  // namespace phone
