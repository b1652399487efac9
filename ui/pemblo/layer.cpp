// The list editor's own part of the toolkit: its soft-key line with the header strip, the
// position and the right label, the error box, and its dialog texts in Russian and English
// (Windows-1251, converted while compiling). The drawing itself is shared (window.cpp,
// menu.cpp, dialogs.cpp).
#include <phone/sys.h>

#include <ui/cp1251.h>
#include <ui/dialogs.h>
#include <ui/menu.h>
#include <ui/pemblo/look.h>

using namespace ui;

namespace {

constexpr Colour kWhite = {250, 250, 250};
constexpr Colour kYellow = {250, 250, 0};
constexpr Colour kGrey = {170, 170, 170};
constexpr Colour kOlive = {170, 170, 34};

// Texts of this project's own: who made it, whom it thanks, where it lives.
constexpr auto kAuthorRu = CP1251("команда phone-sim");
constexpr auto kThanksRu = CP1251("всем, кто проверял");
constexpr auto kWebRu = CP1251("(нет веб-страницы)");
constexpr const char* kAuthorEn = "phone-sim team";
constexpr const char* kThanksEn = "everyone who tested it";
constexpr const char* kWebEn = "(no web page)";

constexpr auto kRule = "-==-==-==-==-==-==-==-==-==-==-";

// Exit confirmation.
constexpr auto kExitTitleRu = CP1251("Выход...");
constexpr auto kExitLine1Ru = CP1251("Приложение будет зак-");
constexpr auto kExitLine2Ru = CP1251("рыто. Вы уверены?");
constexpr auto kYesRu = CP1251("Да");
constexpr auto kNoRu = CP1251("Нет");

constexpr TextLine kExitLinesRu[] = {
    {kWhite, 1, 2, 5, kExitLine1Ru},
    {kWhite, 0, 2, 17, kExitLine2Ru},
};
constexpr TextLine kExitLinesEn[] = {
    {kWhite, 1, 2, 5, "Program will be closed"},
    {kWhite, 0, 2, 17, "Are you sure?.."},
};
constexpr ExitTexts kExit[2] = {
    {"Exit...", kExitLinesEn, 2, "Yes", "No"},
    {kExitTitleRu, kExitLinesRu, 2, kYesRu, kNoRu},
};

// About box.
constexpr auto kAboutTitleRu = CP1251("Программа вер. 0.53b 31/07/09");
constexpr auto kAboutLine1Ru = CP1251("Предназначена для редак-");
constexpr auto kAboutLine2Ru = CP1251("тирования");
constexpr auto kAboutLine3Ru = CP1251("на мобильном");
constexpr auto kAuthorLabelRu = CP1251("Автор:");
constexpr auto kThanksLabelRu = CP1251("Спасибо:");
constexpr auto kAcceptRu = CP1251("Принять");

constexpr TextLine kAboutBeforeRu[] = {
    {{0, 250, 0}, 1, 4, 2, "elf"},
    {{250, 170, 0}, 1, 4, 20, "pemblo"},
    {kWhite, 1, 36, 2, kAboutLine1Ru},
    {kWhite, 0, 36, 13, kAboutLine2Ru},
    {kWhite, 0, 36, 24, kAboutLine3Ru},
    {kGrey, 1, 86, 13, "BlackList.txt"},
    {kYellow, 1, 100, 24, "Motorola"},
    {kWhite, 1, -1, 45, kAuthorLabelRu},
    {kWhite, 1, -1, 56, kThanksLabelRu},
};
constexpr TextLine kAboutBeforeEn[] = {
    {{0, 250, 0}, 1, 4, 2, "elf"},
    {{250, 170, 0}, 1, 4, 20, "pemblo"},
    {kWhite, 1, 36, 2, "Intended for change"},
    {kWhite, 0, 36, 13, "file"},
    {kWhite, 0, 36, 24, "on mobiles"},
    {kGrey, 1, 61, 13, "BlackList.txt"},
    {kYellow, 1, 90, 24, "Motorola"},
    {kWhite, 1, -1, 45, "Autor:"},
    {kWhite, 1, -1, 56, "Thank's:"},
};
constexpr TextLine kAboutAfterRu[] = {
    {{250, 0, 0}, 1, 2, 35, kRule},
    {kYellow, 1, 43, 45, kAuthorRu},
    {{0, 128, 0}, 1, 43, 56, kThanksRu},
    {kGrey, 1, 43, 68, kWebRu},
};
constexpr TextLine kAboutAfterEn[] = {
    {{250, 0, 0}, 1, 2, 35, kRule},
    {kYellow, 1, 43, 45, kAuthorEn},
    {{0, 128, 0}, 1, 43, 56, kThanksEn},
    {kGrey, 1, 43, 68, kWebEn},
};
constexpr BoxLayout kAbout[2] = {
    {"Programm ver. 0.53b 30/07/09", 1, kAboutBeforeEn, 9, "Accepted", 2, 111, kAboutAfterEn, 4},
    {kAboutTitleRu, 1, kAboutBeforeRu, 9, kAcceptRu, 2, 111, kAboutAfterRu, 4},
};

// The error box: four lines, three white and a yellow one, each box in Russian and English.
// Every line holds at most 29 characters, the most the body shows whole.
struct ErrorBody {
  TextLine lines[4];
};
constexpr ErrorBody body(const char* l1, const char* l2, const char* l3, const char* l4) {
  return {{{kWhite, 1, 2, 12, l1}, {kWhite, 0, 2, 24, l2}, {kWhite, 0, 2, 36, l3},
           {kYellow, 1, 2, 60, l4}}};
}

constexpr auto kErrorTitleRu = CP1251("Данная операция не возможна!");
constexpr auto kNoticeTitleRu = CP1251("Внимание!");
constexpr auto kNothingWrittenRu = CP1251("Ничего не записано.");

// Deleting the only record.
constexpr auto kError1Ru = CP1251("Вы пытаетесь удалить запись!");
constexpr auto kError2Ru = CP1251("Но в базе всего одна актив-");
constexpr auto kError3Ru = CP1251("ная запись.");
constexpr auto kError4Ru = CP1251("Вы можите ее только заменить.");
// Adding a record to a full list.
constexpr auto kFull1Ru = CP1251("Список заполнен!");
constexpr auto kFull2Ru = CP1251("В нем 255 записей, больше");
constexpr auto kFull3Ru = CP1251("не поместится.");
constexpr auto kFull4Ru = CP1251("Удалите одну, чтобы добавить.");
// The file changed since it was shown.
constexpr auto kChanged1Ru = CP1251("Файл BlackList.txt изменился");
constexpr auto kChanged2Ru = CP1251("после того, как был показан.");
constexpr auto kChanged4Ru = CP1251("Проверьте список и повторите.");
// The file could not be read whole.
constexpr auto kNotRead1Ru = CP1251("Файл BlackList.txt не удалось");
constexpr auto kNotRead2Ru = CP1251("прочитать целиком.");
constexpr auto kNotRead4Ru = CP1251("Проверьте файл и повторите.");
// The file does not fit in memory.
constexpr auto kLarge1Ru = CP1251("Файл BlackList.txt слишком");
constexpr auto kLarge2Ru = CP1251("велик для памяти телефона.");
constexpr auto kLarge4Ru = CP1251("Уменьшите файл.");
// The new content could not be written.
constexpr auto kNotWritten2Ru = CP1251("записать: нет места или");
constexpr auto kNotWritten3Ru = CP1251("папка только для чтения.");
constexpr auto kNotWritten4Ru = CP1251("Файл остался прежним.");
// More than 255 records.
constexpr auto kTooMany1Ru = CP1251("В списке больше 255 записей:");
constexpr auto kTooMany2Ru = CP1251("телефону доступны только");
constexpr auto kTooMany3Ru = CP1251("первые 255.");
constexpr auto kTooMany4Ru = CP1251("Удалите лишние, чтобы менять.");
// No usable path.
constexpr auto kNoPath1Ru = CP1251("Путь к программе слишком");
constexpr auto kNoPath2Ru = CP1251("длинный: файлу BlackList.txt");
constexpr auto kNoPath3Ru = CP1251("негде быть.");
constexpr auto kNoPath4Ru = CP1251("Перенесите программу выше.");
// On opening: records past the 255th.
constexpr auto kBeyond1Ru = CP1251("В BlackList.txt больше 255");
constexpr auto kBeyond2Ru = CP1251("записей: записи после 255-й");
constexpr auto kBeyond3Ru = CP1251("сохранены, но не видны.");
constexpr auto kBeyond4Ru = CP1251("Удалите часть, чтобы увидеть.");

// By ERROR_* code from 1: [code - 1][0] English, [code - 1][1] Russian.
constexpr ErrorBody kErrorBodies[ERROR_KINDS - 1][2] = {
    {body("You try to delete a record!", "But this base only is one", "active record.",
          "You can only replase it."),
     body(kError1Ru, kError2Ru, kError3Ru, kError4Ru)},
    {body("The list is full!", "It holds 255 records, the", "most it can.",
          "Delete one to add another."),
     body(kFull1Ru, kFull2Ru, kFull3Ru, kFull4Ru)},
    {body("BlackList.txt was changed", "after it was shown.", "Nothing was written.",
          "Check the list and retry."),
     body(kChanged1Ru, kChanged2Ru, kNothingWrittenRu, kChanged4Ru)},
    {body("BlackList.txt could not be", "read whole.", "Nothing was written.",
          "Check the file and retry."),
     body(kNotRead1Ru, kNotRead2Ru, kNothingWrittenRu, kNotRead4Ru)},
    {body("BlackList.txt is too large", "for the phone's memory.", "Nothing was written.",
          "Make the file smaller."),
     body(kLarge1Ru, kLarge2Ru, kNothingWrittenRu, kLarge4Ru)},
    {body("BlackList.txt could not be", "written: no room, or the", "folder is read-only.",
          "The file is as it was."),
     body(kNotRead1Ru, kNotWritten2Ru, kNotWritten3Ru, kNotWritten4Ru)},
    {body("The list has more than 255", "records: the phone reaches", "only the first 255.",
          "Delete some to add or edit."),
     body(kTooMany1Ru, kTooMany2Ru, kTooMany3Ru, kTooMany4Ru)},
    {body("The program's path is too", "long: BlackList.txt has no", "place beside it.",
          "Move the program higher up."),
     body(kNoPath1Ru, kNoPath2Ru, kNoPath3Ru, kNoPath4Ru)},
    {body("BlackList.txt has more than", "255 records: those past the", "255th are kept, not shown.",
          "Delete some to reach them."),
     body(kBeyond1Ru, kBeyond2Ru, kBeyond3Ru, kBeyond4Ru)},
};

// The box for a code: a refused change says so in its title; the note on opening does not.
BoxLayout errorLayout(UINT8 code) {
  if (code == 0 || code >= ERROR_KINDS) code = ERROR_ONLY_RECORD;
  const UINT8 ru = russian();
  const char* title = ru ? kErrorTitleRu.text() : "This operation not possible!";
  if (code == ERROR_OUT_OF_REACH) title = ru ? kNoticeTitleRu.text() : "Attention!";
  return {title, 0, kErrorBodies[code - 1][ru].lines, 4, ru ? kAcceptRu.text() : "Accepted", 2, 111,
          nullptr, 0};
}

const WCHAR kSlash[] = {'/', 0};
const WCHAR kDash[] = {' ', '-', ' ', 0};
const WCHAR kPercent[] = {'%', 0};

// "S/len - P%": the selected record number, the record count and the position in percent.
void positionText(char* out) {
  const UINT32 s = selected_record();
  // The record count is at least 1 while a list is shown; a count of 0 shows 0% instead of
  // dividing by zero.
  const UINT32 percent = len != 0 ? __rt_udiv(len, 100 * s) : 0;
  WCHAR wide[32];  // room for the widest values of the 8-bit inputs
  WCHAR number[11];
  u_ltou(s, wide);
  u_strcat(wide, kSlash);
  u_ltou(len, number);
  u_strcat(wide, number);
  u_strcat(wide, kDash);
  u_ltou(percent, number);
  u_strcat(wide, number);
  u_strcat(wide, kPercent);
  u_utoa(wide, out);
}

}  // namespace

namespace ui {
const ExitTexts& exitTexts() { return kExit[russian()]; }
const BoxLayout& aboutLayout() { return kAbout[russian()]; }
}  // namespace ui

extern "C" void downsoftline(const char* left, const char* right, const char* menu, UINT8 open,
                             UINT16 sel) {
  drawStrip(open, textWidth(left));

  // Header strip: a dark top row and the file name.
  lineColour(Colour{0, 0, 100});
  line(0, 0, 176, 0);
  textAt(kOlive, 50, 1, "BlackList.txt");

  char position[32];
  positionText(position);
  textAt(kGrey, 40, 209, position);

  // The right label is lit while the menu or a dialog is up; its cells end 10 pixels before
  // the right edge.
  const int overlay = OnMenu || ExitMenu || About || Error;
  textAt(overlay ? kOlive : Colour{34, 34, 34}, 176 - (textWidth(right) + 10), 209, right);

  drawLeftLabel(left, open);
  if (open) drawMenu(menu, sel);
}

extern "C" void writeError(INT16 mx, INT16 my) { drawBox(mx, my, errorLayout(Error)); }
