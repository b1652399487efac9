#include "gdb_symbols.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image/debug_hooks.h"
#include "image/phone_image.h"

namespace phone::sim {

namespace {

// ELF values used here (the image's loader checked the file: 32-bit, big-endian, relocatable).
constexpr uint32_t kShtProgbits = 1, kShtSymtab = 2, kShtNobits = 8;
constexpr uint32_t kShfAlloc = 2, kShfExecInstr = 4;
constexpr uint8_t kGlobalFunction = 1 << 4 | 2;  // STB_GLOBAL, STT_FUNC
constexpr size_t kHeaderSize = 40, kSymbolSize = 16;
// Section header fields, by word.
enum Field { kName, kType, kFlags, kAddr, kOffset, kSize, kLink, kInfo, kAlign, kEntsize };

// Big-endian bytes, appended.
struct Bytes {
  std::vector<uint8_t> data;
  void u8(uint32_t v) { data.push_back(uint8_t(v)); }
  void u16(uint32_t v) { u8(v >> 8), u8(v); }
  void u32(uint32_t v) { u16(v >> 16), u16(v); }
  void text(std::string_view s) {
    data.insert(data.end(), s.begin(), s.end());
    data.push_back(0);
  }
};

// A relocatable ELF file whose sections can be given new contents (moved to the end of the
// file) and added to; the section header table is written anew at the end.
class ElfEditor {
 public:
  explicit ElfEditor(std::vector<uint8_t> file) : file_(std::move(file)) {
    const uint32_t shoff = u32(32), shnum = u16(48);
    if (file_.size() < 52 || shoff + uint64_t(shnum) * kHeaderSize > file_.size())
      throw std::runtime_error("the image's file changed on the disk");
    for (uint32_t i = 0; i < shnum; ++i) {
      std::array<uint32_t, 10> header;
      for (size_t f = 0; f < header.size(); ++f) header[f] = u32(shoff + i * kHeaderSize + 4 * f);
      headers_.push_back(header);
    }
    names_ = u16(50);
  }

  uint32_t& field(size_t section, Field f) { return headers_.at(section)[f]; }
  size_t count() const { return headers_.size(); }

  std::vector<uint8_t> contents(size_t section) {
    const auto& h = headers_.at(section);
    if (h[kType] == kShtNobits) return {};
    if (uint64_t(h[kOffset]) + h[kSize] > file_.size())
      throw std::runtime_error("a section lies beyond the end of the file");
    return {file_.begin() + h[kOffset], file_.begin() + h[kOffset] + h[kSize]};
  }
  // New contents for a section, at the end of the file.
  void replace(size_t section, const std::vector<uint8_t>& bytes) {
    align();
    field(section, kOffset) = uint32_t(file_.size());
    field(section, kSize) = uint32_t(bytes.size());
    file_.insert(file_.end(), bytes.begin(), bytes.end());
  }
  // A section's index by name, or -1.
  long find(std::string_view name) {
    const std::vector<uint8_t> strings = contents(names_);
    for (size_t i = 1; i < headers_.size(); ++i) {
      const uint32_t at = headers_[i][kName];
      if (at < strings.size() &&
          std::string_view(reinterpret_cast<const char*>(&strings[at])) == name)
        return long(i);
    }
    return -1;
  }
  // Adds a section of that name; returns its index (its other fields are zero).
  size_t add(std::string_view name) {
    std::vector<uint8_t> strings = contents(names_);
    const uint32_t at = uint32_t(strings.size());
    strings.insert(strings.end(), name.begin(), name.end());
    strings.push_back(0);
    replace(names_, strings);
    headers_.push_back({});
    headers_.back()[kName] = at;
    return headers_.size() - 1;
  }

  std::vector<uint8_t> finish() {
    align();
    put32(32, uint32_t(file_.size()));
    put16(48, uint32_t(headers_.size()));
    for (const auto& header : headers_) {
      Bytes out;
      for (uint32_t v : header) out.u32(v);
      file_.insert(file_.end(), out.data.begin(), out.data.end());
    }
    return std::move(file_);
  }

 private:
  uint32_t u16(size_t at) const { return uint32_t(file_.at(at)) << 8 | file_.at(at + 1); }
  uint32_t u32(size_t at) const { return u16(at) << 16 | u16(at + 2); }
  void put16(size_t at, uint32_t v) { file_.at(at) = uint8_t(v >> 8), file_.at(at + 1) = uint8_t(v); }
  void put32(size_t at, uint32_t v) { put16(at, v >> 16), put16(at + 2, v); }
  void align() { file_.resize((file_.size() + 3) & ~size_t(3)); }

