// Compiled once per module, with PHONE_PROGRAM naming the program linked beside it.
#include "program.h"

#include <phone/app.h>

#include "image/linked_image.h"

extern "C" UINT32 Lib(const char* programPath, UINT32 reserved, UINT32 eventCode);

namespace phone::web {

const char* programName() { return PHONE_PROGRAM; }

std::unique_ptr<Image> linkedProgram() {
  // The framework asks an image by name only for the platform's dispatcher.
  return std::make_unique<LinkedImage>(
      std::string(PHONE_PROGRAM) + ".elf", addressOf(&Lib), [](std::string_view name) {
        return name == "APP_HandleEvent" ? addressOf(&APP_HandleEvent) : Address{0};
      });
}

}  // namespace phone::web
