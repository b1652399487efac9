// The one program linked into this module (the web build links each program on its own: both
// define the same routines), as an image the framework loads.
#pragma once

#include <memory>

#include "image/image.h"

namespace phone::web {

// "kav" or "pemblo".
const char* programName();
// A fresh image of the linked program, named as its file would be.
std::unique_ptr<Image> linkedProgram();

}  // namespace phone::web
