// The framework with only its collaborators, running a program image whose memory is 32-bit
// and big-endian, as the phone's is: the state table and handler lists are read in the image's
// layout, and the application record, the event and the editor's answer are written into the
// image's memory in its byte order. The program's routines are host functions at addresses of
// the image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include <phone/app.h>
#include <phone/keys.h>

#include "clock.h"
#include "editor.h"
#include "files.h"
#include "framework.h"
#include "image/slot.h"
#include "log.h"
#include "memory.h"

namespace phone::testing {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;

// 64 KiB of big-endian memory from 0x10000; routines are addresses with a host function.
class BigEndianImage final : public Image {
 public:
  static constexpr Address kBase = 0x10000;
  using Routine = std::function<uint32_t(Address, Address, uint32_t)>;

  BigEndianImage() : Image("fake.elf"), memory_(0x10000) {}

  Address entry() const override { return kLib; }
  Address find(std::string_view name) const override {
    return name == "APP_HandleEvent" ? kPlatformDispatch : 0;
  }
  bool bigEndian() const override { return true; }
  unsigned addressSize() const override { return 4; }

  Address allocate(uint32_t size) override {
    const Address at = kBase + next_;
    next_ += (size + 3) & ~3u;
    if (next_ > memory_.size()) throw std::runtime_error("fake image memory is full");
    return at;
  }
  void release(Address) override {}
  std::span<uint8_t> bytes(Address at, size_t size) override {
    if (at < kBase || at + size > kBase + memory_.size()) throw OutsideImageMemory("not image memory");
    return {memory_.data() + (at - kBase), size};
  }

  uint32_t callEntry(Address routine, Address path, uint32_t, uint32_t code) override {
    return call(routine, path, 0, code);
  }
  uint32_t callStart(Address routine, Address st, uint32_t regId) override {
    return call(routine, st, 0, regId);
  }
  uint32_t callHandler(Address routine, Address st, Address app) override {
    return call(routine, st, app, 0);
  }
  uint32_t callStateRoutine(Address routine, Address st, Address app, uint32_t kind) override {
    return call(routine, st, app, kind);
  }

  static constexpr Address kLib = 0x100, kPlatformDispatch = 0x200;
  std::map<Address, Routine> routines;

  void put32(Address at, uint32_t v) {
    auto b = bytes(at, 4);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (24 - 8 * i));
  }
  uint32_t get32(Address at) {
    auto b = bytes(at, 4);
    return uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  }

 private:
  uint32_t call(Address routine, Address a, Address b, uint32_t c) {
    auto it = routines.find(routine);
    if (it == routines.end()) throw std::runtime_error("no routine there");
    return it->second(a, b, c);
  }
  std::vector<uint8_t> memory_;
  size_t next_ = 0;
};

// The firmware's subsystems that the framework needs, and nothing else: it opens no phone
// image by its file, so it has no platform calls for one.
const PhoneCall* noPhoneCalls(std::string_view) { return nullptr; }

struct Firmware {
  ImageSlot slot;
  DebugLog log;
  Clock clock;
  Files files{log, hostReplaceCalls()};
  Memory memory{slot, log};
  Framework* fw = nullptr;
  Editor editor{[this](uint32_t code) { fw->sendEvent(code); }};
  Framework framework{slot, memory, files, editor, clock, log, noPhoneCalls};
  Firmware() {
    fw = &framework;
    log.setEcho(false);
  }
};