  std::vector<uint8_t> file_;
  std::vector<std::array<uint32_t, 10>> headers_;
  size_t names_ = 0;
};

// DWARF call-frame instructions (.debug_frame, version 1).
constexpr uint8_t kDefCfa = 0x0c, kDefCfaOffset = 0x0e, kUndefined = 0x07, kCfaOffset = 0x80;
constexpr uint8_t kSp = 13, kLr = 14, kPc = 15;

// One entry: its length, then `body`, padded with no-ops to whole words.
void entry(Bytes& out, const Bytes& body) {
  const size_t padded = (body.data.size() + 3) & ~size_t(3);
  out.u32(uint32_t(padded));
  out.data.insert(out.data.end(), body.data.begin(), body.data.end());
  out.data.resize(out.data.size() + padded - body.data.size(), 0);
}

// How to unwind from the platform's addresses: a stub leaves sp and lr as the program's call
// left them; the return slot finds the interrupted code's registers in the frame record at
// sp; the platform itself is where unwinding ends.
std::vector<uint8_t> platformFrames(uint32_t cieAt, uint32_t stubs, uint32_t returnSlot,
                                    uint32_t platformSlot) {
  Bytes out, cie;
  cie.u32(0xFFFFFFFF);  // a CIE
  cie.u8(1);            // version
  cie.text("");         // no augmentation
  cie.u8(4);            // code alignment
  cie.u8(0x7c);         // data alignment -4 (signed LEB128)
  cie.u8(kLr);          // the return address column
  cie.u8(kDefCfa), cie.u8(kSp), cie.u8(0);
  entry(out, cie);
  auto fde = [&](uint32_t from, uint32_t to, const Bytes& instructions) {
    Bytes body;
    body.u32(cieAt);
    body.u32(from);
    body.u32(to - from);
    body.data.insert(body.data.end(), instructions.data.begin(), instructions.data.end());
    entry(out, body);
  };
  fde(stubs, returnSlot, {});
  Bytes record;
  record.u8(kDefCfaOffset), record.u8(FrameRecord::kSize);
  // r4-r11, lr, pc from the record's first word on; offsets are in words below the CFA.
  const uint8_t registers[FrameRecord::kWords] = {4, 5, 6, 7, 8, 9, 10, 11, kLr, kPc};
  for (unsigned i = 0; i < FrameRecord::kWords; ++i)
    record.u8(kCfaOffset | registers[i]), record.u8(uint8_t(FrameRecord::kWords - i));
  fde(returnSlot, platformSlot, record);
  Bytes outermost;
  outermost.u8(kUndefined), outermost.u8(kLr);
  outermost.u8(kUndefined), outermost.u8(kPc);
  fde(platformSlot, platformSlot + 8, outermost);
  return std::move(out.data);
}

}  // namespace

void writeDebuggerImage(const PhoneImage& image, const std::filesystem::path& to) {
  std::ifstream in(image.path(), std::ios::binary);
  std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.eof() && !in) throw std::runtime_error("cannot read " + image.path().string());
  try {
    ElfEditor elf(std::move(file));
    for (const PlacedSection& s : image.placedSections()) elf.field(s.index, kAddr) = s.address;

    // The platform's side: the stubs, the return slot and the platform's slot, as code.
    const uint32_t stubs = PhoneImage::kStubBase;
    const uint32_t returnSlot = image.returnAddress() & ~7u, platformSlot = image.platformMarker() & ~7u;
    const size_t platform = elf.add(".platform");
    elf.field(platform, kType) = kShtNobits;
    elf.field(platform, kFlags) = kShfAlloc | kShfExecInstr;
    elf.field(platform, kAddr) = stubs;
    elf.field(platform, kSize) = platformSlot + 8 - stubs;
    elf.field(platform, kAlign) = 8;

    // Each platform call the image makes becomes a routine at its stub.
    long symtab = -1;
    for (size_t i = 1; i < elf.count(); ++i)
      if (elf.field(i, kType) == kShtSymtab) symtab = long(i);
    if (symtab < 0) throw std::runtime_error("no symbol table");
    const size_t strtab = elf.field(size_t(symtab), kLink);
    std::vector<uint8_t> symbols = elf.contents(size_t(symtab)), names = elf.contents(strtab);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int b = 0; b < 4; ++b) symbols[at + b] = uint8_t(v >> (24 - 8 * b));
    };
    for (size_t at = kSymbolSize; at + kSymbolSize <= symbols.size(); at += kSymbolSize) {
      const uint32_t name = uint32_t(symbols[at]) << 24 | uint32_t(symbols[at + 1]) << 16 |
                            uint32_t(symbols[at + 2]) << 8 | symbols[at + 3];
      const bool undefined = symbols[at + 14] == 0 && symbols[at + 15] == 0;
      if (!undefined || name == 0 || name >= names.size()) continue;
      const uint32_t stub = uint32_t(image.find(reinterpret_cast<const char*>(&names[name])));
      if (!stub) continue;
      put32(at + 4, stub - stubs);  // relative to the section, as in every relocatable file
      put32(at + 8, 8);
      symbols[at + 12] = kGlobalFunction;
      symbols[at + 14] = uint8_t(platform >> 8), symbols[at + 15] = uint8_t(platform);
    }
    for (auto [name, slot] : {std::pair<std::string_view, uint32_t>{"platform_callback", returnSlot},
                              {"platform", platformSlot}}) {
      Bytes symbol;
      symbol.u32(uint32_t(names.size()));
      symbol.u32(slot - stubs);
      symbol.u32(8);
      symbol.u8(kGlobalFunction), symbol.u8(0), symbol.u16(uint32_t(platform));
      symbols.insert(symbols.end(), symbol.data.begin(), symbol.data.end());
      names.insert(names.end(), name.begin(), name.end());
      names.push_back(0);
    }
    elf.replace(size_t(symtab), symbols);
    elf.replace(strtab, names);

    // How to unwind through them, after the program's own frames.
    long frames = elf.find(".debug_frame");
    if (frames < 0) {
      frames = long(elf.add(".debug_frame"));
      elf.field(size_t(frames), kType) = kShtProgbits;
      elf.field(size_t(frames), kAlign) = 4;
    }
    std::vector<uint8_t> cfi = elf.contents(size_t(frames));
    const std::vector<uint8_t> more = platformFrames(uint32_t(cfi.size()), stubs, returnSlot, platformSlot);
    cfi.insert(cfi.end(), more.begin(), more.end());
    elf.replace(size_t(frames), cfi);

    const std::vector<uint8_t> out = elf.finish();
    std::ofstream copy(to, std::ios::binary | std::ios::trunc);
    copy.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    copy.close();
    if (!copy) throw std::runtime_error(std::strerror(errno));
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot write the debugger's copy of " + image.path().string() +
                             " to " + to.string() + ": " + e.what());
  }
}

}  // namespace phone::sim
