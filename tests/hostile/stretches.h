// Code to translate: 4096 stretches of seven additions and a return, 32768 words in all. A
// call at word n of a stretch adds 7 - n to its argument; each of the 32768 words is a place
// to start a block of code the emulator translates apart from the others (some 10 MB of
// translated code in all, more than the emulator's buffer for it holds).
#pragma once

#include <phone.h>

constexpr UINT32 kStretchWords = 32768;
// What calls at each word of the stretches add, in all.
constexpr UINT32 kStretchesSum = 4096 * (7 + 6 + 5 + 4 + 3 + 2 + 1);

// Calls the stretches at word `n` with `x`.
UINT32 callStretches(UINT32 n, UINT32 x);
