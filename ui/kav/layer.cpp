// The canvas look's own part of the toolkit: its soft-key line with the clock, and the exit
// question. The drawing itself is shared (window.cpp, menu.cpp, dialogs.cpp); the About box's
// texts are the program's (ui::aboutLayout).
#include <phone/sys.h>

#include <ui/dialogs.h>
#include <ui/kav/look.h>
#include <ui/menu.h>

using namespace ui;

namespace {

constexpr Colour kWhite = {255, 255, 255};

constexpr TextLine kExitLines[] = {
    {kWhite, 1, 4, 2, "Program will be"},
    {kWhite, 1, 4, 12, "closed, Are you"},
    {kWhite, 1, 4, 22, "sure?"},
};
constexpr ExitTexts kExit = {"Quit...", kExitLines, 3, "Yes", "No"};

const WCHAR kColon[] = {':', 0};
const WCHAR kZero[] = {'0', 0};

// Appends a clock field: two digits for minutes and seconds, the hour as it is.
void appendField(WCHAR* text, UINT8 value, int twoDigits) {
  if (twoDigits && value < 10) u_strcat(text, kZero);
  u_ltou(value, text + u_strlen(text));
}

}  // namespace

namespace ui {
const ExitTexts& exitTexts() { return kExit; }
}  // namespace ui

extern "C" UINT32 downsoftline(const char* label, const char* menu, UINT8 open, UINT16 sel) {
  // The clock is read once, before anything is drawn: H:MM:SS.
  CLK_TIME_T now;
  now.hour = now.minute = now.second = now.reserved = 0;
  DL_ClkGetTime(&now);
  WCHAR wide[16];
  wide[0] = 0;
  appendField(wide, now.hour, 0);
  u_strcat(wide, kColon);
  appendField(wide, now.minute, 1);
  u_strcat(wide, kColon);
  appendField(wide, now.second, 1);
  char clock[16];
  u_utoa(wide, clock);

  drawStrip(open, len(label));
  // Centred, then moved 59 pixels right.
  writestring(0xFFFF0000, clock, (UINT16)((176 - (int)len(clock)) / 2 + 59), 210);
  drawLeftLabel(label, open);
  if (open) drawMenu(menu, sel);
  return 0;
}
