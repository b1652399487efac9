/*
 * Draws the simulator window's own pictures and handles its window keys. Panel keeps the program's
 * ended state and fault, a timed note, a legend picture cached until that state changes, and a
 * keypad picture cached for the key last drawn as pressed. shown dims the phone's screen when the
 * backlight is off or the program has ended, and after an end draws a box saying why and what R
 * and Q do. legendRows builds the legend from phoneKeys, grouping keys that share a legend,
 * followed by the window commands. The settings file is read and written as lines of a word
 * followed by its values.
 */
#include "panel.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <span>

#include "editor_view.h"
#include "painter.h"
#include "script.h"

namespace phone::sim {

namespace {

constexpr int W = Picture::kWidth, H = Picture::kHeight;
constexpr Rgb kLegendPaper{0x20, 0x24, 0x2C}, kKeyInk{0xFF, 0xD0, 0x60},
    kTextInk{0xE0, 0xE4, 0xEC}, kNotePaper{0x20, 0x40, 0x90}, kNoteInk{0xFF, 0xFF, 0xFF};

// Widens each byte to one char16_t, which is right only for ASCII text.
std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

bool isArrow(std::string_view key) {
  return key == "Up" || key == "Down" || key == "Left" || key == "Right";
}

// A legend row's keyboard keys: their names with " " between them, the four arrow keys as one
// word.
std::string keyLabel(const std::vector<std::string_view>& keys) {
  // A row whose keys are all arrows is labelled "Arrows" instead of listing Up, Down, Left and
  // Right.
  if (std::all_of(keys.begin(), keys.end(), isArrow)) return "Arrows";
  std::string label;
  for (std::string_view key : keys)
    if (label.find(key) == std::string::npos)
      label += (label.empty() ? "" : " ") + std::string(key);
  return label;
}

}  // namespace

std::vector<LegendRow> legendRows(bool ended) {
  std::vector<LegendRow> rows;
  const auto keys = phoneKeys();
  // Consecutive keys with the same legend text form one row, so the grouping depends on phoneKeys
  // listing such keys next to each other.
  for (size_t first = 0, end = 0; first < keys.size(); first = end) {
    std::vector<std::string_view> names;
    for (end = first; end < keys.size() && std::string_view(keys[end].legend) == keys[first].legend;
         ++end)
      names.push_back(keys[end].keys[0].name);
    // A key with two keyboard keys (Enter and keypad Enter) names the first: the row is short.
    rows.push_back({keyLabel(names), keys[first].legend});
  }
  // Commands marked whenEnded appear only in the legend drawn after the program has ended.
  for (const KeyRow& command : windowCommands())
    if (ended || !command.whenEnded)
      rows.push_back({keyLabel({command.keys[0].name}), command.legend});
  return rows;
}

std::optional<uint8_t> Panel::press(const KeyRow& key) const {
  // Phone keys do nothing once the program has ended.
  if (key.kind != KeyRow::Kind::Phone || ended_) return std::nullopt;
  return key.code;
}

WindowAction Panel::command(const KeyRow& key) {
  // A whenEnded command does nothing while the program runs; Legend toggles here and is still
  // returned to the caller.
  if (key.kind != KeyRow::Kind::Window || (key.whenEnded && !ended_)) return WindowAction::None;
  if (key.command == WindowAction::Legend) toggleLegend();
  return key.command;
}

void Panel::setEnded(bool ended, std::string fault, bool started) {
  // The cached legend depends on the ended state, so it is rebuilt when that state changes.
  if (ended != ended_) legend_.reset();  // restart and quit come and go
  ended_ = ended;
  // The fault is kept only while the program is ended.
  fault_ = ended ? std::move(fault) : std::string();
  started_ = started;
}

namespace {

// `text` in lines of at most `columns` characters, broken at spaces where it can be; at most
// `most` lines, the last ending in "..." when the text goes on.
std::vector<std::string> wrapped(std::string_view text, size_t columns, size_t most) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < most) {
    // Breaks at the last space at or before index `columns`: "ab cd" with 3 columns cuts at 2,
    // giving "ab", and the leading space of " cd" is then skipped.
    size_t cut = text.size() <= columns ? text.size() : text.rfind(' ', columns);
    // With no space to break at, or with a space first, the text is cut hard at `columns`.
    if (cut == std::string_view::npos || cut == 0) cut = std::min(columns, text.size());
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  // Text is left over only after `most` lines, so the last line is cut to columns - 3 characters
  // to make room for "...".
  if (!text.empty()) {
    std::string& last = lines.back();
    last = last.substr(0, std::min(last.size(), columns - 3)) + "...";
  }
  return lines;
}

}  // namespace

