// Every platform call as a phone image makes it: one row of the table at the end for each,
// naming the C entry point of the same name and the kind of each of its arguments. A kind reads
// its argument from the call's words and the image's memory (big-endian, 32-bit addresses),
// hands it to the C entry in host form and writes back what the call changed. The C entry
// points keep the behaviour and the trace: nothing here decides anything.
//
// The order is the same for every call: the kinds that copy from the image read in argument
// order, then bytes used in place are checked as they are handed to the call, and after it
// the copies are written back. Memory the image does not have is refused (OutsideImageMemory,
// which the image turns into a fault) at the first field that runs out, as reading field by
// field would: a list is checked whole and walked field by field only when it does not fit.
//
// What a call writes into the image is checked as the CPU would check the program's own
// stores: before the call where the kind knows where it will write (words, bytes in place),
// else as it is written back (16-bit text); memory the image does not have is refused as
// above, its code with CodeWrite (a fault naming the call).
//
// Addresses that the platform only keeps or compares (the event context, the application
// record, routines, the loader's image start) go to the C entry as host pointers whose value is
// the image address; they are never dereferenced on the host side.
#include "phone_calls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <phone.h>

#include "../image/native.h"
#include "../image/phone_image.h"

namespace phone::calls {

namespace {

// ---- the image's memory ----

uint16_t load16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t load32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void store16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void store32(uint8_t* p, uint32_t v) {
  for (int b = 0; b < 4; ++b) p[b] = uint8_t(v >> (24 - 8 * b));
}

// `count` 32-bit words at `at`, in place. Refused at the first word not in the image's memory.
uint8_t* wordsAt(PhoneImage& image, uint32_t at, uint64_t count) {
  const std::span<uint8_t> rest = image.bytesFrom(at);
  const uint64_t inside = rest.size() / 4;
  if (count > inside) image.bytes(at + 4 * inside, 4);  // throws: the first word outside
  return rest.data();
}

// Whether a call reads or writes the image's memory it is handed.
enum class Access { Read, Write };

// A record whose fields (of these sizes, in order) are not all in the image's memory: refused
// at the first that is not.
[[noreturn]] void refuseFields(PhoneImage& image, uint32_t at,
                               std::initializer_list<uint32_t> sizes) {
  for (const uint32_t size : sizes) {
    image.bytes(at, size);
    at += size;
  }
  throw std::logic_error("a record refused whole was in the image's memory");
}

// The image's bytes at `at` for a call that reads or writes them in place; null for 0. (The
// kinds charge what a call works through to the image's instruction budget as they read it.)
uint8_t* inPlace(PhoneImage& image, uint32_t at, uint64_t size, Access access = Access::Read) {
  if (!at) return nullptr;
  if (size > UINT32_MAX) {
    char where[16];
    std::snprintf(where, sizeof where, "0x%08X", at);
    throw OutsideImageMemory(std::to_string(size) + " bytes at " + where);
  }
  return (access == Access::Write ? image.writable(at, size_t(size))
                                  : image.bytes(at, size_t(size)))
      .data();
}

// An image address as the host pointer the C entry keeps: null for 0.
template <class P>
P handleOf(uint32_t at) {
  static_assert(std::is_pointer_v<P>, "a handle is handed as a pointer");
  return at ? reinterpret_cast<P>(uintptr_t(at)) : nullptr;
}

// Room for what a call copies out of the image: here for up to N elements (the common calls),
// on the heap beyond.
template <class T, size_t N>
class Copied {
 public:
  Copied() = default;
  Copied(const Copied&) = delete;
  Copied& operator=(const Copied&) = delete;

  T* allocate(size_t n) {
    if (n <= N) return local_;
    heap_.reset(new T[n]);
    return heap_.get();
  }

 private:
  T local_[N];
  std::unique_ptr<T[]> heap_;
};

// 16-bit text copied between the image's byte order and the host's: the units up to the 0 unit
// (or `max`) with room for `room` more, or a blank buffer; written back up to and with its 0
// unit. Null for address 0.
class Text16 {
 public:
  struct Blank {
    size_t units;
  };

