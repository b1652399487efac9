// The band model: six bands, the colours each band offers, their names, value codes and
// screen colours. Each band kind is three parallel tables indexed by the colour index: the
// name shown, the value code and the colour, the last a name from the palette, so that a
// colour name is painted the same in every band.
#include <kav/src/kav/kav.h>

namespace {

// The screen colours by name, 0xRRGGBB00.
enum Colour : UINT8 { BLACK, BROWN, RED, ORANGE, YELLOW, GREEN, BLUE, VIOLET, GREY, WHITE,
                      GOLD, SILVER, NO_BAND };

const UINT32 kPalette[] = {
    0x00000000,  // BLACK
    0x55110000,  // BROWN
    0x80000000,  // RED
    0x80400000,  // ORANGE
    0x80800000,  // YELLOW
    0x00800000,  // GREEN
    0x00008000,  // BLUE
    0x80004000,  // VIOLET
    0x20202000,  // GREY
    0xFFFFFF00,  // WHITE
    0xFFFF0000,  // GOLD
    0x90909000,  // SILVER
    BODY_COLOUR,  // NO_BAND: a missing band cannot be seen on the body
};
static_assert(sizeof kPalette / sizeof kPalette[0] == NO_BAND + 1, "one colour a name");

}  // namespace

extern "C" {

UINT16 sett[BAND_COUNT];
UINT16 settmax[BAND_COUNT] = {10, 9, 9, 11, 8, 7};

// Digit bands 0 to 2: value code = digit + 1, 0 = no digit (only band 0 reaches it).
const char* const col3[11] = {"black", "brown", "red",    "orange", "yellow", "green",
                              "blue",  "violet", "grey",  "white",  "[no]"};
const UINT16 ch3[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};

// Multiplier band 3: codes 1 to 10 are 10^0 to 10^9, 11 is 0.1, 12 is 0.01.
const char* const col2[12] = {"black", "brown",  "red",  "orange", "yellow", "green",
                              "blue",  "violet", "grey", "white",  "gold",   "sliver"};
const UINT16 ch2[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Tolerance band 4: hundredths of a percent, 0 = no band (20 %).
const char* const col4[9] = {"grey", "violet", "blue", "green", "brown",
                             "red",  "gold",   "sliver", "[no]"};
const UINT16 ch4[9] = {5, 10, 25, 50, 100, 200, 500, 1000, 0};

// Temperature-coefficient band 5: ppm/C, 0 = no band.
const char* const col5[8] = {"brown", "red", "yellow", "orange", "blue", "violet", "white",
                             "[no]"};
const UINT16 ch5[8] = {1, 5, 10, 15, 25, 50, 100, 0};

}  // extern "C"

namespace {

const Colour kColour3[11] = {BLACK, BROWN,  RED,  ORANGE, YELLOW, GREEN,
                             BLUE,  VIOLET, GREY, WHITE,  NO_BAND};
const Colour kColour2[12] = {BLACK, BROWN,  RED,  ORANGE, YELLOW, GREEN,
                             BLUE,  VIOLET, GREY, WHITE,  GOLD,   SILVER};
const Colour kColour4[9] = {GREY, VIOLET, BLUE, GREEN, BROWN, RED, GOLD, SILVER, NO_BAND};
const Colour kColour5[8] = {BROWN, RED, YELLOW, ORANGE, BLUE, VIOLET, WHITE, NO_BAND};

// The bands from the left: the tables of each band's kind and its number of choices.
struct Band {
  const char* const* names;
  const Colour* colours;
  UINT16 choices;
};

const Band kBands[BAND_COUNT] = {
    {col3, kColour3, 11},  // first significant digit
    {col3, kColour3, 11},  // second significant digit
    {col3, kColour3, 11},  // third significant digit
    {col2, kColour2, 12},  // multiplier
    {col4, kColour4, 9},   // tolerance
    {col5, kColour5, 8},   // temperature coefficient
};

}  // namespace

extern "C" {

UINT32 gColor(UINT16 index, UINT16 band) {
  if (band >= BAND_COUNT || index >= kBands[band].choices) return kPalette[NO_BAND];
  return kPalette[kBands[band].colours[index]];
}

const char* bandName(UINT16 band) { return kBands[band].names[sett[band]]; }

}  // extern "C"
