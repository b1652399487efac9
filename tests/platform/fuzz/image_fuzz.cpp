// Phone images made from a real one (the calculator's kav.elf) by edits to its structure: the
// ELF header's fields, section headers, symbols and relocations, and raw bytes. Each image is
// loaded and, when it loads, started and given a few keys. A refusal (std::runtime_error) and a
// fault of the program (ProgramFault) are answers; anything else escaping, a sanitizer report,
// a crash, or a code word of the image changed while it runs aborts.
//
// Input: a count N, then N edits of 8 bytes (what, index low and high, field, value as four
// big-endian bytes), then keys, one byte each (at most kMaxKeys).
//   what % 6: 0 an ELF header field, 1 a section header's field, 2 a symbol's field,
//             3 a relocation's field, 4 a raw byte, 5 the file cut short;
//   what & 0x80: the value is added to the field instead of replacing it.
// Sections, symbols and relocations are found in the real image, so that an edit lands on the
// same structure whatever the edits before it did.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <phone/keys.h>

#include "calls/phone_calls.h"
#include "framework.h"
#include "harness.h"
#include "image/elf_loader.h"
#include "image/image.h"
#include "image/phone_image.h"
#include "platform.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxEdits = 16;
constexpr size_t kMaxKeys = 4;
// Far fewer instructions than a run of the command may take: a run that loops is stopped soon.
// The calculator starts and takes a key within a tenth of this.
constexpr uint64_t kBudget = 20'000'000;

const uint8_t kKeys[] = {KEY_UP,        KEY_DOWN,   KEY_LEFT,  KEY_RIGHT, KEY_SOFT_LEFT,
                         KEY_SOFT_RIGHT, KEY_SELECT, KEY_LIGHT, KEY_END,   '1', '5', '#'};

uint32_t get16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
uint32_t get32(const std::vector<uint8_t>& b, size_t at) { return get16(b, at) << 16 | get16(b, at + 2); }

// A field of the file: where it is and how wide.
struct Field {
  size_t at;
  unsigned width;  // 1, 2 or 4 bytes
};

// The real image and where its structures are.
struct Seed {
  std::vector<uint8_t> bytes;
  std::vector<size_t> sections;     // each section header
  std::vector<size_t> symbols;      // each symbol
  std::vector<size_t> relocations;  // each relocation entry

  Seed() {
    const fs::path path = fs::path(PHONE_IMAGE_DIR) / "kav.elf";
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() < 52) {
      std::fprintf(stderr, "image fuzz: cannot read %s\n", path.c_str());
      std::abort();
    }
    const uint32_t shoff = get32(bytes, 32), shnum = get16(bytes, 48);
    for (uint32_t i = 0; i < shnum; ++i) {
      const size_t header = shoff + 40 * i;
      sections.push_back(header);
      const uint32_t type = get32(bytes, header + 4), offset = get32(bytes, header + 16),
                     size = get32(bytes, header + 20);
      if (type == 2)  // the symbol table
        for (uint32_t at = 16; at + 16 <= size; at += 16) symbols.push_back(offset + at);
      if (type == 9)  // relocations
        for (uint32_t at = 0; at + 8 <= size; at += 8) relocations.push_back(offset + at);
    }
  }
};

const Seed& seed() {
  static const Seed s;
  return s;
}

// The field an edit names, or none.
std::optional<Field> fieldOf(const Seed& s, unsigned what, unsigned index, unsigned field) {
  static const Field header[] = {{4, 1},  {5, 1},  {16, 2}, {18, 2}, {32, 4},
                                 {46, 2}, {48, 2}, {50, 2}, {40, 2}};
  static const Field section[] = {{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4},
                                  {20, 4}, {24, 4}, {28, 4}, {32, 4}, {36, 4}};
  static const Field symbol[] = {{0, 4}, {4, 4}, {8, 4}, {12, 1}, {13, 1}, {14, 2}};
  static const Field relocation[] = {{0, 4}, {4, 4}, {7, 1}, {4, 3}};
  auto pick = [&](const std::vector<size_t>& at, const auto& fields) -> std::optional<Field> {
    if (at.empty()) return std::nullopt;
    const Field f = fields[field % std::size(fields)];
    return Field{at[index % at.size()] + f.at, f.width};
  };
  switch (what % 6) {
    case 0: return header[field % std::size(header)];
    case 1: return pick(s.sections, section);
    case 2: return pick(s.symbols, symbol);
    case 3: return pick(s.relocations, relocation);
    case 4: return Field{(index << 8 | field) % s.bytes.size(), 1};
    default: return std::nullopt;
  }
}