TEST(PhoneLayout, TheFrameworkRunsAProgramInBigEndianMemory) {
  Firmware f;
  auto image = std::make_unique<BigEndianImage>();
  BigEndianImage& im = *image;
  Framework& fw = f.framework;
  std::vector<std::string> calls;

  // Handler lists (code, routine: 8 bytes an entry) and the state table (state byte, enter,
  // exit, handlers: 16 bytes an entry), laid out as a phone image holds them.
  const Address onGrant = 0x300, onKey = 0x304, onData = 0x308, enterMain = 0x30C, start = 0x310;
  const Address anyList = im.allocate(16), mainList = im.allocate(32), table = im.allocate(32);
  im.put32(anyList, EV_GRANT_TOKEN);
  im.put32(anyList + 4, onGrant);
  im.put32(anyList + 8, uint32_t(EV_CODE_END));
  im.put32(mainList, EV_KEY_PRESS);
  im.put32(mainList + 4, onKey);
  im.put32(mainList + 8, EV_DATA);
  im.put32(mainList + 12, onData);
  im.put32(mainList + 16, uint32_t(EV_CODE_END));
  im.bytes(table, 32)[0] = STATE_ANY;
  im.put32(table + 12, anyList);
  im.bytes(table + 16, 1)[0] = 2;
  im.put32(table + 20, enterMain);
  im.put32(table + 28, mainList);

  Address app = 0;
  im.routines[BigEndianImage::kLib] = [&](Address path, Address, uint32_t code) {
    EXPECT_EQ(std::string(reinterpret_cast<char*>(im.bytes(path, 9).data()), 9), "/x/a.elf\0"s);
    const uint32_t codes[] = {code};
    EXPECT_EQ(fw.registerApp(codes, table, 2, start), 0u);
    return fw.requestStart(code);
  };
  im.routines[start] = [&](Address st, Address, uint32_t) {
    app = fw.initAppData(BigEndianImage::kPlatformDispatch, 80, 0x52470001);
    return fw.start(app, 2, table, 0, "fake");
  };
  im.routines[BigEndianImage::kPlatformDispatch] = [&](Address st, Address a, uint32_t) {
    EXPECT_TRUE(fw.isEventStack(st));
    return fw.dispatch(a);
  };
  im.routines[enterMain] = [&](Address, Address, uint32_t kind) {
    calls.push_back("enter " + std::to_string(kind));
    return 0u;
  };
  im.routines[onGrant] = [&](Address, Address a, uint32_t) {
    calls.push_back("grant");
    return fw.setTokenStatus(a, TOKEN_STATUS_HELD);
  };
  im.routines[onKey] = [&](Address, Address a, uint32_t) {
    // The event record: code at 0 and key at 32, big-endian.
    const Address ev = fw.currentEvent();
    const uint8_t key = im.bytes(ev + 32, 1)[0];
    calls.push_back("key " + std::to_string(key) + " code " + std::to_string(im.get32(ev)));
    fw.consume();
    if (key == KEY_SOFT_LEFT) {  // the program asks the editor for its text
      fw.addEvent(EV_REQUEST_DATA);
      fw.answer(u"\u0416z");
    }
    return 0u;
  };
  im.routines[onData] = [&](Address, Address, uint32_t) {
    // The editor's answer: a 32-bit big-endian address at 288, big-endian 16-bit text there.
    const Address text = im.get32(fw.currentEvent() + 288);
    auto b = im.bytes(text, 6);
    calls.push_back("data " + std::to_string(b[0] << 8 | b[1]) + " " +
                    std::to_string(b[2] << 8 | b[3]) + " " + std::to_string(b[4] << 8 | b[5]));
    return 0u;
  };

  fw.load(std::move(image), "/x/a.elf");
  ASSERT_EQ(fw.status(), ProgramStatus::Running);
  EXPECT_EQ(fw.appName(), "fake");
  // The record in the image's memory: UI context at 36 and token status at 72, big-endian.
  EXPECT_EQ(im.get32(app + 36), Framework::kUiContext);
  EXPECT_EQ(im.bytes(app + 72, 1)[0], TOKEN_STATUS_HELD);
  EXPECT_EQ(fw.record()->tokenStatus, TOKEN_STATUS_HELD);
  EXPECT_EQ(fw.state(1).enter, enterMain);
  EXPECT_EQ(fw.handler(fw.state(1).handlers, 1).handler, onData);

  fw.pressKey(KEY_SELECT);
  fw.pressKey(KEY_SOFT_LEFT);  // answered with a character beyond Latin-1
  EXPECT_THAT(calls, ElementsAre("enter 0", "grant", "key 61 code 8244", "key 14 code 8244",
                                 "data 1046 122 0"));
}

// A program of one state (2) laid out as above, with routines the test gives: the state's enter
// routine, a key handler and a handler of the program's own event kOwn.
struct OneStateProgram {
  static constexpr Address kEnter = 0x300, kOnKey = 0x304, kOnOwn = 0x308, kStart = 0x310;
  static constexpr uint32_t kOwn = 0x7001;

  Firmware f;
  std::unique_ptr<BigEndianImage> image = std::make_unique<BigEndianImage>();
  BigEndianImage& im = *image;
  Framework& fw = f.framework;
  Address app = 0;

  OneStateProgram() {
    const Address list = im.allocate(24), table = im.allocate(16);
    im.put32(list, EV_KEY_PRESS);
    im.put32(list + 4, kOnKey);
    im.put32(list + 8, kOwn);
    im.put32(list + 12, kOnOwn);
    im.put32(list + 16, uint32_t(EV_CODE_END));
    im.bytes(table, 1)[0] = 2;
    im.put32(table + 4, kEnter);
    im.put32(table + 12, list);
    im.routines[BigEndianImage::kLib] = [this, table](Address, Address, uint32_t code) {
      const uint32_t codes[] = {code};
      fw.registerApp(codes, table, 1, kStart);
      return fw.requestStart(code);
    };
    im.routines[kStart] = [this, table](Address, Address, uint32_t) {
      app = fw.initAppData(BigEndianImage::kPlatformDispatch, 80, 0x52470001);
      return fw.start(app, 2, table, 0, "fake");
    };
    im.routines[BigEndianImage::kPlatformDispatch] = [this](Address, Address a, uint32_t) {
      return fw.dispatch(a);
    };
    for (const Address routine : {kEnter, kOnKey, kOnOwn})
      im.routines[routine] = [](Address, Address, uint32_t) { return 0u; };
  }
  void load() { fw.load(std::move(image), "/x/a.elf"); }
  // The line of the fault `action` ends the program with, or "no fault".
  template <class F>
  std::string faultOf(F&& action) {
    try {
      action();
    } catch (const ProgramFault& e) {
      return e.what();
    }
    return "no fault";
  }
};

