// What the user sees: the list editor's screens against references in tests/golden.
#include <functional>

#include <gtest/gtest.h>

#include <ui/pemblo/errors.h>

#include "files.h"
#include "golden.h"
#include "memory.h"
#include "pemblo_session.h"

using namespace pemblo_test;
using phone::testing::expectGolden;

namespace {

// Twelve records of a Russian phone list in Windows-1251, and one more for the next page.
std::vector<std::string> russianList() {
  return {
      "\xC8\xE2\xE0\xED\xEE\xE2 \xC8\xE2\xE0\xED +79001234567",  // Иванов Иван
      "\xCF\xE5\xF2\xF0\xEE\xE2 +380501112233",                  // Петров
      "\xA8\xEB\xEA\xE0 \x96 \xAB\xF2\xE5\xF1\xF2\xBB",          // Ёлка – «тест»
      "\xD1\xE8\xE4\xEE\xF0\xEE\xE2\xE0 \xC0\xED\xED\xE0",       // Сидорова Анна
      "+80441234567 \xF0\xE0\xE1\xEE\xF2\xE0",                   // работа
      "",
      "\xDF\xEA\xEE\xE2\xEB\xE5\xE2 +79995550000",               // Яковлев
      "\xFD\xF2\xEE \xEE\xF7\xE5\xED\xFC \xE4\xEB\xE8\xED\xED\xE0\xFF \xE7\xE0\xEF\xE8\xF1\xFC "
      "\xE2 \xF1\xEF\xE8\xF1\xEA\xE5",                           // это очень длинная запись в списке
      "\xC1\xE0\xED\xEA",                                         // Банк
      "+380671234567",
      "\xD2\xE0\xEA\xF1\xE8",                                     // Такси
      "\xC4\xEE\xEC",                                             // Дом
      "\xD8\xEA\xEE\xEB\xE0",                                     // Школа
  };
}

std::vector<std::string> englishList() {
  return {"John Smith +15551234567", "Office +442071234567", "Spam caller", "Bank", "",
          "A record much longer than the screen is wide, cut at 32", "Taxi +380671234567",
          "Mum", "Dad", "School", "+80501234567 info", "Doctor", "Plumber"};
}

struct Screen {
  const char* name;
  std::string language;
  std::optional<std::string> list;
  std::vector<uint8_t> keys;
};

}  // namespace

TEST(Golden, Screens) {
  const auto en = join(englishList()), ru = join(russianList());
  const auto full = join(numbered(255, "+7495000"));  // as many records as the list takes
  const Screen screens[] = {
      {"pemblo_default_en", "en", std::nullopt, {}},
      {"pemblo_default_ru", "#ru", std::nullopt, {}},
      {"pemblo_page_en", "en", en, {KEY_DOWN, KEY_DOWN}},
      {"pemblo_page_ru", "#ru", ru, {KEY_DOWN, KEY_DOWN}},
      {"pemblo_last_page_en", "en", en, {KEY_UP}},
      {"pemblo_last_page_ru", "#ru", ru, {KEY_UP}},
      {"pemblo_menu_en", "en", en, {KEY_DOWN, KEY_SOFT_LEFT, KEY_DOWN, KEY_DOWN}},
      {"pemblo_menu_ru", "#ru", ru, {KEY_DOWN, KEY_SOFT_LEFT, KEY_DOWN, KEY_DOWN}},
      {"pemblo_exit_en", "en", en, {KEY_SOFT_LEFT, KEY_UP, KEY_SELECT, KEY_LEFT}},
      {"pemblo_exit_ru", "#ru", ru, {KEY_SOFT_LEFT, KEY_UP, KEY_SELECT}},
      {"pemblo_about_en", "en", en, {KEY_SOFT_LEFT, KEY_UP, KEY_UP, KEY_SELECT}},
      {"pemblo_about_ru", "#ru", ru, {KEY_SOFT_LEFT, KEY_UP, KEY_UP, KEY_SELECT}},
      {"pemblo_error_en", "en", std::nullopt, {KEY_SOFT_LEFT, KEY_DOWN, KEY_SELECT}},
      {"pemblo_error_ru", "#ru", "\xC8\xE2\xE0\xED", {KEY_SOFT_LEFT, KEY_DOWN, KEY_SELECT}},
      {"pemblo_full_en", "en", full, {KEY_SOFT_LEFT, KEY_DOWN, KEY_DOWN, KEY_SELECT}},
      {"pemblo_full_ru", "#ru", full, {KEY_SOFT_LEFT, KEY_DOWN, KEY_DOWN, KEY_SELECT}},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    Pemblo p(Options{.list = s.list, .language = s.language});
    for (auto k : s.keys) p.press(k);
    expectGolden(s.name, true);
  }
}

// Each change the list editor does not make says why in the error box and leaves the file as it
// was; a list with records past the 255th says on opening that they are out of reach.
TEST(Golden, RefusalBoxes) {
  const auto three = join({"R1", "R2", "R3"}), many = join(numbered(301, "+7495000"));
  // Add line with X typed, and a fault armed for the editor's OK.
  const auto addXFailing = [](std::function<phone::FailSwitch&(Pemblo&)> fault) {
    return [fault](Pemblo& p) {
      p.choose(kAddLine);
      p.type(u"X");
      fault(p).failAt(1);
    };
  };
  const auto ok = [](Pemblo& p) { p.ok(); };
  const struct {
    const char* name;
    std::string list;
    UINT8 error;
    std::function<void(Pemblo&)> prepare, act;  // the file must be the same after `act`
  } refusals[] = {
      {"pemblo_refused_changed", three, ERROR_CHANGED,
       [](Pemblo& p) {
         p.select(2);
         p.setList(join({"R1", "Q", "R3"}));  // another program changed it meanwhile
       },
       [](Pemblo& p) { p.choose(kDelete); }},
      {"pemblo_refused_not_read", three, ERROR_NOT_READ,
       addXFailing([](Pemblo& p) -> auto& { return p.platform().files().fault(phone::FileOp::Read); }),
       ok},
      {"pemblo_refused_too_large", three, ERROR_TOO_LARGE,  // no memory to hold it
       addXFailing([](Pemblo& p) -> auto& { return p.platform().memory().fault(); }), ok},
      {"pemblo_refused_not_written", three, ERROR_NOT_WRITTEN,
       addXFailing([](Pemblo& p) -> auto& { return p.platform().files().fault(phone::FileOp::Write); }),
       ok},
      {"pemblo_refused_too_many", many, ERROR_TOO_MANY,
       [](Pemblo& p) { p.press(KEY_SELECT); },  // the note on opening
       [](Pemblo& p) { p.editLine(u"X"); }},
      {"pemblo_refused_no_path", three, ERROR_NO_PATH,
       [](Pemblo& p) { p.var<WCHAR>("file_name") = 0; },  // as a path too long to use
       [](Pemblo& p) { p.choose(kDelete); }},
      {"pemblo_opened_past_255", many, ERROR_OUT_OF_REACH, [](Pemblo&) {}, [](Pemblo&) {}},
  };
  for (const auto& r : refusals) {
    for (const std::string language : {"en", "ru"}) {
      const std::string name = std::string(r.name) + "_" + language;
      SCOPED_TRACE(name);
      Pemblo p(Options{.list = r.list, .language = language == "ru" ? "#ru" : "en"});
      r.prepare(p);
      const std::string before = p.list();
      r.act(p);
      EXPECT_EQ(p.list(), before);
      EXPECT_EQ(p.var<UINT8>("Error"), r.error);
      EXPECT_FALSE(p.editorOpen());
      expectGolden(name, true);
    }
  }
}
