// A test session: one run of the simulator's session with an image of the build loaded as the
// phone would, its program file in a fresh directory, every platform call traced. At the end
// the program must hold no memory block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "clock.h"
#include "display.h"
#include "framework.h"
#include "harness.h"
#include "session.h"
#include "image/phone_image.h"
#include "phone_symbols.h"
#include "platform.h"
#include "program_symbols.h"

namespace phone::testing {

// The kind of image the tests load: host images (".so"), or the phone images (".elf") on the
// emulated CPU when the environment sets PHONE_IMAGE_KIND=phone (the "phone-image." tests).
bool phoneKind();
// The image file of `name` in PHONE_IMAGE_DIR for that kind. The fixture image is a host image
// only.
std::filesystem::path imageFile(const std::string& name);

struct SessionOptions {
  std::string image = "fixture";  // an image of PHONE_IMAGE_DIR, without its extension
  std::string language = "en";    // "en" or "#ru"
  TimeOfDay clock{};              // time of day at start
  // Files written into the directory before the image is loaded: name -> bytes.
  std::map<std::string, std::string> files;
  bool load = true;  // false: call load() yourself (after preparing the platform)
  bool echo = true;  // debug lines to standard error as well
};

class Session {
 public:
  explicit Session(SessionOptions options = {});
  explicit Session(const std::string& image) : Session(SessionOptions{.image = image}) {}
  // Ends the run, fails the test when the program still holds a memory block, and removes the
  // directory.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Loads the image with its program file in dir().
  void load();

  // The session as the test drives it, and the platform as the test looks inside it: a phone
  // image's variables the test changed go into the image first.
  sim::Session& session() { return synced(session_); }
  Platform& platform() { return synced(session_.platform()); }
  Framework& framework() { return synced(session_.platform().framework()); }
  Display& display() { return platform().display(); }

  void press(uint8_t key) { act([&] { session_.press(key); }); }
  void press(std::initializer_list<uint8_t> keys) {
    act([&] {
      for (uint8_t key : keys) session_.press(key);
    });
  }
  void send(uint32_t event) { act([&] { session_.send(event); }); }
  // Runs an action on the program; a phone image's variables are read again after it.
  template <class F>
  void act(F&& action) {
    flush();
    action();
    symbols_.refresh(session_.image());
  }

  const std::filesystem::path& dir() const { return dir_.path(); }

  // A file of the directory: its bytes ("" when missing), and writing it.
  std::string file(const std::string& name) const;
  void writeFile(const std::string& name, const std::string& bytes) const;

  // A variable or routine of the loaded program by name: sym<UINT8>("x"),
  // sym<UINT16[6]>("sett"), sym<UINT32(EVENT_STACK_T*, APPLICATION_T*)>("paint").
  template <class T>
  T& sym(const char* name) {
    if (auto* image = phoneImage()) return symbols_.get<T>(*image, name);
    return symbol<T>(session_.platform().framework(), name);
  }
  // The loaded phone image, or null (none loaded, or a host image).
  PhoneImage* phoneImage();

  // Debug lines written so far (PFprintf and platform diagnostics), and those from index
  // `from` on.
  const std::vector<std::string>& debugLines();
  std::vector<std::string> debugSince(size_t from);
  // Memory violations recorded so far.
  const std::vector<std::string>& memoryViolations();

 private:
  void flush() { symbols_.flush(session_.image()); }
  template <class T>
  T& synced(T& what) {
    flush();
    return what;
  }

  SessionOptions options_;
  ScratchDir dir_;    // outlives the session: the platform lets go of its files first
  sim::Session session_;
  PhoneSymbols symbols_;
};

}  // namespace phone::testing