// A phone's event queue is small: what a program adds beyond it is refused as the call's
// failure, said once; the events it holds are delivered.
TEST(ProgramLimits, AddingToAFullEventQueueFails) {
  OneStateProgram p;
  int accepted = 0, refused = 0, delivered = 0;
  p.im.routines[p.kOnKey] = [&](Address, Address, uint32_t) {
    for (int i = 0; i < 40; ++i) (p.fw.addEvent(p.kOwn) == 0 ? accepted : refused)++;
    return 0u;
  };
  p.im.routines[p.kOnOwn] = [&](Address, Address, uint32_t) {
    ++delivered;
    return 0u;
  };
  p.load();
  p.fw.pressKey(KEY_SELECT);
  p.fw.pressKey(KEY_SELECT);
  EXPECT_EQ(accepted, 64);
  EXPECT_EQ(refused, 16);
  EXPECT_EQ(delivered, 64);
  EXPECT_TRUE(p.fw.running());
  EXPECT_THAT(p.f.log.lines(), ElementsAre("platform: the event queue is full (32 events): events the "
                                           "program adds now are refused"));
}

// A program runs at most kMaxTimers timers: one more is refused, said once; starting one again
// by its id replaces it. Starting, stopping and firing cost the same however many run.
TEST(ProgramLimits, TimersBeyondTheLimitAreRefused) {
  OneStateProgram p;
  int accepted = 0, refused = 0;
  p.im.routines[p.kOnKey] = [&](Address, Address app, uint32_t) {
    for (uint32_t id = 0; id < 100'000; ++id) (p.fw.startTimer(1 + id % 7, id, app) == 0 ? accepted : refused)++;
    EXPECT_EQ(p.fw.startTimer(3, 5, app), 0u) << "a running timer started again";
    return 0u;
  };
  p.load();
  p.fw.pressKey(KEY_SELECT);
  EXPECT_EQ(accepted, int(Framework::kMaxTimers));
  EXPECT_EQ(refused, 100'000 - int(Framework::kMaxTimers));
  EXPECT_EQ(p.fw.timers().size(), Framework::kMaxTimers);
  EXPECT_EQ(p.fw.timers().back(), 5u) << "started last";
  EXPECT_EQ(p.fw.nextTimerDue(), p.f.clock.now() + 1);
  p.fw.advance(1000);
  EXPECT_TRUE(p.fw.running());
  EXPECT_THAT(p.f.log.lines(), ElementsAre("platform: APP_UtilStartCyclicalTimer: no room for another "
                                           "timer (a program runs at most 64 at once)"));
}

// A program that keeps feeding itself events never lets the queue empty: it is stopped after
// as many in a row, and the run ends with one line.
TEST(ProgramLimits, AProgramThatKeepsAddingEventsToItselfIsStopped) {
  OneStateProgram p;
  int delivered = 0;
  p.im.routines[p.kOnOwn] = p.im.routines[p.kOnKey] = [&](Address, Address, uint32_t) {
    ++delivered;
    p.fw.addEvent(p.kOwn);
    p.fw.addEvent(p.kOwn);
    return 0u;
  };
  p.load();
  EXPECT_EQ(p.faultOf([&] { p.fw.pressKey(KEY_SELECT); }),
            "fake.elf: the program keeps adding events to itself: 1000 in a row with no key, tick "
            "or other input between them");
  EXPECT_EQ(delivered, 1000);
  EXPECT_EQ(p.fw.status(), ProgramStatus::Unloaded) << "the program is gone";
}

// An enter routine that changes to its own state runs again inside itself: the calls stop
// before they nest deeper than kMaxNestedCalls, with the routine named.
TEST(ProgramLimits, CallsIntoTheProgramNestNoDeeperThanTheLimit) {
  OneStateProgram p;
  int entered = 0;
  p.im.routines[p.kEnter] = [&](Address, Address app, uint32_t) {
    ++entered;
    return p.fw.changeState(2, app);
  };
  EXPECT_EQ(p.faultOf([&] { p.load(); }),
            "fake.elf: calls into the program nest more than 16 deep (at 0x300)");
  EXPECT_EQ(entered, kMaxNestedCalls - 1) << "start-up is the outermost call";
  EXPECT_EQ(p.fw.status(), ProgramStatus::Unloaded);
}

}  // namespace
}  // namespace phone::testing
