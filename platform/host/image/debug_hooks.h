// What a tool that watches a phone image's program from inside sees of it (the debugger stub,
// the profiler), and what it may do while the program stands still in one of its calls. The
// image adds the emulator hooks a watcher asks for only while that watcher is attached: a run
// that nobody watches keeps its speed.
//
// A watcher stops the program by not returning: while it is inside instruction() or fault(),
// the emulator waits with the registers and memory as they are, and the watcher reads and
// writes them through the image (PhoneImage::reg, setReg, peek, poke).
#pragma once

#include <cstdint>
#include <string>

namespace phone {

class ImageWatcher {
 public:
  // What the watcher wants to see besides calls and faults.
  struct Wants {
    bool instructions = false;  // instruction(), before each instruction of the program
    bool blocks = false;        // block(), at each run of straight-line code
    bool frames = false;        // a FrameRecord below each call into the program
  };

  virtual ~ImageWatcher() = default;
  virtual Wants wants() const = 0;

  // A call into the program begins at `routine`, its arguments in place (`depth` 1: from the
  // platform; deeper: from inside a platform call, which the program called).
  virtual void callBegins(uint32_t /*routine*/, unsigned /*depth*/) {}
  // That call has returned, or ended with a fault.
  virtual void callEnds(unsigned /*depth*/) {}
  // `count` instructions from `address` are about to run, one after the other.
  virtual void block(uint32_t /*address*/, uint32_t /*count*/) {}
  // The instruction at `address` is about to run.
  virtual void instruction(uint32_t /*address*/) {}
  // The program faulted at the instruction at `pc` (`what`: the image's one-line message). When
  // this returns, the call ends with the fault as it would unwatched.
  virtual void fault(const std::string& /*what*/, uint32_t /*pc*/) {}
  // The image is going away: the watcher must not touch it any more.
  virtual void imageGone() {}
};

// What a call into the program leaves below its stack while a watcher wants frames, so that a
// debugger unwinds from the call back into the program code that made the platform call it
// comes from: at the call's first stack pointer, big-endian words, the interrupted code's r4-r11,
// lr and pc (inside that platform call's stub). A call from the platform itself, with no
// program code below it, gives for pc PhoneImage::platformMarker().
struct FrameRecord {
  static constexpr unsigned kWords = 10;
  static constexpr uint32_t kSize = 4 * kWords;
};

// An allocated section of the image's file as the loader placed it, for a debugger's symbols.
struct PlacedSection {
  uint32_t index = 0;    // its index in the file's section header table
  uint32_t address = 0;  // where it is in the image's memory
};

}  // namespace phone
