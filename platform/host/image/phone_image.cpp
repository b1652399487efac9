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

namespace phone {

namespace {

std::string hex8(uint64_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(v));
  return text;
}

uint32_t roundUp(uint64_t v, uint32_t to) { return uint32_t((v + to - 1) / to * to); }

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

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open image " + path.string() + ": " + std::strerror(errno));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// First-fit blocks of the heap; 8-byte granules, neighbours merged when freed.
struct PhoneImage::Heap {
  std::map<uint32_t, uint32_t> free;  // start -> size
  std::map<uint32_t, uint32_t> used;

  Heap(uint32_t start, uint32_t size) { free[start] = size; }

  uint32_t allocate(uint32_t size) {
    const uint32_t want = roundUp(std::max<uint32_t>(size, 1), 8);
    for (auto it = free.begin(); it != free.end(); ++it) {
      if (it->second < want) continue;
      const uint32_t at = it->first, left = it->second - want;
      free.erase(it);
      if (left) free[at + want] = left;
      used[at] = want;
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
  decltype(&::uc_hook_add) hookAdd;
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
    bind(e.hookAdd, "uc_hook_add");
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

struct PhoneImage::Cpu {
  std::string name;
  uc_engine* uc = nullptr;
  uint8_t* memory = nullptr;  // host block from kStubBase
  size_t size = 0;
  uint32_t exit = 0, stackTop = 0;
  std::vector<PhoneCall> calls;  // by stub index
  uint32_t stubsEnd = 0;
  std::vector<uc_context*> saved;  // the registers of each run a nested run interrupts
  uc_hook hooks[3]{};
  int depth = 0;
  // Set by a hook, thrown when the run has stopped: exceptions must not cross the emulator.
  std::exception_ptr fault;
  PhoneImage* image = nullptr;

  ~Cpu() {
    for (uc_context* c : saved) emulator().contextFree(c);
    if (uc) emulator().close(uc);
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
    stopWith(std::make_exception_ptr(
        ImageFault(name + ": " + what + " in " + image->routineAt(pc) + " (code at " + hex8(pc) + ")")));
  }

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
    try {
      const PhoneCall& call = cpu.calls[(address - kStubBase) / kStubSize];
      PhoneCallArgs args = cpu.argumentsOf(call.words);
      cpu.setReg(UC_ARM_REG_R0, call.answer(args));
    } catch (const ImageFault&) {
      cpu.stopWith(std::current_exception());
    } catch (const std::out_of_range& e) {
      cpu.stopWithFault(std::string("a platform call was handed memory the image does not have (") +
                            e.what() + ")",
                        cpu.reg(UC_ARM_REG_LR));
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
    } catch (const std::out_of_range& e) {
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
    cpu.stopWithFault(std::string(what) + " of " + std::to_string(size) + " bytes at " + hex8(address),
                      cpu.reg(UC_ARM_REG_PC));
    return false;
  }
};

PhoneImage::PhoneImage(const std::filesystem::path& path, PhoneCallLookup calls)
    : Image(path), cpu_(std::make_unique<Cpu>()) {
  Cpu& cpu = *cpu_;
  cpu.image = this;
  cpu.name = path.filename().string();
  const std::vector<uint8_t> file = readFile(path);
  ElfLayout layout = loadArmElf(file, cpu.name, kImageBase, [](size_t i) {
    if (i >= kMaxStubs) throw std::runtime_error("more platform calls than stubs");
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

  const uint32_t imageEnd = kImageBase + uint32_t(layout.bytes.size());
  // An unmapped page below the stack: a program that runs out of stack faults there.
  const uint32_t heapStart = imageEnd, stackStart = heapStart + kHeapSize + kElfPage;
  cpu.stackTop = stackStart + kStackSize;
  cpu.stubsEnd = kStubBase + uint32_t(cpu.calls.size()) * kStubSize;
  cpu.exit = kExit;
  cpu.size = cpu.stackTop - kStubBase;
  // Anonymous memory is zero and costs nothing until touched: the heap and stack are cheap.
  void* block = mmap(nullptr, cpu.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::runtime_error(cpu.name + ": no memory for the image");
  cpu.memory = static_cast<uint8_t*>(block);
  auto put = [&](uint32_t at, uint32_t word) {
    for (int b = 0; b < 4; ++b) cpu.memory[at - kStubBase + b] = uint8_t(word >> (24 - 8 * b));
  };
  for (uint32_t stub = kStubBase; stub < cpu.stubsEnd; stub += 4) put(stub, kBxLr);
  put(cpu.exit, kBxLr);
  std::copy(layout.bytes.begin(), layout.bytes.end(), cpu.memory + (kImageBase - kStubBase));
  heap_ = std::make_unique<Heap>(heapStart, kHeapSize);

  auto check = [&](uc_err err, const char* what) {
    if (err != UC_ERR_OK)
      throw std::runtime_error(cpu.name + ": " + what + ": " + emulator().strerror(err));
  };
  check(emulator().open(UC_ARCH_ARM, uc_mode(UC_MODE_ARM | UC_MODE_BIG_ENDIAN), &cpu.uc), "cannot start the emulator");
  // Before 2.1.2 the emulator takes the page size it is asked for as twice as large.
  const bool doubles = emulator().version(nullptr, nullptr) < 0x02010200;
  check(emulator().ctl(cpu.uc, UC_CTL_WRITE(UC_CTL_UC_PAGE_SIZE, 1), kEmulatorPage >> (doubles ? 1 : 0)),
        "cannot choose the emulator's page size");
  check(emulator().ctl(cpu.uc, UC_CTL_WRITE(UC_CTL_CPU_MODEL, 1), UC_CPU_ARM_926), "cannot choose the ARM926 core");
  auto map = [&](uint32_t from, uint32_t to, uint32_t perms) {
    if (to > from)
      check(emulator().memMapPtr(cpu.uc, from, to - from, perms, cpu.memory + (from - kStubBase)),
            "cannot map memory");
  };
  map(kStubBase, kImageBase, UC_PROT_READ | UC_PROT_EXEC);
  map(kImageBase, layout.readOnlyEnd, UC_PROT_READ | UC_PROT_EXEC);
  map(layout.readOnlyEnd, imageEnd, UC_PROT_READ | UC_PROT_WRITE);
  map(heapStart, heapStart + kHeapSize, UC_PROT_READ | UC_PROT_WRITE);
  map(stackStart, cpu.stackTop, UC_PROT_READ | UC_PROT_WRITE);
  check(emulator().hookAdd(cpu.uc, &cpu.hooks[0], UC_HOOK_INTR, reinterpret_cast<void*>(&Cpu::onInterrupt), &cpu, 1, 0),
        "cannot hook CPU exceptions");
  if (cpu.stubsEnd > kStubBase)
    check(emulator().hookAdd(cpu.uc, &cpu.hooks[2], UC_HOOK_CODE, reinterpret_cast<void*>(&Cpu::onStub), &cpu,
                             kStubBase, cpu.stubsEnd - 1),
          "cannot hook the platform's calls");
  check(emulator().hookAdd(cpu.uc, &cpu.hooks[1], UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&Cpu::onBadMemory),
                    &cpu, 1, 0),
        "cannot hook memory faults");
}

// Calls `routine` with up to four arguments in r0-r3 until it returns to the exit address. A
// call from inside a platform call (a nested run) keeps the interrupted run's registers and
// continues on its stack.
uint32_t PhoneImage::run(Address routine, std::initializer_list<uint32_t> args) {
  Cpu& cpu = *cpu_;
  // A routine of the platform's own that the program handed back (its event dispatcher is
  // APP_HandleEvent's stub): answered as the stub would answer it, without a run.
  if (routine >= kStubBase && routine < cpu.stubsEnd && (routine - kStubBase) % kStubSize == 0) {
    const PhoneCall& call = cpu.calls[(routine - kStubBase) / kStubSize];
    if (call.words <= PhoneCallArgs::kInRegisters && args.size() <= PhoneCallArgs::kInRegisters)
      return cpu.answerDirectly(call, args);
  }
  if (cpu.depth > 0) {
    if (cpu.saved.size() < size_t(cpu.depth)) {
      uc_context* c = nullptr;
      if (emulator().contextAlloc(cpu.uc, &c) != UC_ERR_OK) throw std::runtime_error("cannot save the CPU");
      cpu.saved.push_back(c);
    }
    emulator().contextSave(cpu.uc, cpu.saved[cpu.depth - 1]);
  }
  // Arguments after the fourth go on the stack, as the phone's calling convention has them.
  uint32_t sp = cpu.depth > 0 ? cpu.reg(UC_ARM_REG_SP) : cpu.stackTop;
  if (args.size() > 4) sp = (sp - 4 * uint32_t(args.size() - 4)) & ~7u;
  cpu.setReg(UC_ARM_REG_SP, sp);
  int r = UC_ARM_REG_R0;
  for (uint32_t a : args) {
    if (r <= UC_ARM_REG_R3) {
      cpu.setReg(r++, a);
    } else {
      for (int b = 0; b < 4; ++b) bytes(sp, 4)[b] = uint8_t(a >> (24 - 8 * b));
      sp += 4;
    }
  }
  cpu.setReg(UC_ARM_REG_LR, cpu.exit);
  ++cpu.depth;
  const uc_err err = emulator().emuStart(cpu.uc, routine, cpu.exit, 0, 0);
  --cpu.depth;
  const uint32_t result = cpu.reg(UC_ARM_REG_R0);
  const uint32_t pc = cpu.reg(UC_ARM_REG_PC);
  if (cpu.depth > 0) emulator().contextRestore(cpu.uc, cpu.saved[cpu.depth - 1]);
  if (cpu.fault) {
    std::exception_ptr fault = std::exchange(cpu.fault, nullptr);
    std::rethrow_exception(fault);
  }
  if (err != UC_ERR_OK) {
    const std::string what = err == UC_ERR_INSN_INVALID ? "undefined instruction" : emulator().strerror(err);
    throw ImageFault(cpu.name + ": " + what + " in " + routineAt(pc) + " (code at " + hex8(pc) + ")");
  }
  return result;
}

std::span<uint8_t> PhoneImage::bytes(Address at, size_t size) {
  const Cpu& cpu = *cpu_;
  if (at < kImageBase || at - kStubBase > cpu.size || size > cpu.size - (at - kStubBase))
    throw std::out_of_range(std::to_string(size) + " bytes at " + hex8(at));
  return {cpu.memory + (at - kStubBase), size};
}

std::span<uint8_t> PhoneImage::bytesFrom(Address at) {
  const Cpu& cpu = *cpu_;
  if (at < kImageBase || at - kStubBase > cpu.size) return {};
  return {cpu.memory + (at - kStubBase), cpu.size - (at - kStubBase)};
}

#else  // without the emulator

struct PhoneImage::Cpu {};

PhoneImage::PhoneImage(const std::filesystem::path& path, PhoneCallLookup)
    : Image(path) {
  throw std::runtime_error("cannot run " + path.filename().string() +
                           ": this build has no emulator (libunicorn was not found when it was built)");
}

uint32_t PhoneImage::run(Address, std::initializer_list<uint32_t>) { return 0; }
std::span<uint8_t> PhoneImage::bytes(Address at, size_t size) {
  throw std::out_of_range(std::to_string(size) + " bytes at " + hex8(at));
}
std::span<uint8_t> PhoneImage::bytesFrom(Address) { return {}; }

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
  if (const void* zero = within ? std::memchr(start, 0, within) : nullptr)
    return {start, size_t(static_cast<const char*>(zero) - start)};
  if (within < max) bytes(at + within, 1);  // no 0 before the memory ends: throws
  // (bytes() refuses `at` itself when it is not in the image's memory, even for no bytes.)
  return {reinterpret_cast<const char*>(bytes(at, within).data()), within};
}

uint32_t PhoneCallArgs::onStack(unsigned i) const {
  const auto word = image_.bytes(uint32_t(stack_ + 4 * (i - kInRegisters)), 4);
  return uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
}

std::string PhoneImage::routineAt(uint32_t address) const {
  auto it = routines_.upper_bound(address);
  if (it == routines_.begin() || address >= codeEnd_) return hex8(address);
  --it;
  if (address == it->first) return it->second;
  char offset[16];
  std::snprintf(offset, sizeof offset, "+0x%X", address - it->first);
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
