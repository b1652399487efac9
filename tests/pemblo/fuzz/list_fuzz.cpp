// Arbitrary list files and key sequences through the loaded list editor. Each input is a list
// file and a script of actions (keys, deletes, appends and edits through the character editor,
// a file fault now and then). After every change the records it did not touch must be exactly
// as they were, the file must hold what the change says (or stay as it was when the change was
// refused or a fault was injected), the count must match the file and the selection must name
// a record. Any breach, memory block still held or sanitizer report aborts.
//
// Input: two bytes of little-endian length L, L bytes of list file, then the actions (at most
// kMaxActions of them; the input is cut at kMaxInput bytes).
// LIST_FUZZ_DEBUG=1 in the environment prints the state before every action.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <phone/app.h>
#include <phone/keys.h>

#include <ui/pemblo/errors.h>

#include "canvas.h"
#include "editor.h"
#include "files.h"
#include "framework.h"
#include "harness.h"
#include "platform.h"
#include "program_symbols.h"

namespace {

namespace fs = std::filesystem;

const std::string kDefault = "+80501234567 info";
// Inputs are cut here (the fuzzer's -max_len should match): a list of a few hundred records,
// and at most kMaxActions actions, each of which reads the whole list several times.
constexpr size_t kMaxInput = 2048;
constexpr int kMaxActions = 32;

[[noreturn]] void fail(const std::string& what, const std::string& before,
                       const std::string& after) {
  auto hex = [](const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s.substr(0, 200)) {
      std::snprintf(b, sizeof b, "%02X ", c);
      out += b;
    }
    return out;
  };
  std::fprintf(stderr, "list fuzz: %s\n  before: %s\n  after:  %s\n", what.c_str(),
               hex(before).c_str(), hex(after).c_str());
  std::abort();
}

// Records as the user sees them: split at CR, without the LF that follows a separating CR,
// without the empty piece after a CR that is the file's last byte.
std::vector<std::string> records(const std::string& bytes) {
  std::vector<std::string> out;
  out.reserve(bytes.size() / 8 + 1);
  size_t at = 0;
  for (;;) {
    const size_t cr = bytes.find('\r', at);
    out.emplace_back(bytes, at, cr == std::string::npos ? std::string::npos : cr - at);
    if (cr == std::string::npos || cr + 1 == bytes.size()) break;
    at = cr + 1 + (bytes[cr + 1] == '\n');
  }
  return out;
}

// Units the script can type, and the Windows-1251 bytes they must be stored as.
struct Typed {
  char16_t unit;
  char byte;
};
const Typed kTyped[16] = {
    {u'a', 'a'},         {u'Z', 'Z'},         {u'0', '0'},         {u' ', ' '},
    {u'\u0410', '\xC0'}, {u'\u044F', '\xFF'}, {u'\u0401', '\xA8'}, {u'\u0451', '\xB8'},
    {u'\u2116', '\xB9'}, {u'\u20AC', '\x88'}, {u'\u4E00', '?'},    {u'\u00C9', '\xC9'},
    {u'\u0098', '\x98'}, {u'\r', ' '},        {u'\n', ' '},        {u'\u0450', '?'},
};

