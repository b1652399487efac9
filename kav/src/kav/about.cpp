// The calculator's About box: its texts, laid out for the toolkit's box (ui/dialogs.cpp). Its
// names are its own: tests compile the toolkit's files and this one as one (unity build).
#include <ui/look_types.h>

using namespace ui;

namespace {

constexpr Colour kAboutWhite = {255, 255, 255};
constexpr Colour kAboutYellow = {255, 255, 0};

constexpr TextLine kAboutLines[] = {
    {{0, 255, 0}, 1, 4, 2, "elf"},
    {{255, 170, 0}, 1, 4, 20, "kav"},
    {kAboutWhite, 1, 40, 2, "Programm of the"},
    {kAboutWhite, 1, 40, 13, "colour decoding of "},
    {kAboutWhite, 1, 40, 24, "resistor, mobile"},
    {kAboutYellow, 1, 40, 35, "Motorola"},
    {{255, 0, 0}, 1, 5, 46, "-==-==-==-==-==-==-==-"},
    {kAboutWhite, 1, 2, 55, "Autor:"},
    {kAboutYellow, 1, 44, 55, "phone-sim team"},
    {{170, 170, 170}, 1, 2, 65, "ver 0.12b (31/01/2009)"},
};
constexpr BoxLayout kAbout = {"About the programm...", 1, kAboutLines, 10, "Accept", 0, 113,
                              nullptr, 0};

}  // namespace

const BoxLayout& ui::aboutLayout() { return kAbout; }