void Panel::note(std::string text, uint64_t nowMs) {
  note_ = std::move(text);
  noteUntil_ = nowMs + kNoteMs;
}

std::string Panel::currentNote(uint64_t nowMs) const {
  // An expired note is not cleared; it just reads as empty.
  return nowMs < noteUntil_ ? note_ : std::string();
}

std::optional<uint64_t> Panel::noteExpiry() const {
  // The expiry is returned even after it has passed; a note never set gives nullopt.
  if (note_.empty()) return std::nullopt;
  return noteUntil_;
}

const Picture& Panel::shown(const Picture& frame, bool backlightOn) {
  // A lit screen of a running program is returned unchanged, without a copy.
  if (backlightOn && !ended_) return frame;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Rgb c = frame.pixel(x, y);
      // Each channel at a quarter: 0xFF becomes 0x3F.
      dimmed_.set(x, y, Rgb{uint8_t(c.r / 4), uint8_t(c.g / 4), uint8_t(c.b / 4)});
    }
  }
  return dimmed_;
}

const Picture& Panel::shown(const Picture& frame, bool backlightOn, const Unifont& font) {
  const Picture& picture = shown(frame, backlightOn);
  // An ended program always takes the dimmed branch above, so the box is drawn over dimmed_.
  if (!ended_) return picture;
  // The program has ended: the window stays, saying why when it faulted and what the keys do
  // now. (The fault's line also went to standard error whole.)
  Painter p(dimmed_, font);
  // kColumns fits the wrap to the box, taking 8 pixels for each character.
  constexpr int kLine = Unifont::kHeight + 2, kLeft = 8, kColumns = (W - 2 * kLeft) / 8;
  std::vector<std::string> lines;
  if (fault_.empty()) {
    lines.push_back("The program ended.");
  } else {
    lines.push_back(started_ ? "The program faulted:" : "It never started:");
    for (std::string& line : wrapped(fault_, kColumns, 6)) lines.push_back(std::move(line));
  }
  lines.push_back("R: start it again");
  lines.push_back("Q: quit");
  // The box is centred vertically, with 4 pixels of padding above and below the lines.
  const int height = int(lines.size()) * kLine + 8, top = (H - height) / 2;
  p.fill(kLeft - 6, top, W - kLeft + 5, top + height, kNotePaper);
  for (size_t i = 0; i < lines.size(); ++i)
    p.text(drawnCharacters(ascii(lines[i]), font), kLeft, top + 4 + int(i) * kLine, W - kLeft + 4,
           kNoteInk);
  return dimmed_;
}