  Text16(PhoneImage& image, uint32_t at, size_t room = 0, size_t max = SIZE_MAX)
      : image_(image), at_(at) {
    if (!at) return;
    const std::span<uint8_t> rest = image.bytesFrom(at);
    const size_t within = std::min(max, rest.size() / 2);
    size_t n = 0;
    while (n < within && load16(rest.data() + 2 * n)) ++n;
    if (n == within && n < max) image.bytes(at + 2 * n, 2);  // throws: no 0 unit inside
    image.charge(n);
    size_ = n + room + 1;
    units_ = copy_.allocate(size_);
    for (size_t i = 0; i < n; ++i) units_[i] = load16(rest.data() + 2 * i);
    std::fill(units_ + n, units_ + size_, WCHAR(0));
    length_ = n;
  }
  Text16(PhoneImage& image, uint32_t at, Blank blank) : image_(image), at_(at) {
    if (!at) return;
    size_ = blank.units;
    units_ = copy_.allocate(size_);
    std::fill(units_, units_ + size_, WCHAR(0));
  }

  WCHAR* get() { return at_ ? units_ : nullptr; }
  size_t length() const { return length_; }  // of the text read
  // Writes the host text back into the image; the text's address.
  uint32_t writeBack() {
    if (!at_) return at_;
    size_t n = 0;
    while (n < size_ && units_[n]) ++n;
    uint8_t* out = image_.writable(at_, 2 * (n + 1)).data();
    image_.charge(n);
    for (size_t i = 0; i < n; ++i) store16(out + 2 * i, units_[i]);
    store16(out + 2 * n, 0);
    return at_;
  }

 private:
  PhoneImage& image_;
  uint32_t at_;
  WCHAR* units_ = nullptr;
  size_t size_ = 0, length_ = 0;
  Copied<WCHAR, 128> copy_;
};

// ---- kinds of argument ----
//
// A kind is made from the call's arguments (reading what it copies from the image), gives the
// C entry its parameter (as<P>(), P being the parameter's type) and writes back what the call
// changed (writeBack()). `words`: how many of the call's words it reads.

template <class... Index>
constexpr unsigned wordsTo(Index... i) {
  return std::max({unsigned(i)...}) + 1;
}

struct NothingToWriteBack {
  void writeBack() {}
};

// The kinds that are one argument word as it is; they differ in what they hand the call.
template <unsigned I>
struct OneWord : NothingToWriteBack {
  static constexpr unsigned words = wordsTo(I);
  explicit OneWord(PhoneCallArgs& a) : word(a[I]) {}
  uint32_t word;
};

// A plain 32-bit value (a number, a code, a handle the platform made).
template <unsigned I>
struct Word : OneWord<I> {
  using OneWord<I>::OneWord;
  template <class P>
  P as() const {
    static_assert(std::is_integral_v<P>, "a word is handed as a number");
    return P(this->word);
  }
};

// An image address the platform only keeps, compares or calls back.
template <unsigned I>
struct Handle : OneWord<I> {
  using OneWord<I>::OneWord;
  template <class P>
  P as() const {
    return handleOf<P>(this->word);
  }
};

// A colour by value: the struct's bytes red, green, blue, low byte in one word.
template <unsigned I>
struct Colour : OneWord<I> {
  using OneWord<I>::OneWord;
  template <class P>
  P as() const {
    const uint32_t w = this->word;
    return COLOR_T{uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
  }
};

// A point by value: two words.
template <unsigned X, unsigned Y>
struct PointValue : NothingToWriteBack {
  static constexpr unsigned words = wordsTo(X, Y);
  explicit PointValue(PhoneCallArgs& a) : point{int32_t(a[X]), int32_t(a[Y])} {}
  template <class P>
  P as() const {
    return point;
  }
  AHIPOINT_T point;
};

// A 32-bit value the call reads, or reads and changes, through a pointer: copied from the
// image and, when WriteBack, written back after the call (the place checked before it).
template <unsigned I, bool WriteBack>
class WordAt {
 public:
  static constexpr unsigned words = wordsTo(I);
  explicit WordAt(PhoneCallArgs& a) {
    if (const uint32_t at = a[I]) {
      at_ = wordsAt(a.image(), at, 1);
      if (WriteBack) a.image().writable(at, 4);
      value_ = load32(at_);
    }
  }
  template <class P>
  P as() {
    static_assert(sizeof(std::remove_pointer_t<P>) == sizeof value_, "a 32-bit value");
    return at_ ? reinterpret_cast<P>(&value_) : nullptr;
  }
  void writeBack() {
    if (WriteBack && at_) store32(at_, value_);
  }

