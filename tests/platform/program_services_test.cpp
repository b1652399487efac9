// Files, the character editor and memory through the fixture program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <phone.h>

#include "canvas.h"
#include "editor.h"
#include "files.h"
#include "fixture_session.h"
#include "memory.h"
#include "test_text.h"

namespace phone::testing {
namespace {

using ::testing::ElementsAre;

// kOld is 11 bytes and kNew 16, the counts the read lines below report.
const std::string kOld = "old content";
const std::string kNew = "new-content-here";

// Sorted, because directory_iterator gives entries in no set order.
std::vector<std::string> dirEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProgramFiles, AWriteReplacesTheFileOnClose) {
  Session s(SessionOptions{.files = {{"data.txt", kOld}}});
  s.framework().pressKey(kWrite);
  EXPECT_EQ(s.debugLines().back(), "write 0 0 0 close 0");
  EXPECT_EQ(s.file("data.txt"), kNew);
  // data.txt being the folder's only entry shows the write left no other file beside it.
  EXPECT_THAT(dirEntries(s.dir()), ElementsAre("data.txt"));
  s.framework().pressKey(kRead);
  // Reading back gives all 16 bytes, and readbuf holds kNew up to its terminating NUL.
  EXPECT_EQ(s.debugLines().back(), "read 16 result 0 done 16");
  EXPECT_STREQ(reinterpret_cast<const char*>(s.sym<UINT8[64]>("readbuf")), kNew.c_str());
}

TEST(ProgramFiles, AFaultAtAnyStepOfAWriteLeavesTheOldFileWhole) {
  // For each kind of step, a clean run first counts how often the write performs it, then one run
  // per occurrence fails exactly that one.
  for (FileOp op : {FileOp::Size, FileOp::Lock, FileOp::Open, FileOp::Attr, FileOp::Write,
                    FileOp::Close, FileOp::Rename}) {  // sessions do not sync
    // steps is declared outside the block so the counting session has ended before the faulting
    // runs begin.
    uint64_t steps;
    {
      Session s(SessionOptions{.files = {{"data.txt", kOld}}});
      s.framework().pressKey(kWrite);
      steps = s.platform().files().count(op);
    }
    ASSERT_GT(steps, 0u);
    for (uint64_t n = 1; n <= steps; ++n) {
      Session s(SessionOptions{.files = {{"data.txt", kOld}}});
      s.platform().files().fault(op).failAt(n);
      s.framework().pressKey(kWrite);
      SCOPED_TRACE("operation " + std::to_string(int(op)) + " number " + std::to_string(n));
      EXPECT_EQ(s.file("data.txt"), kOld);
      EXPECT_THAT(dirEntries(s.dir()), ElementsAre("data.txt"));  // no temporary file left
      // Every failing run must end its debug line with close 1, whichever step failed.
      EXPECT_THAT(s.debugLines().back(), ::testing::EndsWith("close 1"));
    }
  }
}

TEST(ProgramFiles, AWriteIntoAMissingFileCreatesItOnlyOnClose) {
  Session s;
  // Only the first close fails, so the first write leaves the folder empty and the second creates
  // the file.
  s.platform().files().fault(FileOp::Close).failAt(1);
  s.framework().pressKey(kWrite);
  EXPECT_TRUE(dirEntries(s.dir()).empty());
  s.framework().pressKey(kWrite);
  EXPECT_EQ(s.file("data.txt"), kNew);
}

TEST(ProgramFiles, ACrashInTheMiddleOfAWriteLeavesTheOldFileWhole) {
  Session s(SessionOptions{.files = {{"data.txt", kOld}}});
  s.framework().pressKey(kCrash);
  EXPECT_EQ(s.framework().status(), ProgramStatus::Unloaded);
  EXPECT_EQ(s.platform().files().openFiles(), 0u);
  EXPECT_EQ(s.file("data.txt"), kOld);
  EXPECT_THAT(dirEntries(s.dir()), ElementsAre("data.txt"));
}

TEST(ProgramFiles, AResetWhileWritingLeavesTheOldFileWhole) {
  Session s(SessionOptions{.files = {{"data.txt", kOld}}, .load = false});
  // Builds a NUL-terminated wide path by widening each byte of the narrow path.
  std::string path = (s.dir() / "data.txt").string();
  std::vector<WCHAR> wide(path.begin(), path.end());
  wide.push_back(0);
  FILE_HANDLE_T f = DL_FsOpenFile(wide.data(), FILE_WRITE_MODE, 0);
  ASSERT_NE(f, FILE_HANDLE_INVALID);
  UINT32 done = 0;
  EXPECT_EQ(DL_FsWriteFile("x", 1, 1, f, &done), 0u);
  // The reset comes while the file is still open for writing; the old contents must survive, with
  // no other file left.
  s.platform().reset();
  EXPECT_EQ(s.file("data.txt"), kOld);
  EXPECT_THAT(dirEntries(s.dir()), ElementsAre("data.txt"));
}

TEST(ProgramFiles, AFailedReadIsReported) {
  Session s(SessionOptions{.files = {{"data.txt", kOld}}});
  s.platform().files().fault(FileOp::Read).failAt(1);
  s.framework().pressKey(kRead);
  // The failed read reports result 1 and 0 bytes done, where a good read reports 11.
  EXPECT_EQ(s.debugLines().back(), "read 11 result 1 done 0");
}

TEST(ProgramEditor, ConfirmingDeliversTheTypedTextAndReturnsToTheMainState) {
  Session s;
  auto& editor = s.platform().editor();
  s.framework().pressKey(kEdit);
  ASSERT_TRUE(editor.isOpen());
  EXPECT_EQ(s.framework().record()->dialog, editor.handle());
  EXPECT_EQ(editor.title(), u"Fixture");
  EXPECT_EQ(editor.text(), u"hello");
  EXPECT_EQ(editor.maxChars(), 20u);
  EXPECT_EQ(editor.editType(), 1);

  // The text is eleven characters (Привет, a comma, a space, мир), hence "edit data 11".
  ASSERT_TRUE(editor.type(u"Привет, мир"));
  auto lines = linesOf(s, [&] { ASSERT_TRUE(editor.ok()); });
  EXPECT_THAT(lines, ElementsAre("edit ok", "edit data 11", "exit 3 kind 0", "enter 2 kind 0"));
  EXPECT_EQ(wide(s.sym<WCHAR[64]>("edited")), u"Привет, мир");
  EXPECT_FALSE(editor.isOpen());
  EXPECT_EQ(s.framework().currentState(), 2u);
  EXPECT_TRUE(s.platform().canvas().valid(s.framework().record()->dialog));
}

TEST(ProgramEditor, NeverHoldsMoreThanTheProgramsMaximum) {
  Session s;
  // edit_max is set before the editor opens. Typing 10 characters keeps 5, and with 3 even the
  // initial "hello" is cut to "hel".
  s.sym<UINT32>("edit_max") = 5;
  s.framework().pressKey(kEdit);
  auto& editor = s.platform().editor();
  EXPECT_EQ(editor.text(), u"hello");
  editor.type(u"0123456789");
  EXPECT_EQ(editor.text(), u"01234");
  editor.ok();
  EXPECT_EQ(s.debugLines().back(), "enter 2 kind 0");
  EXPECT_EQ(wide(s.sym<WCHAR[64]>("edited")), u"01234");

  // The initial text is cut as well.
  s.sym<UINT32>("edit_max") = 3;
  s.framework().pressKey(kEdit);
  EXPECT_EQ(editor.text(), u"hel");
}

TEST(ProgramEditor, BackLeavesWithoutText) {
  Session s;
  s.framework().pressKey(kEdit);
  auto& editor = s.platform().editor();
  editor.type(u"x");
  auto lines = linesOf(s, [&] { editor.back(); });
  EXPECT_THAT(lines, ElementsAre("edit back", "exit 3 kind 0", "enter 2 kind 0"));
  EXPECT_EQ(s.sym<WCHAR[64]>("edited")[0], 0);
  // After back nothing is open, so both ok and type return false.
  EXPECT_FALSE(editor.ok());  // nothing open any more
  EXPECT_FALSE(editor.type(u"y"));
}

TEST(ProgramEditor, AFailedOpenIsReportedToTheProgram) {
  Session s;
  s.platform().editor().openFault().failAt(1);
  s.framework().pressKey(kEdit);
  EXPECT_EQ(s.debugLines().back(), "no editor");
  EXPECT_FALSE(s.platform().editor().isOpen());
}

TEST(ProgramMemory, ABlockHeldAfterTheCallIsAViolationNamingIt) {
  Session s;
  s.framework().pressKey(kLeak);
  ASSERT_EQ(s.memoryViolations().size(), 1u);
  EXPECT_THAT(s.memoryViolations()[0], ::testing::HasSubstr("16 bytes"));
  EXPECT_THAT(s.memoryViolations()[0], ::testing::HasSubstr("event 0x2034"));
  // Another key press must not report the same held block a second time.
  s.framework().pressKey(0x40);
  EXPECT_EQ(s.memoryViolations().size(), 1u);  // reported once
  s.framework().destroy();
  EXPECT_EQ(s.platform().memory().liveBlocks(), 0u);  // freed with the image
  s.platform().memory().clearViolations();
}

TEST(ProgramMemory, BlocksOfSizeZeroAreDistinctAndGivenBack) {
  Session s;
  s.framework().pressKey(kZero);
  EXPECT_EQ(s.debugLines().back(), "zero blocks distinct");
  EXPECT_EQ(s.platform().memory().liveBlocks(), 0u);
}

TEST(ProgramMemory, AllocationCanBeMadeToFail) {
  Session s(SessionOptions{.files = {{"data.txt", kOld}}});
  // Only the first allocation fails: the first read reports no memory, and the second reads all 11
  // bytes.
  s.platform().memory().fault().failAt(1);
  s.framework().pressKey(kRead);
  EXPECT_EQ(s.debugLines().back(), "read: no memory");
  s.framework().pressKey(kRead);
  EXPECT_EQ(s.debugLines().back(), "read 11 result 0 done 11");
}

}  // namespace
}  // namespace phone::testing
