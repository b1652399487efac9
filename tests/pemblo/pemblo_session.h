// A list editor session: the image loaded afresh into a platform just switched on, with its list
// file in a temporary directory, and short ways to press keys, drive the character editor and
// read the program's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <phone/app.h>
#include <phone/keys.h>
#include <phone/types.h>

#include "test_session.h"

namespace pemblo_test {

inline constexpr const char* kList = "BlackList.txt";
inline constexpr const char* kDefault = "+80501234567 info";

enum Item : uint16_t { kEditLine = 0, kDelete = 1, kAddLine = 2, kAbout = 3, kExit = 4 };

// Records joined by CR LF, as the program writes them.
std::string join(const std::vector<std::string>& records);
// "R1", "R2", ... "Rn".
std::vector<std::string> numbered(int n, const std::string& prefix = "R");

struct Options {
  std::optional<std::string> list;  // the list file before start; none: missing
  std::string language = "en";
  bool load = true;
};

class Pemblo : public phone::testing::Session {
 public:
  explicit Pemblo(Options options = {});
  explicit Pemblo(const std::string& list) : Pemblo(Options{.list = list}) {}

  std::string list() const { return file(kList); }
  void setList(const std::string& bytes) { writeFile(kList, bytes); }
  bool listExists() const;

  template <class T>
  T& var(const char* name) {
    return sym<T>(name);
  }
  uint8_t len() { return var<UINT8>("len"); }
  uint8_t pg() { return var<UINT8>("pg"); }
  uint8_t set() { return var<UINT8>("set"); }
  uint32_t selected() { return pg() * 12u + set(); }
  // Puts the selection on record s (counted from 1) as the key moves would.
  void select(uint32_t s);
  std::string buf() { return &var<char>("buf"); }
  std::u16string bf();
  uint16_t setmenu() { return var<UINT16>("setmenu"); }
  uint32_t state() { return framework().currentState(); }
  bool running() { return framework().running(); }

  // Calls a routine of the image that takes no arguments.
  void call(const char* routine);

  // Opens the menu, moves its highlight to `item` and chooses it.
  void choose(uint16_t item);
  // What the error box says (its code, ui/pemblo/errors.h), closed with select as the user
  // would; 0 when none is open.
  uint8_t dismiss();
  // The character editor: open it through the menu item, type (when given) and confirm.
  void editLine(const std::optional<std::u16string>& text);
  void addLine(const std::optional<std::u16string>& text);
  bool editorOpen();
  std::u16string editorText();
  void type(const std::u16string& text);
  void ok();
  void back();
  void repaint() { send(EV_REPAINT); }
};

// The bytes of a text as 16-bit units of the same value (how the program widens its text).
std::u16string widen(const std::string& bytes);

}  // namespace pemblo_test