 private:
  uint8_t* at_ = nullptr;
  uint32_t value_ = 0;
};
template <unsigned I>
using In32 = WordAt<I, false>;
template <unsigned I>
using Out32 = WordAt<I, true>;

// A list of records of 32-bit fields (points, rectangles), copied into host order: `CountArg`
// of them, or one. Null for address 0 or no records.
constexpr unsigned kOne = ~0u;
template <class T, unsigned At, unsigned CountArg>
class Records : public NothingToWriteBack {
 public:
  static constexpr unsigned words = wordsTo(At, CountArg == kOne ? 0 : CountArg);
  explicit Records(PhoneCallArgs& a) {
    const uint32_t at = a[At], count = CountArg == kOne ? 1 : a[CountArg];
    if (!at || !count) return;
    constexpr size_t kFields = sizeof(T) / 4;
    const uint8_t* in = wordsAt(a.image(), at, uint64_t(count) * kFields);
    a.image().charge(uint64_t(count) * PhoneImage::kCallCost);  // each is drawn
    records_ = copy_.allocate(count);
    for (uint32_t r = 0; r < count; ++r) {
      int32_t fields[kFields];
      for (size_t f = 0; f < kFields; ++f)
        fields[f] = int32_t(load32(in + 4 * (r * kFields + f)));
      std::memcpy(&records_[r], fields, sizeof(T));
    }
  }
  template <class P>
  P as() {
    static_assert(std::is_same_v<P, T*>);
    return records_;
  }

 private:
  T* records_ = nullptr;
  Copied<T, 512 / sizeof(T)> copy_;
};
template <unsigned At, unsigned CountArg>
using Points = Records<AHIPOINT_T, At, CountArg>;
template <unsigned At, unsigned CountArg>
using Rects = Records<AHIRECT_T, At, CountArg>;
template <unsigned At>
using Point = Records<AHIPOINT_T, At, kOne>;
template <unsigned At>
using Rect = Records<AHIRECT_T, At, kOne>;

// Character descriptors of 8 bytes: width, 0, step, height and the address of the glyph's bits,
// (width x height + 7) / 8 bytes used in place. Null for address 0 or no descriptors.
template <unsigned At, unsigned CountArg>
class Glyphs : public NothingToWriteBack {
 public:
  static constexpr unsigned words = wordsTo(At, CountArg);
  explicit Glyphs(PhoneCallArgs& a) {
    const uint32_t at = a[At];
    if (!at) return;
    const uint32_t count = a[CountArg];
    PhoneImage& image = a.image();
    const std::span<uint8_t> rest = image.bytesFrom(at);
    const uint64_t inside = rest.size() / 8;
    AHICHAR_T* out = copy_.allocate(size_t(std::min<uint64_t>(count, inside)));
    for (uint32_t i = 0; i < count; ++i) {
      if (i == inside) refuseFields(image, at + 8 * i, {1, 1, 1, 1, 4});
      image.charge(PhoneImage::kCallCost);  // each is drawn
      const uint8_t* d = rest.data() + 8 * i;
      const uint32_t bitsSize = (uint32_t(d[0]) * d[3] + 7) / 8;
      out[i] = {d[0], d[1], d[2], d[3], inPlace(image, load32(d + 4), bitsSize)};
    }
    if (count) chars_ = out;
  }
  template <class P>
  P as() {
    return chars_;
  }

