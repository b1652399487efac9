// The part of a hostile program that is an ordinary program: it registers, starts in state 1
// and hands the misbehaving part to the routines each program defines.
#pragma once

#include <phone.h>

extern "C" {

// Routines of the hostile program.
UINT32 Enter(EVENT_STACK_T* ev_st, APPLICATION_T* app, UINT32 kind);  // state 1's enter routine
UINT32 OnKey(EVENT_STACK_T* ev_st, APPLICATION_T* app);               // any key in state 1
UINT32 OnEvent(EVENT_STACK_T* ev_st, APPLICATION_T* app);             // kOwnEvent, a tick

}  // extern "C"

// An event code of the program's own.
constexpr UINT32 kOwnEvent = 0x7001;
