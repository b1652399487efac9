/*
 * Stores a language code, refusing any of LANG_CODE_SIZE bytes or more.
 */
#include "language.h"

#include <stdexcept>

#include <phone/sys.h>

namespace phone {

void Language::set(std::string code) {
  if (code.size() >= LANG_CODE_SIZE)
    throw std::invalid_argument("language code '" + code + "' is longer than 7 bytes");
  code_ = std::move(code);
}

}  // namespace phone
