// What the simulator says of a list file written on another system: LF line ends, UTF-8.
#include "list_notes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

namespace phone::sim {
namespace {

const std::string kLf = "L has LF line ends: the phone reads it as one record";
const std::string kMixed = "L has LF line ends without CR: the phone joins those lines to the record before them";
const std::string kUtf8 = "L looks like UTF-8: the phone reads Windows-1251";

TEST(ListNotes, SayWhatThePhoneMakesOfAFileFromAnotherSystem) {
  const struct {
    std::string bytes;
    std::vector<std::string> notes;
  } cases[] = {
      {"Mum\r\nDad", {}},
      {"", {}},
      {"Mum\nDad\n", {kLf}},
      {"Mum\r\nDad\nSon", {kMixed}},
      {"Mum\n", {}},  // one line with its end: one record all the same
      {"Mum\r\nDad\n", {}},
      {"\xEF\xBB\xBFMum", {kUtf8}},
      {"\xD0\x9C\xD0\xB0\xD0\xBC\xD0\xB0\n\xD0\x9F", {kLf, kUtf8}},  // "Мама", "П"
      {"\xCC\xE0\xEC\xE0\r\n\xCF\xE0\xEF\xE0", {}},  // Windows-1251
      {"\xC0\x80", {}},          // an overlong form is not UTF-8
      {"\xED\xA0\x80", {}},      // nor a surrogate
      {"\xF4\x90\x80\x80", {}},  // nor past U+10FFFF
      {"A \xE2\x82\xAC 5", {kUtf8}},  // the euro sign
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(listNotes(c.bytes, "L"), c.notes);
  }
  // Only the first kListScanBytes count: a character cut there is still UTF-8, and what lies
  // beyond is not looked at.
  std::string cut(kListScanBytes - 1, 'A');
  cut += "\xD0\x9C\n\n\n";
  EXPECT_EQ(listNotes(cut, "L"), std::vector<std::string>{kUtf8});
}

TEST(ListNotes, TheFileInAFolder) {
  phone::ScratchDir dir("list-notes");
  EXPECT_TRUE(listFileNotes(dir.path()).empty()) << "no file";
  std::filesystem::create_directory(dir.path() / kListFileName);
  EXPECT_TRUE(listFileNotes(dir.path()).empty()) << "a folder under the list's name";
  std::filesystem::remove(dir.path() / kListFileName);
  std::ofstream(dir.path() / kListFileName, std::ios::binary) << "Mum\nDad";
  EXPECT_EQ(listFileNotes(dir.path()),
            std::vector<std::string>{"BlackList.txt has LF line ends: the phone reads it as one record"});
}

}  // namespace
}  // namespace phone::sim