#if PEMBLO_FUZZ_PIN_IMAGE
// libFuzzer keeps reading the coverage counters of every module it has seen, so the
// instrumented image must stay mapped: it is opened once more and never closed, and its
// writable data is put back to the state at load before each run instead.
class PinnedImage {
 public:
  PinnedImage() {
    path_ = fs::canonical(fs::path(PHONE_IMAGE_DIR) / "pemblo.so");
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) std::abort();
    ::dl_iterate_phdr(&PinnedImage::segments, this);
    if (ranges_.empty()) std::abort();
    for (auto& r : ranges_) r.bytes.assign(r.size, 0), copy(r.bytes.data(), r.at, r.size);
  }
  void restore() {
    for (auto& r : ranges_) copy(r.at, r.bytes.data(), r.size);
  }

 private:
  struct Range {
    uint8_t* at;
    size_t size;
    std::vector<uint8_t> bytes;
  };
  // A plain copy that the address checker leaves alone (redzones lie between globals), a word
  // at a time where it can, and not counted as coverage: it runs for every input.
  __attribute__((no_sanitize("address", "coverage"))) static void copy(uint8_t* to,
                                                                       const uint8_t* from,
                                                                       size_t n) {
    size_t i = 0;
    if ((uintptr_t(to) | uintptr_t(from)) % sizeof(uint64_t) == 0) {
      volatile uint64_t* t = reinterpret_cast<uint64_t*>(to);
      const uint64_t* f = reinterpret_cast<const uint64_t*>(from);
      for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) t[i / 8] = f[i / 8];
    }
    volatile uint8_t* t = to;
    for (; i < n; ++i) t[i] = from[i];
  }
  static int segments(dl_phdr_info* info, size_t, void* self) {
    auto* me = static_cast<PinnedImage*>(self);
    if (!info->dlpi_name || fs::path(info->dlpi_name) != me->path_) return 0;
    uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    uintptr_t relroEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
      const auto& ph = info->dlpi_phdr[i];
      if (ph.p_type == PT_GNU_RELRO)
        relroEnd = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(page - 1);
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
      const auto& ph = info->dlpi_phdr[i];
      if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W)) continue;
      uintptr_t begin = info->dlpi_addr + ph.p_vaddr, end = begin + ph.p_memsz;
      begin = std::max(begin, relroEnd);
      if (begin < end) me->ranges_.push_back({reinterpret_cast<uint8_t*>(begin), end - begin, {}});
    }
    return 1;
  }

  fs::path path_;
  void* handle_ = nullptr;
  std::vector<Range> ranges_;
};
#endif

// One input (at least its two length bytes) through the list editor.
class Run {
 public:
  Run(phone::Platform& platform, const fs::path& dir, const uint8_t* data, size_t size)
      : dir_(dir),
        listPath_((dir / "BlackList.txt").string()),
        data_(data),
        size_(size),
        listSize_(std::min<size_t>(data[0] | (data[1] << 8), size - 2)),
        pos_(2 + listSize_),
        // The byte after the list file chooses the language the run starts with.
        // Durable replaces cost nothing on the memory file system, and their steps can fail.
        harness_(platform, {.language = next() & 1 ? "#ru" : "en", .echo = false}) {}

  void go() {
    std::string list(reinterpret_cast<const char*>(data_ + 2), listSize_);
#if PEMBLO_FUZZ_PIN_IMAGE
    static PinnedImage pinned;
    pinned.restore();
#endif
    writeList(list);
    // No canvas, so the program draws nothing: painting every key would take nearly all of
    // the time, and the screens have their own tests. Its paints still read the list.
    platform().canvas().creationFault().failAll(true);
    harness_.load(fs::path(PHONE_IMAGE_DIR) / "pemblo.so", dir_);
    if (!harness_.running()) fail("did not start", list, "");
    checkState();
    for (int n = 0; n < kMaxActions && pos_ < size_ && harness_.running(); ++n) step();
    const std::vector<std::string>& held = harness_.end();
    if (!held.empty()) fail(held[0], "", "");
  }

 private:
  uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
  phone::Platform& platform() { return harness_.platform(); }

