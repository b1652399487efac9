// Wiring: each subsystem gets its collaborators here.
#include "platform.h"

#include "ahi.h"
#include "canvas.h"
#include "clock.h"
#include "display.h"
#include "editor.h"
#include "files.h"
#include "framework.h"
#include "image/slot.h"
#include "language.h"
#include "log.h"
#include "memory.h"
#include "resources.h"
#include "trace.h"
#include "calls/calls.h"
#include "calls/phone_calls.h"

namespace phone {

namespace calls {
// Made as the library loads (it has no other static initialization to wait for), so that every
// call reaches the instance with one load and no test.
Platform* instancePointer = &Platform::instance();
}

Platform& Platform::instance() {
  static Platform platform;
  calls::instancePointer = &platform;
  return platform;
}

Platform::Platform()
    : trace_(std::make_unique<Trace>()),
      log_(std::make_unique<DebugLog>()),
      clock_(std::make_unique<Clock>()),
      language_(std::make_unique<Language>()),
      resources_(std::make_unique<Resources>()),
      display_(std::make_unique<Display>()),
      canvas_(std::make_unique<Canvas>(*display_)),
      ahi_(std::make_unique<Ahi>(*display_)),
      files_(std::make_unique<Files>(*log_, hostReplaceCalls())),
      slot_(std::make_unique<ImageSlot>()),
      memory_(std::make_unique<Memory>(*slot_)),
      // The user's answer in the character editor goes to the program as an event.
      editor_(std::make_unique<Editor>([this](uint32_t code) { framework_->sendEvent(code); })),
      // A phone image's platform calls reach the C entry points through the bridge.
      framework_(std::make_unique<Framework>(*slot_, *memory_, *files_, *editor_, *clock_, *log_,
                                             &calls::phoneCall)) {
}

// The image goes first, while everything it may still hold is alive.
Platform::~Platform() { framework_->reset(); }

void Platform::reset() {
  framework_->reset();  // unloads the image: its open files are abandoned, its blocks freed
  display_->reset();
  canvas_->reset();
  ahi_->reset();
  files_->reset();
  memory_->reset();
  clock_->reset();
  language_->reset();
  resources_->reset();
  editor_->reset();
  log_->clear();
  trace_->clear();
  trace_->enable(false);
}

}  // namespace phone
