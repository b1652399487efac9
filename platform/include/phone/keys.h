// Key codes: the byte at offset 32 of a key-press event (EV_KEY_PRESS). One table for the
// programs, the simulator and the tests.
#pragma once

#define KEY_UP 0x2C          // joystick up
#define KEY_DOWN 0x2D        // joystick down
#define KEY_LEFT 0x2E        // joystick left
#define KEY_RIGHT 0x2F       // joystick right
#define KEY_SOFT_LEFT 0x0E   // left soft key: the calculator's "Menu", the list editor's softline
#define KEY_SOFT_RIGHT 0x0F  // right soft key: acts as select
#define KEY_SELECT 0x3D      // joystick select
#define KEY_LIGHT 0x0A       // backlight switch (the calculator's)
#define KEY_END 0x11         // red end key (the list editor ends at once)