 private:
  AHICHAR_T* chars_ = nullptr;
  Copied<AHICHAR_T, 32> copy_;
};

// The canvas's drawing buffer: the address of its pixels, its width and height (16 bits each).
template <unsigned I>
class DrawingBuffer : public NothingToWriteBack {
 public:
  static constexpr unsigned words = wordsTo(I);
  explicit DrawingBuffer(PhoneCallArgs& a) : at_(a[I]) {
    if (!at_) return;
    const std::span<uint8_t> rest = a.image().bytesFrom(at_);
    if (rest.size() < 8) refuseFields(a.image(), at_, {4, 2, 2});
    const uint8_t* b = rest.data();
    buffer_ = {handleOf<void*>(load32(b)), load16(b + 4), load16(b + 6)};
  }
  template <class P>
  P as() {
    return at_ ? &buffer_ : nullptr;
  }

 private:
  uint32_t at_;
  DRAWING_BUFFER_T buffer_{};
};

// The event codes a program registers: the platform refuses more than 64 before it reads them,
// so at most 65 are read (one more shows the excess), and one when the count is 0.
template <unsigned At, unsigned CountArg>
class Codes : public NothingToWriteBack {
 public:
  static constexpr unsigned words = wordsTo(At, CountArg);
  explicit Codes(PhoneCallArgs& a) : at_(a[At]) {
    if (!at_) return;
    const uint32_t n = std::clamp<uint32_t>(a[CountArg], 1, kRead);
    const uint8_t* in = wordsAt(a.image(), at_, n);
    for (uint32_t i = 0; i < n; ++i) codes_[i] = load32(in + 4 * i);
  }
  template <class P>
  P as() {
    return at_ ? codes_ : nullptr;
  }

 private:
  static constexpr uint32_t kRead = 65;
  uint32_t at_;
  UINT32 codes_[kRead];
};

// A byte text of at most Max bytes, copied with a 0 after it. Null for address 0.
template <unsigned I, size_t Max>
class ByteText : public NothingToWriteBack {
 public:
  static constexpr unsigned words = wordsTo(I);
  explicit ByteText(PhoneCallArgs& a) : at_(a[I]) {
    if (!at_) return;
    const std::string_view text = a.image().text(at_, Max);
    std::copy(text.begin(), text.end(), text_);
    text_[text.size()] = 0;
  }
  template <class P>
  P as() {
    return at_ ? text_ : nullptr;
  }

 private:
  uint32_t at_;
  char text_[Max + 1];
};

// 16-bit text the call reads: copied in, up to its 0 unit or as many units as argument MaxArg
// says. Null for address 0.
constexpr unsigned kUnbounded = ~0u;
template <unsigned I, unsigned MaxArg = kUnbounded>
class Text16In : public NothingToWriteBack {
 public:
  static constexpr unsigned words = wordsTo(I, MaxArg == kUnbounded ? 0 : MaxArg);
  explicit Text16In(PhoneCallArgs& a)
      : text_(a.image(), a[I], 0, MaxArg == kUnbounded ? SIZE_MAX : a[MaxArg]) {}
  template <class P>
  P as() {
    return text_.get();
  }

 private:
  Text16 text_;
};

// Bytes the call reads or writes in place. Null for address 0; checked as they are handed to
// the call.
class BytesInPlace : public NothingToWriteBack {
 public:
  BytesInPlace(PhoneImage& image, uint32_t at, uint64_t size, Access access)
      : image_(image), at_(at), size_(size), access_(access) {}
  template <class P>
  P as() {
    const auto bytes = reinterpret_cast<P>(inPlace(image_, at_, size_, access_));
    if (bytes) image_.charge(size_);
    return bytes;
  }