void apply(std::vector<uint8_t>& file, const uint8_t* edit) {
  const Seed& s = seed();
  const unsigned what = edit[0], index = edit[1] | edit[2] << 8, field = edit[3];
  const uint32_t value = uint32_t(edit[4]) << 24 | edit[5] << 16 | edit[6] << 8 | edit[7];
  if (what % 6 == 5) {
    file.resize(std::min<size_t>(file.size(), value % (s.bytes.size() + 1)));
    return;
  }
  const std::optional<Field> f = fieldOf(s, what, index, field);
  if (!f || f->at + f->width > file.size()) return;
  uint32_t old = 0;
  for (unsigned i = 0; i < f->width; ++i) old = old << 8 | file[f->at + i];
  const uint32_t now = (what & 0x80) ? old + value : value;
  for (unsigned i = 0; i < f->width; ++i) file[f->at + i] = uint8_t(now >> (8 * (f->width - 1 - i)));
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "image fuzz: %s\n", what);
  std::abort();
}

// One directory for every input, on a memory file system where there is one.
const fs::path& workDir() {
  static const phone::ScratchDir dir("image-fuzz", fs::is_directory("/dev/shm")
                                                       ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path());
  return dir.path();
}

// The code and constants of `file` as the loader lays them out (its stubs where the phone
// image puts them), or nothing when it refuses the file.
std::optional<std::vector<uint8_t>> codeOf(const std::vector<uint8_t>& file) {
  try {
    phone::ElfLayout layout = phone::loadArmElf(
        file, "fuzz.elf", phone::PhoneImage::kImageBase, phone::PhoneImage::kSectionRoom,
        [](size_t i) { return uint32_t(phone::PhoneImage::kStubBase + 8 * i); });
    layout.bytes.resize(layout.readOnlyEnd - layout.base);
    return layout.bytes;
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// The loaded image's code and constants are as they were laid out.
void checkCode(phone::Framework& framework, const std::vector<uint8_t>& code) {
  auto* image = dynamic_cast<phone::PhoneImage*>(framework.image());
  if (!image) return;  // unloaded
  const auto now = image->bytes(phone::PhoneImage::kImageBase, code.size());
  if (!std::equal(now.begin(), now.end(), code.begin())) fail("a code word changed");
}

}  // namespace

// Where each block was taken is not recorded: the emulator takes and gives back a block for
// most stores of the program, and recording costs more than the rest of its work. A report
// reproduced with ASAN_OPTIONS=malloc_context_size=30 shows it.
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }

// unicorn 2 keeps 32 bytes of every engine that maps memory after the engine is closed:
// its leak, not one of the platform's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t edits = std::min<size_t>(data[0] % (kMaxEdits + 1), (size - 1) / 8);
  std::vector<uint8_t> file = seed().bytes;
  for (size_t i = 0; i < edits; ++i) apply(file, data + 1 + 8 * i);
  const uint8_t* keys = data + 1 + 8 * edits;
  const size_t keyCount = std::min(kMaxKeys, size - 1 - 8 * edits);

  const std::optional<std::vector<uint8_t>> code = codeOf(file);
  phone::Harness harness(phone::platform(), {.echo = false});
  try {
    auto image = std::make_unique<phone::PhoneImage>("fuzz.elf", file, &phone::calls::phoneCall);
    if (!code) fail("the phone image loaded a file its loader refuses");
    image->setInstructionBudget(kBudget);
    harness.load(std::move(image), workDir());
    checkCode(harness.framework(), *code);
    for (size_t i = 0; i < keyCount && harness.running(); ++i) {
      harness.press(kKeys[keys[i] % std::size(kKeys)]);
      checkCode(harness.framework(), *code);
    }
    harness.end();
  } catch (const phone::ProgramFault&) {
    // The program was stopped, with its line.
  } catch (const std::runtime_error&) {
    // The image was refused, with its line.
  }
  return 0;
}
