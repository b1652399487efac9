// A program of the build loaded afresh for a benchmark, its debug lines kept off standard error.
#pragma once

#include <filesystem>
#include <string>

#include "session.h"
#include "platform.h"
#include "program_symbols.h"

namespace phone::bench {

class Program {
 public:
  // `image`: an image of the build without ".so"; its program file goes into `dir`.
  explicit Program(const std::string& image,
                   const std::filesystem::path& dir = std::filesystem::temp_directory_path())
      : session_(phone::platform(), {.phone = {.echo = false}}) {
    session_.load(std::filesystem::path(PHONE_IMAGE_DIR) / (image + ".so"), dir);
  }

  sim::Session& session() { return session_; }
  Platform& platform() { return session_.platform(); }
  template <class T>
  T& sym(const char* name) {
    return testing::symbol<T>(session_.platform().framework(), name);
  }

 private:
  sim::Session session_;
};

}  // namespace phone::bench