 private:
  PhoneImage& image_;
  uint32_t at_;
  uint64_t size_;
  Access access_;
};
// As many as the product of the arguments LengthArgs.
template <Access A, unsigned At, unsigned... LengthArgs>
struct BytesOf : BytesInPlace {
  static constexpr unsigned words = wordsTo(At, LengthArgs...);
  explicit BytesOf(PhoneCallArgs& a)
      : BytesInPlace(a.image(), a[At], (uint64_t(1) * ... * a[LengthArgs]), A) {}
};
template <unsigned At, unsigned... LengthArgs>
using Bytes = BytesOf<Access::Read, At, LengthArgs...>;
template <unsigned At, unsigned... LengthArgs>
using BytesOut = BytesOf<Access::Write, At, LengthArgs...>;
// A fixed number the call writes.
template <unsigned At, size_t Size>
struct FixedBytesOut : BytesInPlace {
  static constexpr unsigned words = wordsTo(At);
  explicit FixedBytesOut(PhoneCallArgs& a) : BytesInPlace(a.image(), a[At], Size, Access::Write) {}
};

// ---- a row: a C entry and the kinds of its arguments ----

// The kinds of a call, made in argument order (base classes are made in the order named).
template <size_t I, class Kind>
struct Slot {
  explicit Slot(PhoneCallArgs& a) : kind(a) {}
  Kind kind;
};
template <class Indices, class... Kinds>
struct KindsOf;
template <size_t... I, class... Kinds>
struct KindsOf<std::index_sequence<I...>, Kinds...> : Slot<I, Kinds>... {
  explicit KindsOf(PhoneCallArgs& a) : Slot<I, Kinds>(a)... {}
};

// What the call gives the image for r0: a number, or the address of what it handed back.
template <class R>
uint32_t resultOf(R result) {
  if constexpr (std::is_pointer_v<R>)
    return uint32_t(addressOf(result));
  else
    return uint32_t(result);
}

// The routine that answers a call through `entry` with arguments of these kinds, made from the
// entry's signature.
template <class Entry>
struct Adapter;
template <class R, class... P>
struct Adapter<R (*)(P...)> {
  template <auto entry, class... Kinds, size_t... I>
  static uint32_t answer(PhoneCallArgs& a, std::index_sequence<I...>) {
    static_assert(sizeof...(Kinds) == sizeof...(P), "one kind for each parameter of the C entry");
    KindsOf<std::index_sequence<I...>, Kinds...> kinds(a);
    // In braces, so that the parameters are taken (and bytes in place checked) in order.
    const std::tuple<P...> parameters{
        static_cast<Slot<I, Kinds>&>(kinds).kind.template as<P>()...};
    if constexpr (std::is_void_v<R>) {
      std::apply(entry, parameters);
      (static_cast<Slot<I, Kinds>&>(kinds).kind.writeBack(), ...);
      return 0;
    } else {
      const R result = std::apply(entry, parameters);
      (static_cast<Slot<I, Kinds>&>(kinds).kind.writeBack(), ...);
      return resultOf(result);
    }
  }
};

template <auto entry, class... Kinds>
uint32_t answer(PhoneCallArgs& a) {
  return Adapter<decltype(entry)>::template answer<entry, Kinds...>(
      a, std::index_sequence_for<Kinds...>{});
}

// The row of a call whose arguments are all of these kinds.
template <auto entry, class... Kinds>
constexpr PhoneCall row{&answer<entry, Kinds...>, std::max({0u, Kinds::words...})};

// ---- calls of their own shape ----

// The 16-bit text calls answer with their destination's address. A destination is written
// back only when there was a source: without one the call changes nothing.

uint32_t textAtou(PhoneCallArgs& a) {
  PhoneImage& image = a.image();
  const uint32_t srcAt = a[0];
  const std::string_view src = srcAt ? image.text(srcAt) : std::string_view();
  Text16 dst(image, a[1], Text16::Blank{src.size() + 1});
  u_atou(srcAt ? src.data() : nullptr, dst.get());
  if (srcAt) dst.writeBack();
  return a[1];
}

uint32_t textUtoa(PhoneCallArgs& a) {
  Text16 src(a.image(), a[0]);
  u_utoa(src.get(),
         reinterpret_cast<char*>(inPlace(a.image(), a[1], src.length() + 1, Access::Write)));
  return a[1];
}

uint32_t textLtou(PhoneCallArgs& a) {
  Text16 dst(a.image(), a[1], Text16::Blank{11});  // ten digits and the 0 unit
  u_ltou(a[0], dst.get());
  return dst.writeBack();
}

uint32_t textCat(PhoneCallArgs& a) {
  Text16 src(a.image(), a[1]);
  Text16 dst(a.image(), a[0], src.length());
  u_strcat(dst.get(), src.get());
  if (src.get()) dst.writeBack();
  return a[0];
}

uint32_t textCopy(PhoneCallArgs& a) {
  Text16 src(a.image(), a[1]);
  Text16 dst(a.image(), a[0], Text16::Blank{src.length() + 1});
  u_strcpy(dst.get(), src.get());
  if (src.get()) dst.writeBack();
  return a[0];
}

// Counted here, where the text is checked against the image's memory (the host's strlen would
// run past its end). A text at 0 is refused.
uint32_t byteTextLength(PhoneCallArgs& a) { return uint32_t(a.image().text(a[0]).size()); }

// The platform prints at most this much of a line, each byte counted as this many
// instructions, and each conversion as kConversionCost (the host's formatting of it).
constexpr size_t kPrintedLine = 1023;
constexpr uint64_t kPrintCost = 500;
constexpr uint64_t kConversionCost = 200;

// A conversion of the debug print's format: %[flags][width][.precision][length]letter. Width
// and precision are held to the line (formatting what cannot be printed would cost the host
// as much as printing it: a width of 999999999 took seconds).
struct Conversion {
  std::string head = "%";  // flags, width, precision: what snprintf gets before the letter
  std::optional<size_t> precision;
  char letter = 0;
  size_t end = 0;  // the index of the letter

