// Reading and writing the platform's records in an image's memory, in the image's byte order
// and with its address size: the state table, handler lists, the application record, the
// event, 16-bit text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image.h"

namespace phone {

struct StateEntry {
  uint8_t state = 0;
  Address enter = 0, exit = 0, handlers = 0;
};

struct HandlerEntry {
  int32_t code = 0;
  Address handler = 0;
};

class Layout {
 public:
  // Offsets of the application record's fields (80 bytes on every image).
  static constexpr uint32_t kRecordSize = 80;
  static constexpr uint32_t kRecordDialog = 28;
  static constexpr uint32_t kRecordUiContext = 36;
  static constexpr uint32_t kRecordTokenStatus = 72;
  // Offsets of the event's fields; the editor's text address is the last field.
  static constexpr uint32_t kEventKey = 32;
  static constexpr uint32_t kEventText = 288;

  explicit Layout(Image& image) : image_(image), size_(image.addressSize()) {}

  uint8_t read8(Address at);
  uint16_t read16(Address at);
  uint32_t read32(Address at);
  Address readAddress(Address at);
  void write8(Address at, uint8_t value);
  void write32(Address at, uint32_t value);
  void writeAddress(Address at, Address value);

  uint32_t eventSize() const { return kEventText + size_; }
  // Entry `index` of a state table or of a handler list.
  StateEntry stateEntry(Address table, uint32_t index);
  HandlerEntry handlerEntry(Address list, uint32_t index);

  // Writes `text` and a 0 unit at `at` (room for text.size() + 1 units).
  void writeText16(Address at, std::u16string_view text);
  // The text at `at` up to its 0 unit or `max` units, whichever comes first.
  std::u16string readText16(Address at, size_t max = SIZE_MAX);

 private:
  Image& image_;
  unsigned size_;
};

}  // namespace phone
