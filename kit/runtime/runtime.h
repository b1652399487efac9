// The phone's helper routines: the routines the compiler calls for ordinary C++ that the
// phone's platform does not have, written from the ARM run-time ABI (RTABI). Each file is one
// member of the kit's helper library, so an image links only the members it calls.
#pragma once

typedef unsigned int kit_u32;
typedef int kit_i32;
typedef unsigned long long kit_u64;
typedef long long kit_i64;
typedef __SIZE_TYPE__ kit_size;

// Loops that copy or fill must stay loops: recognised as copies they would become calls to
// themselves.
#define KIT_PLAIN_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))
