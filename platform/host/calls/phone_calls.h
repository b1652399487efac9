// The bridge from a phone image's platform calls to the C entry points of this folder.
#pragma once

#include <string_view>

#include "../image/phone_call.h"

namespace phone::calls {

// The platform call `name` as a phone image makes it, or null when the platform has none.
const PhoneCall* phoneCall(std::string_view name);

}  // namespace phone::calls