  template <class T>
  T& var(const char* name) {
    return phone::testing::symbol<T>(harness_.framework(), name);
  }
  uint32_t selected() { return var<uint8_t>("pg") * 12u + var<uint8_t>("set"); }
  void writeList(const std::string& bytes) {
    ::unlink(listPath_.c_str());
    int fd = ::open(listPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    ::close(fd);
  }
  // The list file as it is now. It is read again only when its status changed: the file layer
  // replaces it with a new file, and a write in place would move its times.
  const std::string& list() {
    struct stat st{};
    if (::stat(listPath_.c_str(), &st) != 0) st = {};
    if (st.st_ino == seen_.st_ino && st.st_size == seen_.st_size &&
        st.st_mtim.tv_sec == seen_.st_mtim.tv_sec && st.st_mtim.tv_nsec == seen_.st_mtim.tv_nsec &&
        st.st_ctim.tv_sec == seen_.st_ctim.tv_sec && st.st_ctim.tv_nsec == seen_.st_ctim.tv_nsec)
      return bytes_;
    seen_ = st;
    bytes_.clear();
    if (int fd = ::open(listPath_.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      char chunk[4096];
      for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes_.append(chunk, size_t(n));
      ::close(fd);
    }
    records_ = records(bytes_);
    return bytes_;
  }
  // The records of the list as list() last saw it: every caller has just called it, and asking
  // the file system again would give the same answer.
  const std::vector<std::string>& listRecords() { return records_; }
  // A file fault injected and not yet happened.
  int fired() {
    int n = 0;
    for (size_t k = 0; k < phone::kFileOps; ++k)
      if (faultAt_[k] && platform().files().count(phone::FileOp(k)) >= faultAt_[k]) ++n;
    return n;
  }
  bool armed() {
    for (size_t k = 0; k < phone::kFileOps; ++k)
      if (faultAt_[k] && platform().files().count(phone::FileOp(k)) < faultAt_[k])
        return true;
    return false;
  }

  // Closes the editor, a dialog or the menu without ending the program.
  void plain() {
    // Keys reach only the main state: an editor opened by raw keys is left first.
    if (platform().editor().isOpen()) platform().editor().back();
    if (var<uint8_t>("ExitMenu") && var<uint8_t>("ExitOkNo")) harness_.press(KEY_LEFT);
    if (var<uint8_t>("ExitMenu") || var<uint8_t>("About") || var<uint8_t>("Error"))
      harness_.press(KEY_SELECT);
    if (var<uint8_t>("OnMenu")) harness_.press(KEY_SOFT_LEFT);
  }
  void choose(uint16_t item) {
    plain();
    harness_.press(KEY_SOFT_LEFT);
    for (int guard = 0; var<uint16_t>("setmenu") != item && guard < 8; ++guard)
      harness_.press(KEY_DOWN);
    harness_.press(KEY_SELECT);
  }

  // `faulted`: a fault fired in this step. The count may then have failed, and the program
  // shows nothing (one record, size 0, the selection kept) until its next paint counts again;
  // keys that paint only the menu or a dialog leave it so.
  void checkState(bool faulted = false) {
    const std::string& bytes = list();
    const auto& recs = listRecords();
    uint32_t len = var<uint8_t>("len");
    const bool blank = len == 1 && var<uint32_t>("base_size") == 0;
    if ((faulted || blank_) && blank) {
      blank_ = true;
      return;
    }
    blank_ = false;
    if (len != std::min<size_t>(recs.size(), 255)) fail("count does not match the file", bytes, "");
    if (var<uint32_t>("base_size") != bytes.size()) fail("size does not match the file", bytes, "");
    uint32_t s = selected();
    if (s < 1 || s > len || var<uint8_t>("set") > 12) fail("selection out of range", bytes, "");
    const char* buf = &var<char>("buf");
    bool terminated = false;
    for (int i = 0; i < 51; ++i) terminated |= buf[i] == 0;
    if (!terminated) fail("buf not terminated", bytes, "");
  }

  // The text that the editor opened on the selected record gives back unchanged.
  std::string editorText(const std::string& record) {
    std::string out;
    for (char c : record) {
      if (c == '\n') continue;
      if (out.size() == 50) break;
      out += c;
    }
    return out.substr(0, out.find('\0'));
  }
  static bool whole(const std::string& record) {
    return record.size() <= 50 && record.find('\0') == std::string::npos &&
           record.find('\n') == std::string::npos;
  }

  enum class Change { Delete, Add, Edit };

  // Runs a change and checks the file against what it must have become.
  void change(Change kind, std::optional<std::u16string> typed, std::string typedBytes) {
    const std::string before = list();
    const std::vector<std::string> old = listRecords();
    uint32_t s = selected();
    std::string record = old[s - 1];
    bool pending = armed();
    int firedBefore = fired();
    std::string shown;
    bool shownEmpty = false;
    if (kind == Change::Delete) {
      choose(1);
      if (var<uint8_t>("Error")) harness_.press(KEY_SELECT);
    } else if (kind == Change::Add && old.size() >= 255) {
      // A full list refuses "Add line" with the error box before the editor opens, unless a
      // fault kept the program from counting it: the append itself refuses then.
      choose(2);
      if (platform().editor().isOpen() && fired() > firedBefore)
        platform().editor().ok();
      else if (platform().editor().isOpen() ||
               var<uint8_t>("Error") != (old.size() > 255 ? ERROR_TOO_MANY : ERROR_LIST_FULL))
        fail("Add line on a full list was not refused with the error box", before, "");
    } else {
      choose(kind == Change::Add ? 2 : 0);
      if (!platform().editor().isOpen()) fail("the editor did not open", before, "");
      // The editor starts with the selected record, a byte to a unit of the same value; after
      // a fault while the list was painted, with nothing (the record could not be read).
      for (char16_t u : platform().editor().text()) shown += char(u);
      shownEmpty = shown != editorText(record);
      if (shownEmpty && !(fired() > firedBefore && shown.empty()))
        fail("the editor did not get the selected record", before, "");
      if (typed) platform().editor().type(*typed);
      platform().editor().ok();
      if (std::getenv("LIST_FUZZ_DEBUG"))
        std::fprintf(stderr, "after ok: state %u buf '%s' len %d editor open %d\n",
                     platform().framework().currentState(), &var<char>("buf"),
                     var<uint8_t>("len"), platform().editor().isOpen());
    }
    if (!harness_.running()) fail("the program ended", before, "");
    bool faulted = fired() > firedBefore;
    const std::string after = list();
    const std::vector<std::string> now = listRecords();

    std::string text = typed ? typedBytes.substr(0, 50) : shown;
    std::vector<std::string> expected = old;
    bool refused = false;
    switch (kind) {
      case Change::Delete:
        if (old.size() <= 1) refused = true;
        expected.erase(expected.begin() + (s - 1));
        break;
      case Change::Add:
        if (old.size() >= 255) refused = true;
        expected.push_back(text);
        break;
      case Change::Edit:
        // Confirmed as shown (typed or not): a record not whole in the editor stays.
        if (text == shown && (!whole(record) || shownEmpty)) {
          refused = true;
        } else if (old.size() == 1) {
          expected = {text};
        } else {
          if (old.size() > 255) refused = true;
          expected.erase(expected.begin() + (s - 1));
          expected.push_back(text);
        }
        break;
    }
    // One empty record left: the default content when the change left no byte, the record
    // itself when a byte of it stays (deleting record 1 of LF CR LF CR keeps the last CR).
    if (expected == std::vector<std::string>{""} && now != expected) expected[0] = kDefault;
    bool unchanged = after == before;
    if (refused && !unchanged) fail("a refused change wrote the file", before, after);
    if (!refused && !(faulted && unchanged) && now != expected)
      fail("records not as the change says (change " + std::to_string(int(kind)) +
               (typed ? " typed" : " unchanged") + " on record " + std::to_string(s) +
               ", text of " + std::to_string(text.size()) + " bytes, fault pending " +
               std::to_string(pending) + " fired " + std::to_string(faulted) + ")",
           before, after);
    checkState(fired() > firedBefore);
  }

  std::pair<std::u16string, std::string> typed() {
    size_t n = next() % 60;
    std::pair<std::u16string, std::string> out;
    for (size_t i = 0; i < n; ++i) {
      const Typed& t = kTyped[next() % 16];
      out.first += t.unit;
      out.second += t.byte;
    }
    return out;
  }

  void step() {
    const int firedBefore = fired();
    uint8_t op = next();
    if (std::getenv("LIST_FUZZ_DEBUG"))
      std::fprintf(stderr, "op %d: len %d selected %u menu %d exit %d about %d error %d state %u\n",
                   op % 16, var<uint8_t>("len"), selected(), var<uint8_t>("OnMenu"),
                   var<uint8_t>("ExitMenu"), var<uint8_t>("About"), var<uint8_t>("Error"),
                   platform().framework().currentState());
    switch (op % 16) {
      case 0: harness_.press(KEY_UP); break;
      case 1: harness_.press(KEY_DOWN); break;
      case 2: harness_.press(KEY_LEFT); break;
      case 3: harness_.press(KEY_RIGHT); break;
      case 4: harness_.press(KEY_SOFT_LEFT); break;
      case 5: harness_.press(KEY_SELECT); break;
      case 6: harness_.press(KEY_SOFT_RIGHT); break;
      case 7: harness_.send(EV_REPAINT); break;
      case 8: change(Change::Delete, std::nullopt, ""); break;
      case 9: {
        auto [u, b] = typed();
        change(Change::Add, u, b);
        break;
      }
      case 10: {
        auto [u, b] = typed();
        change(Change::Edit, u, b);
        break;
      }
      case 11: change(Change::Edit, std::nullopt, ""); break;
      case 12: change(Change::Add, std::nullopt, ""); break;
      case 13:
        choose(next() & 1 ? 0 : 2);
        if (platform().editor().isOpen()) {
          platform().editor().type(u"never");
          platform().editor().back();
        }
        break;
      case 14: {
        uint8_t code = next();
        // The program ends only sometimes.
        if (code == KEY_END && (op & 0x10) == 0) code = KEY_LIGHT;
        harness_.press(code);
        break;
      }
      case 15: {  // the next file operation of a kind fails
        uint8_t f = next();
        auto& files = platform().files();
        const size_t k = f % phone::kFileOps;
        auto kind = phone::FileOp(k);
        faultAt_[k] = files.count(kind) + 1 + (f / phone::kFileOps) % 4;
        files.fault(kind).failAt(faultAt_[k] - files.count(kind));
        return;
      }
    }
    if (harness_.running() && !armed()) checkState(fired() > firedBefore);
  }

  fs::path dir_;
  std::string listPath_;
  struct stat seen_{};  // the list file's status when bytes_ and records_ were read
  std::string bytes_;
  std::vector<std::string> records_ = records({});
  const uint8_t* data_;
  size_t size_;
  size_t listSize_;
  size_t pos_;
  phone::Harness harness_;
  uint64_t faultAt_[phone::kFileOps] = {};
  bool blank_ = false;  // the program shows nothing since a fault spoiled its count  // per kind of file operation: the one that fails
};

// One directory for every input of the process, on a memory file system where there is one:
// the real file layer runs (exclusive temp files, locks, renames) without touching a disk.
const fs::path& workDir() {
  static const phone::ScratchDir dir("pemblo-fuzz", fs::is_directory("/dev/shm")
                                                        ? fs::path("/dev/shm")
                                                        : fs::temp_directory_path());
  return dir.path();
}

}  // namespace

// Recording where every block was taken costs a fifth of each run; a report reproduced with
// ASAN_OPTIONS=malloc_context_size=30 shows it.
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;  // not even the list file's length
  // A phone list and a session of keys fit easily; longer inputs only slow the search down.
  Run(phone::platform(), workDir(), data, std::min(size, kMaxInput)).go();
  return 0;
}
