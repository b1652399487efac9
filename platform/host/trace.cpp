/*
 * Formats platform calls for the trace. shown() renders each argument by its form, and
 * TraceCall::text joins the arguments as "Name(a, b)". Trace::add writes that line after a
 * timestamp while a stream is set, and keeps the call while enabled; lines() filters the kept
 * calls by name. Bytes and 16-bit texts are cut to kShown.
 */
#include "trace.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace phone {

namespace {

// Bytes and 16-bit texts show this much; the rest is "...".
constexpr size_t kShown = 32;

// Each 16-bit unit is encoded on its own in 1 to 3 bytes, so a surrogate pair becomes two 3-byte
// sequences. Example: 0xE9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

TraceArg TraceArg::bytes(const void* data, size_t size) {
  if (!data) return null();
  const auto* p = static_cast<const char*>(data);
  // value keeps the full size, so shown() can add "..." when more bytes existed than the 32 kept.
  TraceArg arg(int64_t(size), Form::Bytes, std::string(p, std::min(size, kShown)));
  return arg;
}

TraceArg TraceArg::text16(const uint16_t* units) {
  if (!units) return null();
  std::string out;
  size_t n = 0;
  for (; units[n] && n < kShown; ++n) appendUtf8(out, units[n]);
  // This reads units[n] again: it is nonzero only when the loop stopped at 32 units with text
  // left.
  if (units[n]) out += "...";
  return text(out);
}

std::string TraceArg::shown() const {
  switch (form) {
    case Form::Number: return std::to_string(value);
    case Form::Null: return "NULL";
    case Form::Mark: return text_;
    case Form::Hex: {
      char out[24];
      std::snprintf(out, sizeof out, "0x%llX", static_cast<unsigned long long>(value));
      return out;
    }
    case Form::Text:
    case Form::Bytes: {
      // A text keeps its UTF-8; data escapes every byte that is not printable ASCII.
      const int top = form == Form::Text ? 0x100 : 0x7F;
      std::string out = "\"";
      for (const char c : text_) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
          out += '\\';
          out += c;
        } else if (u < 0x20 || u == 0x7F || u >= top) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
          out += escaped;
        } else {
          out += c;
        }
      }
      out += '"';
      // Example: a 40-byte buffer shows 32 bytes in quotes, then "..." after the closing quote.
      if (form == Form::Bytes && size_t(value) > text_.size()) out += "...";
      return out;
    }
  }
  return {};
}

std::string TraceCall::text() const {
  std::string out = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i].shown();
  }
  return out + ")";
}

void Trace::add(TraceCall call) {
  if (out_) {
    // The platform time first, so that a reader sees when each call came.
    const uint64_t ms = now_ ? now_() : 0;
    char time[32];
    // Example: 12345 ms is written as "12.345 ".
    std::snprintf(time, sizeof time, "%llu.%03llu ", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    *out_ << time << call.text() << '\n';
  }
  // A call can go to both the stream and memory. It is moved only here, after text() has been used
  // for the stream.
  if (enabled_) calls_.push_back(std::move(call));
}

std::vector<std::string> Trace::lines(std::initializer_list<std::string_view> names) const {
  std::vector<std::string> out;
  for (const auto& call : calls_) {
    // An empty list matches every call.
    if (names.size() == 0 || std::find(names.begin(), names.end(), call.name) != names.end())
      out.push_back(call.text());
  }
  return out;
}

}  // namespace phone
