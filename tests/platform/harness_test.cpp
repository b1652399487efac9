// The harness on its own: what a run sets up, how it ends, and the directories it works in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture_session.h"
#include "harness.h"
#include "language.h"
#include "log.h"
#include "memory.h"
#include "trace.h"

namespace phone::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kFixture = fs::path(PHONE_IMAGE_DIR) / "fixture.so";

// The debug echo survives a reset of the platform: a run that turned it off must not silence
// the next one.
TEST(Harness, EachRunSetsTheEchoAfreshAndKeepsItsOwn) {
  ScratchDir dir;
  for (bool echo : {false, true, false}) {
    Harness harness(phone::platform(), {.echo = echo});
    ::testing::internal::CaptureStderr();
    harness.load(kFixture, dir.path());
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed.find("register") != std::string::npos, echo) << echoed;
    EXPECT_THAT(harness.platform().log().lines(), ::testing::Contains("register"));
  }
}

// On standard error the program's lines carry its name; quiet keeps them off it, while the
// platform's own notes stay. What is kept for the tests is the same either way.
TEST(DebugLog, TheProgramsLinesAreMarkedAndQuietKeepsOnlyThePlatformsNotes) {
  struct Case {
    bool quiet;
    const char* echoed;
  };
  for (const Case& c : {Case{false, "kav: one\nkav: two, three\nplatform: refused\n"},
                        Case{true, "platform: refused\n"}}) {
    DebugLog log;
    log.setProgram("kav");
    log.setQuiet(c.quiet);
    ::testing::internal::CaptureStderr();
    log.print("one\ntwo");
    log.print(", three\n");
    log.platform("refused");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.echoed);
    EXPECT_THAT(log.lines(), ::testing::ElementsAre("one", "two", ", three", "platform: refused"));
  }
}

TEST(Harness, EndClosesTheProgramAndReportsTheBlocksItHeld) {
  ScratchDir dir;
  Harness harness(phone::platform(), {.echo = false});
  harness.load(kFixture, dir.path());
  harness.press(kLeak);
  const std::vector<std::string>& held = harness.end();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_THAT(held[0], HasSubstr("16 bytes"));
  EXPECT_EQ(harness.platform().log().lines().back(), "destroy");  // its exit routine ran
  EXPECT_FALSE(harness.running());
  // A program that is no longer running is not closed twice.
  const size_t lines = harness.platform().log().lines().size();
  harness.end();
  EXPECT_EQ(harness.platform().log().lines().size(), lines);
}

TEST(Harness, NothingOfARunOutlivesIt) {
  Platform& platform = phone::platform();
  {
    ScratchDir dir;
    Harness harness(platform, {.language = "#ru", .trace = true});
    harness.load(kFixture, dir.path());
    harness.press(kLeak);  // a block still held, a program still running
  }
  EXPECT_EQ(platform.framework().status(), ProgramStatus::Unloaded);
  EXPECT_EQ(platform.language().code(), "en");
  EXPECT_FALSE(platform.trace().enabled());
  EXPECT_TRUE(platform.memory().violations().empty());
  EXPECT_EQ(platform.memory().liveBlocks(), 0u);
}

TEST(Harness, TheProgramFileIsNamedAfterTheImageAtAnAbsolutePath) {
  EXPECT_EQ(Harness::programPath("build/images/kav.so", "data"),
            fs::current_path() / "data" / "kav.elf");
  EXPECT_EQ(Harness::programPath("pemblo.so", "/var/phone"), fs::path("/var/phone/pemblo.elf"));
}

TEST(ScratchDir, EachIsFreshAndGoesWithEverythingInIt) {
  fs::path first, second;
  {
    ScratchDir a("harness-test"), b("harness-test");
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_TRUE(fs::is_empty(first));
    fs::create_directories(first / "sub");
    std::ofstream(first / "sub" / "file.txt") << "x";
    fs::remove_all(second);  // a run may remove its directory itself
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

}  // namespace
}  // namespace phone::testing