const Picture& Panel::legend(const Unifont& font) {
  // Built once and kept until setEnded changes the ended state.
  if (legend_) return *legend_;
  legend_.emplace();
  legend_->fill(kLegendPaper);
  Painter p(*legend_, font);
  const auto rows = legendRows(ended_);
  constexpr int kKeyColumn = 4, kTextColumn = 60;
  // Rows are kHeight + 2 pixels high unless that many rows would not fit, in which case they share
  // the height evenly.
  const int line = std::min(Unifont::kHeight + 2, (H - 4) / int(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int y = 2 + int(i) * line;
    // Key names stop 4 pixels before the description column so the two never overlap.
    p.text(drawnCharacters(utf16(rows[i].keys), font), kKeyColumn, y, kTextColumn - 4, kKeyInk);
    p.text(drawnCharacters(ascii(rows[i].what), font), kTextColumn, y, W, kTextInk);
  }
  return *legend_;
}

namespace {

// The keypad as the page lays it out: three columns of buttons, by script word.
constexpr const char* kKeypadWords[4][3] = {
    {"MENU", "LIGHT", "SOFT2"},
    {nullptr, "UP", nullptr},
    {"LEFT", "SELECT", "RIGHT"},
    {nullptr, "DOWN", "END"},
};
constexpr int kButtonW = 48, kButtonH = 24, kGapX = 8, kGapY = 6, kPadLeft = 8, kPadTop = 8;
constexpr Rgb kButtonPaper{0x44, 0x44, 0x44}, kButtonPressed{0x66, 0x88, 0xAA},
    kEndPaper{0x88, 0x33, 0x33}, kButtonEdge{0x55, 0x55, 0x55};

}  // namespace

const KeyRow* Panel::keypadKeyAt(int x, int y) {
  const int column = (x - kPadLeft) / (kButtonW + kGapX), row = (y - kPadTop) / (kButtonH + kGapY);
  // Integer division rounds toward zero, so a point just left of or above the pad would give
  // column or row 0; the explicit bounds test refuses it.
  if (x < kPadLeft || y < kPadTop || column > 2 || row > 3) return nullptr;
  const int inX = (x - kPadLeft) % (kButtonW + kGapX), inY = (y - kPadTop) % (kButtonH + kGapY);
  const char* word = kKeypadWords[row][column];
  // A remainder past the button's size falls in the gap between buttons, and an empty cell has no
  // word.
  if (!word || inX >= kButtonW || inY >= kButtonH) return nullptr;
  return phoneKeyOfWord(word);
}

const Picture& Panel::keypad(const Unifont& font, uint8_t pressed) {
  // The picture is redrawn only when the pressed key differs from the last one drawn.
  if (keypadDrawn_ == pressed) return keypad_;
  keypadDrawn_ = pressed;
  keypad_.fill(kLegendPaper);
  Painter p(keypad_, font);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column) {
      const char* word = kKeypadWords[row][column];
      if (!word) continue;
      const KeyRow* key = phoneKeyOfWord(word);
      // For example, column 2 starts at 8 + 2 * (48 + 8) = 120.
      const int x = kPadLeft + column * (kButtonW + kGapX), y = kPadTop + row * (kButtonH + kGapY);
      // The pressed colour wins over END's red.
      const Rgb paper = key->code == pressed ? kButtonPressed
                        : std::string_view(word) == "END" ? kEndPaper
                                                          : kButtonPaper;
      p.fill(x, y, x + kButtonW - 1, y + kButtonH - 1, paper);
      p.frame(x, y, x + kButtonW - 1, y + kButtonH - 1, kButtonEdge);
      const auto label = drawnCharacters(utf16(key->keypad), font);
      int width = 0;
      for (const DrawnCharacter& ch : label) width += ch.width;
      // The label is centred in its button and clipped at the button's right edge.
      p.text(label, x + (kButtonW - width) / 2, y + (kButtonH - Unifont::kHeight) / 2,
             x + kButtonW, kTextInk);
    }
  return keypad_;
}

WindowSettings readWindowSettings(const std::filesystem::path& settings) {
  WindowSettings choices;
  // A missing file reads no lines, so every setting keeps its default.
  std::ifstream in(settings);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, word;
    int a = 0, b = 0;
    // Blank lines and unknown words are skipped, and a later line overrides an earlier one.
    if (!(words >> key)) continue;
    // Any word except "off" turns the legend on.
    if (key == "legend" && words >> word) choices.legend = word != "off";
    // A zoom below 1 is ignored.
    if (key == "zoom" && words >> a && a >= 1) choices.zoom = a;
    if (key == "position" && words >> a >> b) choices.position = {a, b};
  }
  return choices;
}

void writeWindowSettings(const std::filesystem::path& settings, const WindowSettings& choices) {
  std::error_code ignored;
  // Errors here and in the writes below are ignored, so settings that cannot be saved are lost
  // without a message.
  std::filesystem::create_directories(settings.parent_path(), ignored);
  std::ofstream out(settings);
  out << "legend " << (choices.legend ? "on" : "off") << "\n";
  // Zoom and position are written only when set, so reading the file back leaves them unset.
  if (choices.zoom) out << "zoom " << *choices.zoom << "\n";
  if (choices.position) out << "position " << choices.position->first << " " << choices.position->second << "\n";
}

}  // namespace phone::sim