  static std::optional<Conversion> at(std::string_view format, size_t i) {
    Conversion c;
    size_t end = i + 1;
    auto within = [&](std::string_view set) { return end < format.size() && set.find(format[end]) != std::string_view::npos; };
    while (within("-+ #0")) c.head += format[end++];
    auto number = [&] {
      size_t n = 0;
      while (within("0123456789")) n = std::min(n * 10 + size_t(format[end++] - '0'), kPrintedLine);
      return n;
    };
    if (within("0123456789")) c.head += std::to_string(number());
    if (within(".")) {
      ++end;
      c.precision = number();
      c.head += '.';
      c.head += std::to_string(*c.precision);
    }
    while (within("hlzjt")) ++end;
    if (end == format.size()) return std::nullopt;
    c.letter = format[end];
    c.end = end;
    return c;
  }
};

// The debug print's variable arguments are 32-bit words after the format (r1-r3, then the
// stack); a "%s" names a byte text of the image. The text is formatted here, one conversion
// at a time, up to the end of the line, and printed through the C entry.
uint32_t debugPrint(PhoneCallArgs& a) {
  PhoneImage& image = a.image();
  const uint32_t formatAt = a[0];
  if (!formatAt) {
    PFprintf(nullptr);
    return 0;
  }
  const std::string_view format = image.text(formatAt);
  std::string out;
  unsigned next = 1;
  uint64_t conversions = 0;
  for (size_t i = 0; i < format.size() && out.size() < kPrintedLine; ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    const std::optional<Conversion> c = Conversion::at(format, i);
    if (!c) break;
    ++conversions;
    char piece[kPrintedLine + 1];
    int n = 0;
    switch (c->letter) {
      case '%': out += '%'; break;
      case 's': {
        const uint32_t at = a[next++];
        // No more of the text than can be printed is read.
        const size_t room = std::min(c->precision.value_or(kPrintedLine), kPrintedLine - out.size());
        n = std::snprintf(piece, sizeof piece, (c->head + 's').c_str(),
                          at ? std::string(image.text(at, room)).c_str() : "(null)");
        break;
      }
      case 'c': case 'd': case 'i':
        n = std::snprintf(piece, sizeof piece, (c->head + c->letter).c_str(), int(a[next++]));
        break;
      case 'u': case 'x': case 'X': case 'o':
        n = std::snprintf(piece, sizeof piece, (c->head + c->letter).c_str(), unsigned(a[next++]));
        break;
      case 'p':
        n = std::snprintf(piece, sizeof piece, "0x%x", unsigned(a[next++]));
        break;
      default:
        out += std::string(format.substr(i, c->end - i + 1));
    }
    if (n > 0) out.append(piece, std::min<size_t>(size_t(n), sizeof piece - 1));
    i = c->end;
  }
  out.resize(std::min(out.size(), kPrintedLine));
  // What is printed is kept and goes to standard error: a call into the program prints at
  // most about a megabyte.
  image.charge(conversions * kConversionCost + uint64_t(out.size()) * kPrintCost);
  PFprintf("%s", out.c_str());
  return 0;
}

// ---- the table ----

struct Row {
  std::string_view name;
  PhoneCall call;
};

constexpr Row kCalls[] = {
    // app.h
    {"LdrStartApp", row<&LdrStartApp, Word<0>>},
    {"LdrUnloadELF", row<&LdrUnloadELF, Handle<0>>},
    {"APP_Register", row<&APP_Register, Codes<0, 1>, Word<1>, Handle<2>, Word<3>, Handle<4>>},
    {"AFW_InquireRoutingStackByRegId", row<&AFW_InquireRoutingStackByRegId, Word<0>>},
    {"APP_HandleEvent", row<&APP_HandleEvent, Handle<0>, Handle<1>>},
    {"APP_InitAppData", row<&APP_InitAppData, Handle<0>, Word<1>, Word<2>, Word<3>, Word<4>,
                            Word<5>, Word<6>, Word<7>, Word<8>>},
    // The platform reads at most 13 bytes of the name.
    {"APP_Start", row<&APP_Start, Handle<0>, Handle<1>, Word<2>, Handle<3>, Handle<4>,
                      ByteText<5, 13>, Word<6>>},
    {"APP_UtilChangeState", row<&APP_UtilChangeState, Word<0>, Handle<1>, Handle<2>>},
    {"APP_HandleUITokenGranted", row<&APP_HandleUITokenGranted, Handle<0>, Handle<1>>},
    {"APP_HandleUITokenRevoked", row<&APP_HandleUITokenRevoked, Handle<0>, Handle<1>>},
    {"APP_Exit", row<&APP_Exit, Handle<0>, Handle<1>, Word<2>>},
    {"AFW_GetEv", row<&AFW_GetEv, Handle<0>>},
    {"APP_ConsumeEv", row<&APP_ConsumeEv, Handle<0>, Handle<1>>},
    {"AFW_AddEvEvD", row<&AFW_AddEvEvD, Handle<0>, Word<1>, Handle<2>>},
    {"APP_UtilStartCyclicalTimer", row<&APP_UtilStartCyclicalTimer, Word<0>, Word<1>, Handle<2>>},
    {"APP_UtilStopTimer", row<&APP_UtilStopTimer, Handle<0>>},
    // ahi.h
    {"DAL_GetDeviceContext", row<&DAL_GetDeviceContext, Word<0>>},
    {"DAL_GetDrawingSurface", row<&DAL_GetDrawingSurface, Word<0>>},
    {"AhiDispSurfGet", row<&AhiDispSurfGet, Word<0>, Out32<1>>},
    {"AhiDrawSurfDstSet", row<&AhiDrawSurfDstSet, Word<0>, Word<1>, Word<2>>},
    {"AhiDrawSurfSrcSet", row<&AhiDrawSurfSrcSet, Word<0>, Word<1>, Word<2>>},
    {"AhiDrawClipDstSet", row<&AhiDrawClipDstSet, Word<0>, Rect<1>>},
    {"AhiDrawClipSrcSet", row<&AhiDrawClipSrcSet, Word<0>, Rect<1>>},
    {"AhiDrawRopSet", row<&AhiDrawRopSet, Word<0>, Word<1>>},
    {"AhiDrawBrushSet", row<&AhiDrawBrushSet, Word<0>, Handle<1>, Handle<2>, Word<3>, Word<4>>},
    {"AhiDrawBrushFgColorSet", row<&AhiDrawBrushFgColorSet, Word<0>, Word<1>>},
    {"AhiDrawFgColorSet", row<&AhiDrawFgColorSet, Word<0>, Word<1>>},
    {"AhiDrawLines", row<&AhiDrawLines, Word<0>, Points<1, 2>, Word<2>, Word<3>>},
    {"AhiDrawSpans", row<&AhiDrawSpans, Word<0>, Rects<1, 2>, Word<2>, Word<3>>},
    {"AhiDrawBitBlt", row<&AhiDrawBitBlt, Word<0>, Rect<1>, Point<2>>},
    {"AhiDrawChar", row<&AhiDrawChar, Word<0>, PointValue<1, 2>, Glyphs<3, 4>, Word<4>, Word<5>>},
    // uis.h
    {"UIS_CreateColorCanvas", row<&UIS_CreateColorCanvas, In32<0>, DrawingBuffer<1>, Word<2>>},
    {"UIS_CreateCharacterEditor", row<&UIS_CreateCharacterEditor, In32<0>, Text16In<1, 3>, Word<2>,
                                      Word<3>, Word<4>, Word<5>, Word<6>>},
    {"UIS_HandleEvent", row<&UIS_HandleEvent, Word<0>, Handle<1>>},
    {"APP_UtilUISDialogDelete", row<&APP_UtilUISDialogDelete, Out32<0>>},
    {"UIS_CanvasSetBackLight", row<&UIS_CanvasSetBackLight, Word<0>>},
    {"UIS_CanvasSetForegroundColor", row<&UIS_CanvasSetForegroundColor, Colour<0>>},
    {"UIS_CanvasSetFillColor", row<&UIS_CanvasSetFillColor, Colour<0>>},
    {"UIS_CanvasDrawLine", row<&UIS_CanvasDrawLine, Word<0>, Word<1>, Word<2>>},
    {"UIS_CanvasDrawRect", row<&UIS_CanvasDrawRect, Word<0>, Word<1>, Word<2>, Word<3>>},
    {"UIS_CanvasFillRect", row<&UIS_CanvasFillRect, Word<0>, Word<1>, Word<2>>},
    // fs.h
    {"DL_FsSGetFileSize", row<&DL_FsSGetFileSize, Text16In<0>, Word<1>>},
    {"DL_FsOpenFile", row<&DL_FsOpenFile, Text16In<0>, Word<1>, Word<2>>},
    {"DL_FsReadFile", row<&DL_FsReadFile, BytesOut<0, 1, 2>, Word<1>, Word<2>, Word<3>, Out32<4>>},
    {"DL_FsWriteFile", row<&DL_FsWriteFile, Bytes<0, 1, 2>, Word<1>, Word<2>, Word<3>, Out32<4>>},
    {"DL_FsCloseFile", row<&DL_FsCloseFile, Word<0>>},
    // sys.h
    {"DL_ClkGetTime", row<&DL_ClkGetTime, FixedBytesOut<0, sizeof(CLK_TIME_T)>>},
    {"DRM_GetCurrentLanguage", row<&DRM_GetCurrentLanguage, FixedBytesOut<0, LANG_CODE_SIZE>>},
    {"DRM_CreateResource", row<&DRM_CreateResource, Out32<0>, Word<1>, Bytes<2, 3>, Word<3>>},
    {"DRM_SetResource", row<&DRM_SetResource, Word<0>, Bytes<1, 2>, Word<2>>},
    {"DRM_ClearResource", row<&DRM_ClearResource, Word<0>>},
    {"suAllocMem", row<&suAllocMem, Word<0>, Out32<1>>},
    {"suFreeMem", row<&suFreeMem, Handle<0>>},
    {"u_atou", {textAtou, 2}},
    {"u_utoa", {textUtoa, 2}},
    {"u_ltou", {textLtou, 2}},
    {"u_strlen", row<&u_strlen, Text16In<0>>},
    {"u_strcat", {textCat, 2}},
    {"u_strcpy", {textCopy, 2}},
    {"strlen", {byteTextLength, 1}},
    {"__rt_udiv", row<&__rt_udiv, Word<0>, Word<1>>},
    {"PFprintf", {debugPrint, PhoneCall::kAnyWords}},
};

}  // namespace

const PhoneCall* phoneCall(std::string_view name) {
  for (const Row& r : kCalls)
    if (r.name == name) return &r.call;
  return nullptr;
}

}  // namespace phone::calls
