// The phone image's loader and CPU on small assembled images (tests/platform/elf): each
// relocation kind, the layout, platform calls bound to stubs, faults, and malformed files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "calls/phone_calls.h"
#include "image/elf_loader.h"
#include "image/phone_image.h"
#include "test_session.h"
#include "trace.h"

namespace phone::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Fixture images live under PHONE_IMAGE_DIR/elf-fixtures, so fixture("loader") names loader.elf,
// whose file name begins every fault and load message checked below.
fs::path fixture(const std::string& name) {
  return fs::path(PHONE_IMAGE_DIR) / "elf-fixtures" / (name + ".elf");
}

// Reads the whole file as raw bytes, for the tests that edit an image before loading it.
std::vector<uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets loader.elf freshly loaded, with its platform calls resolved through
// calls::phoneCall.
class LoaderImage : public ::testing::Test {
 protected:
  // Looks the routine up by symbol name and runs it with the given arguments, returning its 32-bit
  // result; a name the image lacks fails the expectation.
  uint32_t call(const char* routine, std::initializer_list<uint32_t> args = {}) {
    const Address at = image.find(routine);
    EXPECT_NE(at, 0u) << routine;
    return image.call(at, args);
  }
  // Returns the ImageFault's message, or "no fault" when the routine returns; any other exception
  // goes on to the test.
  std::string faultOf(const char* routine) {
    try {
      call(routine);
    } catch (const ImageFault& e) {
      return e.what();
    }
    return "no fault";
  }

  // Declared before image, so the session is constructed first and destroyed last, and exists for
  // the whole of the image's life.
  Session session{SessionOptions{.load = false}};
  PhoneImage image{fixture("loader"), &calls::phoneCall};
};

TEST_F(LoaderImage, EachRelocationKindReachesItsTarget) {
  // call_other and jump_other both give 7 for 5 (and 3 for 1 further down); the streamed text
  // names the relocation kind under test.
  EXPECT_EQ(call("call_other", {5}), 7u) << "R_ARM_CALL";
  EXPECT_EQ(call("jump_other", {5}), 7u) << "R_ARM_JUMP24";
  EXPECT_EQ(call("table_word", {0}), 0x11223344u) << "R_ARM_ABS32 in code; data big-endian";
  // table_word(2) must return the table's address plus 8, which only an applied addend produces.
  EXPECT_EQ(call("table_word", {2}), image.find("table") + 8) << "R_ARM_ABS32 with an addend";
  EXPECT_EQ(call("call_table", {1}), 3u) << "R_ARM_ABS32 of a routine in data";
}

TEST_F(LoaderImage, PlatformCallsReachTheBridgeThroughStubs) {
  // Cleared first so that the trace holds only the two divisions below.
  session.platform().trace().clear();
  // 100 / 4 = 25 and 700 / 7 = 100; the trace shows the arguments reach __rt_udiv in the order
  // passed.
  EXPECT_EQ(call("divide", {4, 100}), 25u);     // b __rt_udiv
  EXPECT_EQ(call("divide_bl", {7, 700}), 100u);  // bl __rt_udiv
  EXPECT_THAT(session.platform().trace().lines(), ::testing::ElementsAre("__rt_udiv(4, 100)",
                                                                         "__rt_udiv(7, 700)"));
  // The stub is an address of its own, outside the image, usable as a data pointer.
  const Address stub = image.find("__rt_udiv");
  // The stub lies in [kStubBase, kImageBase), below every address of the image itself.
  EXPECT_GE(stub, PhoneImage::kStubBase);
  EXPECT_LT(stub, PhoneImage::kImageBase);
  // Called as a routine (as the framework calls a dispatcher the program handed back), the stub
  // answers as the call.
  session.platform().trace().clear();
  // 900 / 9 = 100: calling the stub's address directly runs the same platform routine as a branch
  // from inside the image.
  EXPECT_EQ(image.call(stub, {9, 900}), 100u);
  EXPECT_THAT(session.platform().trace().lines(), ::testing::ElementsAre("__rt_udiv(9, 900)"));
}

