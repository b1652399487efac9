// The calculator's About box: its texts, laid out for the toolkit's box (ui/dialogs.cpp).
#include <ui/look_types.h>

using namespace ui;

namespace {

constexpr Colour kWhite = {255, 255, 255};
constexpr Colour kYellow = {255, 255, 0};

constexpr TextLine kAboutLines[] = {
    {{0, 255, 0}, 1, 4, 2, "elf"},
    {{255, 170, 0}, 1, 4, 20, "kav"},
    {kWhite, 1, 40, 2, "Programm of the"},
    {kWhite, 1, 40, 13, "colour decoding of "},
    {kWhite, 1, 40, 24, "resistor, mobile"},
    {kYellow, 1, 40, 35, "Motorola"},
    {{255, 0, 0}, 1, 5, 46, "-==-==-==-==-==-==-==-"},
    {kWhite, 1, 2, 55, "Autor:"},
    {kYellow, 1, 44, 55, "phone-sim team"},
    {{170, 170, 170}, 1, 2, 65, "ver 0.12b (31/01/2009)"},
};
constexpr BoxLayout kAbout = {"About the programm...", 1, kAboutLines, 10, "Accept", 0, 113,
                              nullptr, 0};

}  // namespace

const BoxLayout& ui::aboutLayout() { return kAbout; }
