/*
 * Helpers that build list file bytes and drive a Pemblo session. The constructor gives the session
 * the list bytes as the file kList. The methods turn test steps into key presses, editor actions
 * or direct writes to the program's variables. choose, editLine and addLine go through the menu by
 * keys; select writes pg and set directly.
 */
#include "pemblo_session.h"

#include <filesystem>
#include <stdexcept>

#include "editor.h"
#include "framework.h"

namespace pemblo_test {

std::string join(const std::vector<std::string>& records) {
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    // The separator goes only between records, so there is no trailing CR LF: {"A","B"} gives
    // "A\r\nB", and an empty vector gives "".
    if (i) out += "\r\n";
    out += records[i];
  }
  return out;
}

std::vector<std::string> numbered(int n, const std::string& prefix) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

std::u16string widen(const std::string& bytes) {
  std::u16string out;
  // Each byte becomes the code unit of the same value, with no code page conversion: 0xC0 gives
  // U+00C0.
  for (unsigned char b : bytes) out += static_cast<char16_t>(b);
  return out;
}

namespace {

phone::testing::SessionOptions sessionOptions(const Options& o) {
  phone::testing::SessionOptions s;
  s.image = "pemblo";
  s.language = o.language;
  // With no list, no file is written, so the program starts with its list file missing.
  if (o.list) s.files[kList] = *o.list;
  s.load = o.load;
  return s;
}

}  // namespace

Pemblo::Pemblo(Options options) : Session(sessionOptions(options)) {}

bool Pemblo::listExists() const { return std::filesystem::exists(dir() / kList); }

void Pemblo::select(uint32_t s) {
  if (s == 0) throw std::invalid_argument("records count from 1");
  // Twelve records per page: s = 13 gives pg 1, set 1; s = 12 gives pg 0, set 12.
  var<UINT8>("pg") = static_cast<UINT8>((s - 1) / 12);
  var<UINT8>("set") = static_cast<UINT8>((s - 1) % 12 + 1);
  repaint();  // the screen shows the selection, as after a key move
}

std::u16string Pemblo::bf() { return std::u16string(reinterpret_cast<char16_t*>(&var<WCHAR>("bf"))); }

void Pemblo::call(const char* routine) {
  // Without a phone image, the routine is called through its function symbol instead.
  if (auto* image = phoneImage()) {
    const phone::Address at = image->find(routine);
    if (!at) throw std::runtime_error(std::string("the phone image has no routine ") + routine);
    act([&] { image->call(at, {}); });
    return;
  }
  var<void()>(routine)();
}

void Pemblo::choose(uint16_t item) {
  press(KEY_SOFT_LEFT);
  int guard = 0;
  // Throws after ten downward moves when the highlight never reaches item, so the loop cannot spin
  // forever.
  while (setmenu() != item) {
    press(KEY_DOWN);
    if (++guard > 10) throw std::runtime_error("menu item out of reach");
  }
  press(KEY_SELECT);
}

uint8_t Pemblo::dismiss() {
  const uint8_t error = var<UINT8>("Error");
  // Select is pressed only when a box is open, so a zero code presses nothing.
  if (error) press(KEY_SELECT);
  return error;
}

bool Pemblo::editorOpen() { return session().editorOpen(); }

std::u16string Pemblo::editorText() { return session().editor().text; }

void Pemblo::type(const std::u16string& text) {
  act([&] {
    if (!session().type(text)) throw std::runtime_error("no editor open to type into");
  });
}

void Pemblo::ok() {
  act([&] {
    if (!session().confirm()) throw std::runtime_error("no editor open to confirm");
  });
}

void Pemblo::back() {
  act([&] {
    if (!session().leave()) throw std::runtime_error("no editor open to leave");
  });
}

void Pemblo::editLine(const std::optional<std::u16string>& text) {
  choose(kEditLine);
  if (text) type(*text);
  ok();
}

void Pemblo::addLine(const std::optional<std::u16string>& text) {
  choose(kAddLine);
  if (text) type(*text);
  ok();
}

}  // namespace pemblo_test
