// The list editor's code on this machine: the editor text's conversion to Windows-1251, the
// list's byte mapping, the font bits and the 5-6-5 colours, the surface calls of its
// primitives, the list file's path. (Whole sessions on this byte order are the phone image's
// tests, on the emulated CPU.)
#include <pemblo/src/test/pemblo.h>

#include "check.h"

namespace {

using check::Digest;
using check::calls_of;
using check::report;


void text_tables() {
  Digest units;
  for (UINT32 u = 0; u <= 0xFFFF; ++u) {
    const WCHAR src[3] = {(WCHAR)u, 'A', 0};
    char dst[4] = {'#', '#', '#', '#'};
    UCS2toCP1251(src, dst);
    units.byte((UINT8)dst[0]);
    const bool rest_right = u == 0 ? dst[1] == '#' : dst[1] == 'A' && dst[2] == 0 && dst[3] == '#';
    if (!rest_right) check::fail("UCS2toCP1251: the text around a unit changed");
  }
  report("UCS2toCP1251", units);

  Digest bytes;
  for (UINT32 b = 0; b < 256; ++b) bytes.byte(new_win((UINT8)b));
  report("new_win", bytes);

  Digest font;
  font.bytes(font_bits, sizeof font_bits);
  report("font_bits", font);
}

void surface() {
  calls_of("surface primitives", [] {
    AHG_Init();
    const UINT16 v[] = {0, 1, 175, 219, 255, 32767, 65535};
    for (UINT16 x : v)
      for (UINT16 y : v) {
        DrawLine(x, y, y, x);
        DrawRect(x, y, y, 3);
        FillRect(y, x, x, 5);
      }
    myDrawRect(1, 30, 168, 15);
    myDrawRect(65530, 65530, 9, 9);
    AHG_Flush();
  });

  calls_of("5-6-5 colours", [] {
    for (UINT32 i = 0; i < 256; ++i) {
      const UINT8 v = (UINT8)i;
      SetColorRGB(v, 0, 0);
      SetColorRGB(0, v, 0);
      SetColorRGB(0, 0, v);
      SetColorRGB(v, (UINT8)(255 - v), (UINT8)(v ^ 0x5A));
      TextColorRGB(v, (UINT8)(v * 3), (UINT8)(255 - v));
    }
  });

  calls_of("bitmap text", [] {
    for (UINT32 c = 0; c < 256; ++c) WriteChar((UINT16)(5 * c), (UINT16)(300 - c), (UINT8)c);
    static char longest[301];  // cut to its first 255 bytes
    for (UINT32 i = 0; i < 300; ++i) longest[i] = (char)(0x20 + (i & 0x7F) + (i & 0x40));
    WriteString(0, 11, longest);
    WriteString(250, 250, "BlackList.txt");
    WriteString(1, 1, "");
  });
}

void paths() {
  static char deep[300];  // a directory too long for the 254 units of file_name
  for (UINT32 i = 0; i < 299; ++i) deep[i] = i == 0 || i == 280 ? '/' : 'd';
  const char* const all_paths[] = {"/a/pemblo.elf", "/", "pemblo.elf", "", "/c/Elf/x/pemblo.elf",
                                   deep};
  Digest names;
  for (const char* p : all_paths) {
    make_path(p);
    for (UINT32 i = 0; i < FILE_NAME_UNITS && file_name[i] != 0; ++i) names.word(file_name[i]);
    names.word(0xFFFF);
  }
  report("make_path", names);
}

}  // namespace

extern "C" void run_checks() {
  text_tables();
  surface();
  paths();
  if (fake::blocks_held() != 0) check::fail("memory blocks still held at the end");
}