TEST_F(LoaderImage, SectionsAreLaidOutWithTheirAlignmentAndBssIsZero) {
  EXPECT_EQ(image.entry(), PhoneImage::kImageBase) << "Lib is the first routine";
  // The aligned symbol must sit on a 64-byte boundary and still read as its initial value 7.
  EXPECT_EQ(image.find("aligned") % 64, 0u);
  EXPECT_EQ(Layout(image).read32(image.find("aligned")), 7u);
  // All 64 bytes of zeroes read as zero, and the recorded size is exactly those 64 bytes.
  const auto zeroes = image.bytes(image.find("zeroes"), 64);
  EXPECT_TRUE(std::all_of(zeroes.begin(), zeroes.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(image.sizeOf("zeroes"), 64u);
}

TEST_F(LoaderImage, AFaultStopsTheRunNamingTheRoutineAndAddress) {
  const struct {
    const char* routine;
    const char* what;
  } cases[] = {
      {"read_null", "unmapped read of 4 bytes at 0x00000000 in read_null"},
      {"write_code", "write into the image's code of 4 bytes at 0x00010000 in write_code"},
      {"undefined", "undefined instruction in undefined"},
      {"jump_null", "jump to unmapped memory of 4 bytes at 0x00000000"},
      {"recurse", "stack overflow: unmapped write"},
      {"supervisor", "a supervisor call outside the platform's stubs in supervisor"},
  };
  // Every message must contain the case's text, begin with the image's file name and be a single
  // line.
  for (const auto& c : cases) {
    const std::string message = faultOf(c.routine);
    EXPECT_THAT(message, HasSubstr(c.what)) << c.routine;
    EXPECT_THAT(message, HasSubstr("loader.elf: "));
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
  }
  // The recurse case's text names no routine, so "in recurse" is checked here on its own.
  EXPECT_THAT(faultOf("recurse"), HasSubstr("in recurse"));
  EXPECT_EQ(call("call_other", {1}), 3u) << "the image runs again after a fault";
}

// Counted in instructions (a platform call as kCallCost of them): the same run stops at the
// same place every time, and the next call has a budget of its own.
TEST_F(LoaderImage, ACallThatDoesNotReturnWithinItsBudgetIsStopped) {
  // With a budget of 100000, spin is stopped at exactly that count, and the whole message is
  // compared, including where it stopped.
  image.setInstructionBudget(100'000);
  EXPECT_EQ(faultOf("spin"),
            "loader.elf: spin did not return after 100000 instructions (stopped in spin)");
  // spin_calls makes platform calls, each counted as kCallCost instructions; a second run must
  // give the identical message, so the stopping point never varies between runs.
  const std::string calls = faultOf("spin_calls");
  EXPECT_THAT(calls, HasSubstr("loader.elf: spin_calls did not return after 100000 instructions"));
  EXPECT_EQ(faultOf("spin_calls"), calls);
  EXPECT_EQ(call("call_other", {1}), 3u) << "the image runs again after a fault";
}

// The host memory a run of the program takes is given back: a long run of calls into the image
// (the phone's clock ticks once a second: a day is 86,400 calls) leaves the process as large as
// it was. (The emulator's own end of a run took 300 bytes a call, never given back.)
TEST_F(LoaderImage, CallsIntoTheProgramTakeNoMemoryThatStays) {
  // The second field of /proc/self/statm is the resident set in pages; for example, 1000 pages of
  // 4096 bytes give 4000 KB.
  auto residentKb = [] {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
  };
  const Address routine = image.find("call_other");
  // The 1000 warm-up calls keep memory taken once, on first use, out of the measurement.
  for (int i = 0; i < 1000; ++i) image.call(routine, {5});
  const long before = residentKb();
  for (int i = 0; i < 200'000; ++i) ASSERT_EQ(image.call(routine, {5}), 7u);
  // Less than 4096 KB over 200000 calls allows at most about 20 bytes a call.
  EXPECT_LT(residentKb() - before, 4096) << "KB more after 200,000 calls";
}

TEST_F(LoaderImage, HeapBlocksAreReusedAfterRelease) {
  // 10 bytes round up to 16, and the next block starts right after it, 16 bytes on.
  const Address a = image.allocate(10), b = image.allocate(1);
  EXPECT_EQ(b - a, 16u) << "8-byte granules";
  // The freed block is handed out again for a 16-byte request that fits it.
  image.release(a);
  EXPECT_EQ(image.allocate(16), a);
  // A request for all of program memory cannot be met; 0 means no block.
  EXPECT_EQ(image.allocate(kProgramMemoryBytes), 0u) << "no room";
  // 0xFFFFFFF9 rounded up to a multiple of 8 is 0x100000000, which wraps to 0 in 32 bits; both
  // sizes must be refused rather than yield a tiny block.
  for (const uint32_t wraps : {0xFFFFFFF9u, 0xFFFFFFFFu})
    EXPECT_EQ(image.allocate(wraps), 0u) << "rounded up, the size would wrap to nothing";
  // Address 0 is outside the image, and a span from a as long as all program memory runs past the
  // image's end.
  EXPECT_THROW(image.bytes(0, 4), OutsideImageMemory);
  EXPECT_THROW(image.bytes(a, kProgramMemoryBytes), OutsideImageMemory);
}

// Only memory the image does not have is the program's fault of that name: another error in a
// platform call (here a std::out_of_range of the platform's own) goes on as it is.
const PhoneCall* callsWithABrokenDivide(std::string_view name) {
  // Only __rt_udiv is swapped for a call that throws std::out_of_range; every other name resolves
  // as calls::phoneCall does.
  static const PhoneCall broken{[](PhoneCallArgs&) -> uint32_t { throw std::out_of_range("a fault of the platform"); }, 2};
  return name == "__rt_udiv" ? &broken : calls::phoneCall(name);
}

TEST(PhoneImageLoad, OnlyMemoryTheImageDoesNotHaveIsTheProgramsMemoryFault) {
  Session session{SessionOptions{.load = false}};
  PhoneImage image(fixture("loader"), &callsWithABrokenDivide);
  // The platform's own exception must arrive as std::out_of_range.
  EXPECT_THROW(image.call(image.find("divide_bl"), {7, 700}), std::out_of_range);
  // This runs again with ProgramFault caught first, so a platform error turned into a program
  // fault is reported as the failure, and otherwise the original message must be kept.
  try {
    image.call(image.find("divide_bl"), {7, 700});
  } catch (const ProgramFault& e) {
    ADD_FAILURE() << "taken for the program's fault: " << e.what();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "a fault of the platform");
  }
}

TEST(PhoneImageLoad, AnUnknownCallOrRelocationIsRefusedByName) {
  Session session{SessionOptions{.load = false}};
  // Returns the loader's refusal, or "loaded" when construction succeeds.
  auto refusal = [](const char* name) {
    try {
      PhoneImage image(fixture(name), &calls::phoneCall);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("loaded");
  };
  EXPECT_EQ(refusal("unknown_call"),
            "unknown_call.elf: calls NoSuchPlatformCall, which the platform does not have");
  EXPECT_EQ(refusal("rel32"),
            "rel32.elf: relocation at .data+0x0: type 3 (R_ARM_REL32) is not supported");
  EXPECT_THAT(refusal("missing"), HasSubstr("cannot open image"));
}

// ---- malformed files, through the loader alone ----

uint32_t get16(const std::vector<uint8_t>& b, size_t at) { return b[at] << 8 | b[at + 1]; }
// get32 joins two big-endian halves, so bytes 12 34 56 78 read as 0x12345678, the byte order the
// loader requires.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) { return get16(b, at) << 16 | get16(b, at + 2); }
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
// put32 writes the high half first: 0x12345678 becomes bytes 12 34 56 78.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xFFFF);
}

// The file offset of section `name`'s header.
size_t sectionHeader(const std::vector<uint8_t>& b, const std::string& name) {
  // These are ELF32 header fields: e_shoff at 32, e_shnum at 48 and e_shstrndx at 50. Section
  // headers are 40 bytes each, with sh_offset at 16.
  const uint32_t shoff = get32(b, 32), shnum = get16(b, 48), shstrndx = get16(b, 50);
  const uint32_t names = get32(b, shoff + shstrndx * 40 + 16);
  for (uint32_t i = 0; i < shnum; ++i) {
    const size_t at = shoff + i * 40;
    // sh_name, the first word of a header, is an offset into the name table, where the name is
    // read up to its NUL; an absent name throws.
    if (name == reinterpret_cast<const char*>(&b[names + get32(b, at)])) return at;
  }
  throw std::runtime_error("no section " + name);
}
uint32_t sectionIndex(const std::vector<uint8_t>& b, const std::string& name) {
  // The header's distance from e_shoff, divided by the 40-byte entry size, gives the index.
  return uint32_t((sectionHeader(b, name) - get32(b, 32)) / 40);
}
// The file offset of the symbol table's header.
size_t symbolTableHeader(const std::vector<uint8_t>& b) { return sectionHeader(b, ".symtab"); }
// The file offset of the first relocation of .rel.text.
size_t firstRelocation(const std::vector<uint8_t>& b) { return get32(b, sectionHeader(b, ".rel.text") + 16); }

ElfLayout load(const std::vector<uint8_t>& file) {
  // The resolver gives the i-th external call the address 0x8000 + 8 * i, for example 0x8010 for i
  // = 2.
  return loadArmElf(file, "bad.elf", PhoneImage::kImageBase, PhoneImage::kSectionRoom,
                    [](size_t i) { return uint32_t(0x8000 + 8 * i); });
}

std::string loadError(const std::vector<uint8_t>& file) {
  try {
    load(file);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "loaded";
}

TEST(ElfLoader, RefusesAMalformedFileNamingWhatAndWhere) {
  const std::vector<uint8_t> good = bytesOf(fixture("loader"));
  // The unedited file must load, so each failure below comes from its single change.
  ASSERT_EQ(loadError(good), "loaded");
  using Change = void (*)(std::vector<uint8_t>&);
  // Each case edits one big-endian field. In the header these are byte 4 (class), 5 (byte order),
  // 16 (type), 18 (machine), 32 (section table) and 50 (name table index). In a section header
  // they are +16 offset, +20 size, +24 link, +28 info and +32 alignment. In a REL entry they are
  // the offset word or the info word, whose low byte (+7) is the type, so 0xFFFF00 | 28 means
  // symbol 65535 with type 28.
  const struct {
    const char* what;
    Change change;
    const char* message;
  } cases[] = {
      {"truncated", [](auto& b) { b.resize(40); }, "the ELF header"},
      {"magic", [](auto& b) { b[1] = 'X'; }, "not an ELF file"},
      {"class", [](auto& b) { b[4] = 2; }, "not a 32-bit ELF file"},
      {"byte order", [](auto& b) { b[5] = 1; }, "not a big-endian ELF file"},
      {"type", [](auto& b) { put16(b, 16, 2); }, "not a relocatable image (ELF type 2"},
      {"machine", [](auto& b) { put16(b, 18, 3); }, "not an ARM image (machine 3"},
      {"section table", [](auto& b) { put32(b, 32, uint32_t(b.size())); }, "the section header table"},
      {"section contents", [](auto& b) { put32(b, sectionHeader(b, ".data") + 20, 0x100000); },
       "section 3's contents"},
      {"relocation type", [](auto& b) { b[firstRelocation(b) + 7] = 3; },
       "relocation at .text+0xC: type 3 (R_ARM_REL32) is not supported"},
      {"relocation symbol", [](auto& b) { put32(b, firstRelocation(b) + 4, 0xFFFF00 | 28); },
       "relocation at .text+0xC: symbol index 65535 is out of range"},
      {"relocation offset", [](auto& b) { put32(b, firstRelocation(b), 0x10000); },
       "relocation at .text+0x10000 lies outside its section"},
      // A relocation's word must lie whole in its section: none in its last three bytes.
      {"relocation in a section's last 3 bytes",
       [](auto& b) { put32(b, firstRelocation(b), get32(b, sectionHeader(b, ".text") + 20) - 3); },
       "lies outside its section"},
      {"relocation in a section's last byte",
       [](auto& b) { put32(b, firstRelocation(b), get32(b, sectionHeader(b, ".text") + 20) - 1); },
       "lies outside its section"},
      {"relocation target section", [](auto& b) { put32(b, sectionHeader(b, ".rel.text") + 28, get16(b, 48)); },
       "section .rel.text: target section index is out of range"},
      {"relocation of .bss", [](auto& b) { put32(b, sectionHeader(b, ".rel.text") + 28, sectionIndex(b, ".bss")); },
       "section .rel.text relocates .bss"},
      {"alignment", [](auto& b) { put32(b, sectionHeader(b, ".data") + 32, 12); },
       "section .data: alignment 12 is not a power of two"},
      // Tables that are no section, or have no contents in the file.
      {"section names in section 0", [](auto& b) { put16(b, 50, 0); },
       "the section name table: section index 0 is out of range"},
      {"section names in .bss", [](auto& b) { put16(b, 50, sectionIndex(b, ".bss")); },
       "the section name table: section " /* N */},
      {"symbol names in section 0", [](auto& b) { put32(b, symbolTableHeader(b) + 24, 0); },
       "the symbol table's name table: section index 0 is out of range"},
      {"symbol names in .bss",
       [](auto& b) { put32(b, symbolTableHeader(b) + 24, sectionIndex(b, ".bss")); },
       "has no contents in the file"},
      // Memory the program cannot have: nothing is allocated for it, nothing wraps.
      {".bss that wraps 32 bits", [](auto& b) { put32(b, sectionHeader(b, ".bss") + 20, 0xFF700000); },
       "section .bss (0xFF700000 bytes) does not fit: an image's sections take at most 2752 KB"},
      {"2 GB of .bss", [](auto& b) { put32(b, sectionHeader(b, ".bss") + 20, 0x80000000); },
       "section .bss (0x80000000 bytes) does not fit"},
      {"alignment of 2 GB", [](auto& b) { put32(b, sectionHeader(b, ".data") + 32, 0x80000000); },
       "section .data (0x"},
  };
  // Each case starts from a fresh copy of the good file, so no change carries into the next case.
  for (const auto& c : cases) {
    std::vector<uint8_t> file = good;
    c.change(file);
    const std::string message = loadError(file);
    EXPECT_THAT(message, HasSubstr(c.message)) << c.what;
    EXPECT_THAT(message, ::testing::StartsWith("bad.elf: ")) << c.what;
  }
}

// ---- the loader's phases, each alone ----

TEST(ElfLoader, SectionsAreReadWithTheirNamesAndSectionZeroEmpty) {
  const std::vector<ElfSection> sections = readElfSections(bytesOf(fixture("loader")), "loader.elf");
  ASSERT_GT(sections.size(), 4u);
  EXPECT_EQ(sections[0].name, "");
  EXPECT_EQ(sections[0].size, 0u);
  std::vector<std::string> names;
  for (const ElfSection& s : sections) names.push_back(s.name);
  EXPECT_THAT(names, ::testing::IsSupersetOf({".text", ".rel.text", ".data", ".bss", ".symtab"}));
}

TEST(ElfLoader, ReadOnlySectionsComeFirstAndTheWritableOnesOnAFreshPage) {
  // These are the ELF section flag bits SHF_WRITE, SHF_ALLOC and SHF_EXECINSTR.
  constexpr uint32_t kAlloc = 2, kWrite = 1, kExec = 4;
  std::vector<ElfSection> s{
      {},
      {.name = ".text", .flags = kAlloc | kExec, .size = 0x10, .align = 4},
      {.name = ".data", .flags = kAlloc | kWrite, .size = 8, .align = 64},
      {.name = ".debug", .size = 0x100000},
      {.name = ".rodata", .flags = kAlloc, .size = 3, .align = 16},
  };
  ElfLayout out;
  // .text takes 0x10000-0x1000F and .rodata (align 16) 0x10010-0x10012, so the read-only part ends
  // at 0x11000 and .data starts there. .debug has no alloc flag and is not placed, so out.bytes
  // covers only 0x2000 zeroed bytes.
  layOutElfSections(s, 0x10000, 0x3000, "x.elf", out);
  EXPECT_EQ(s[1].address, 0x10000u);
  EXPECT_EQ(s[4].address, 0x10010u);
  EXPECT_EQ(out.readOnlyEnd, 0x11000u);
  EXPECT_EQ(s[2].address, 0x11000u);
  EXPECT_FALSE(s[3].placed) << "not allocated";
  EXPECT_EQ(out.bytes, std::vector<uint8_t>(0x2000, 0));
  ASSERT_EQ(out.placed.size(), 3u);
  // Read-only sections come first in placed, so its third entry is .data, at index 2.
  EXPECT_EQ(out.placed[2].index, 2u);

  ElfLayout small;
  try {
    // A room of 0x1800 (6 KB) is less than the 0x2000 needed, so layout throws before allocating
    // anything.
    layOutElfSections(s, 0x10000, 0x1800, "x.elf", small);
    ADD_FAILURE() << "laid out";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "x.elf: the sections do not fit: an image's sections take at most 6 KB");
  }
  EXPECT_TRUE(small.bytes.empty()) << "nothing allocated";
}

TEST(ElfLoader, EachRelocationKindChangesItsWord) {
  // The types are R_ARM_ABS32, R_ARM_CALL and R_ARM_JUMP24, and every case patches the word at
  // place 0x10100.
  constexpr uint32_t kAbs32 = 2, kCall = 28, kJump24 = 29, place = 0x10100;
  const struct {
    uint32_t type, word, symbol;
    uint32_t want;
    const char* error;
  } cases[] = {
      {kAbs32, 8, 0x12340, 0x12348, ""},
      {kCall, 0xEBFFFFFE, place + 0x100, 0xEB00003E, ""},    // bl, addend -8
      {kJump24, 0xEAFFFFFE, place - 0x100, 0xEAFFFFBE, ""},  // b backwards
      {kJump24, 0xEAFFFFFE, place + (32u << 20) + 8, 0, "branch target 0x2010108 is out of reach"},
      {kCall, 0xEBFFFFFE, place + 0x102, 0, "branch target 0x10202 is out of reach"},
      {3, 0, 0, 0, "type 3 (R_ARM_REL32) is not supported"},
  };
  // For bl, the low 24 bits 0xFFFFFE sign-extend to -2, and times 4 that is -8. The target is
  // 0x10200 - 8 - 0x10100 = 0xF8, shifted right by 2 to give 0x3E. An offset of exactly 0x2000000
  // is beyond a 24-bit branch's reach. The offset 0xFA is not a multiple of 4 and gets the same
  // refusal.
  for (const auto& c : cases) {
    const ElfRelocated got = relocatedWord(c.type, c.word, c.symbol, place);
    EXPECT_EQ(got.error, c.error) << c.type << " " << c.symbol;
    // The word is compared only when no error is expected.
    if (got.error.empty()) EXPECT_EQ(got.word, c.want) << c.type << " " << c.symbol;
  }
}

// Section 0 is no section: whatever its header says, nothing of the file is taken for it
// (once it was loaded from past the file's end, host memory and all).
TEST(ElfLoader, SectionZeroIsNeverUsed) {
  const std::vector<uint8_t> good = bytesOf(fixture("loader"));
  const ElfLayout want = load(good);
  // e_shoff is where section 0's header begins.
  const size_t zero = get32(good, 32);
  // Section 0's header gets each type, alloc and write flags, an offset 4 bytes before the file's
  // end and a size of 0x4000 that runs far past it; the result must still equal the unedited load.
  for (const uint32_t type : {1u /* PROGBITS */, 2u /* SYMTAB */, 8u /* NOBITS */, 9u /* REL */}) {
    std::vector<uint8_t> file = good;
    put32(file, zero + 4, type);
    put32(file, zero + 8, 3);  // allocated and writable
    put32(file, zero + 16, uint32_t(file.size() - 4));
    put32(file, zero + 20, 0x4000);
    const ElfLayout got = load(file);
    EXPECT_EQ(got.bytes, want.bytes) << "type " << type;
    EXPECT_EQ(got.symbols, want.symbols) << "type " << type;
  }
}

TEST(PhoneImageLoad, AnImageFileLargerThanAnyImageIsRefusedUnread) {
  Session session{SessionOptions{.load = false}};
  std::vector<uint8_t> file = bytesOf(fixture("loader"));
  // One byte over kMaxFileBytes is refused by size alone; resize appends zero bytes.
  file.resize(PhoneImage::kMaxFileBytes + 1);
  const fs::path big = session.dir() / "big.elf";
  std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  try {
    PhoneImage image(big, &calls::phoneCall);
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "big.elf: the file is larger than 16 MB, the most an image file may be");
  }
  // The same bytes but for the end load.
  file.resize(PhoneImage::kMaxFileBytes);
  std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  EXPECT_NO_THROW(PhoneImage(big, &calls::phoneCall));
}

}  // namespace
}  // namespace phone::testing
