// Every platform call as a phone image makes it. Each reads its arguments from the registers and
// the image's memory (big-endian, 32-bit addresses), hands them to the C entry point of the same
// name in host form and writes what the call gives back into the image the same way. The C
// entry points keep the behaviour and the trace: nothing here decides anything.
//
// Addresses that the platform only keeps or compares (the event context, the application
// record, routines, the loader's image start) go to the C entry as host pointers whose value is
// the image address; they are never dereferenced on the host side.
#include "phone_calls.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <phone.h>

#include "../image/layout.h"
#include "../image/native.h"

namespace phone::calls {

namespace {

using Args = PhoneImage;

// An image address as a host pointer for the C entry: null for 0.
template <class T = void>
T* handle(uint32_t address) {
  return address ? pointerTo<T>(address) : nullptr;
}
uint32_t address(const void* p) { return uint32_t(addressOf(p)); }

// The image's bytes at `at` for a call that reads or writes bytes in place; null for 0.
template <class T = uint8_t>
T* place(Args& a, uint32_t at, uint64_t size) {
  if (!at) return nullptr;
  if (size > UINT32_MAX) throw std::out_of_range(std::to_string(size) + " bytes");
  return reinterpret_cast<T*>(a.bytes(at, size_t(size)).data());
}

// A byte text of the image, in place; null for 0.
const char* text(Args& a, uint32_t at) { return at ? a.text(at).data() : nullptr; }

// 16-bit text copied between the image's byte order and the host's: the units up to the 0 unit
// (or `max`), with room for `room` more.
class Text16 {
 public:
  Text16(Args& a, uint32_t at, size_t room = 0, size_t max = SIZE_MAX) : a_(a), at_(at) {
    if (!at) return;
    std::u16string in = Layout(a).readText16(at, max);
    units_.assign(in.begin(), in.end());
    units_.resize(units_.size() + room + 1, 0);
  }
  // An output buffer of `units` units.
  static Text16 out(Args& a, uint32_t at, size_t units) {
    Text16 t(a, 0);
    t.at_ = at;
    if (at) t.units_.assign(units, 0);
    return t;
  }
  WCHAR* get() { return at_ ? units_.data() : nullptr; }
  // Writes the host text back into the image, up to and with its 0 unit.
  uint32_t writeBack() {
    if (at_) {
      size_t n = 0;
      while (n < units_.size() && units_[n]) ++n;
      Layout(a_).writeText16(at_, std::u16string_view(reinterpret_cast<const char16_t*>(units_.data()), n));
    }
    return at_;
  }

 private:
  Args& a_;
  uint32_t at_;
  std::vector<WCHAR> units_;
};

// A 32-bit value the call writes through a pointer argument.
template <class T>
class Out {
 public:
  Out(Args& a, uint32_t at, T initial = 0) : a_(a), at_(at), value_(initial) {
    if (at) value_ = T(Layout(a).read32(at));
  }
  T* get() { return at_ ? &value_ : nullptr; }
  void writeBack() {
    if (at_) Layout(a_).write32(at_, uint32_t(value_));
  }

 private:
  Args& a_;
  uint32_t at_;
  T value_;
};

// Arrays of points and rectangles: big-endian 32-bit fields.
std::vector<AHIPOINT_T> points(Args& a, uint32_t at, uint32_t count) {
  std::vector<AHIPOINT_T> out;
  Layout l(a);
  for (uint32_t i = 0; at && i < count; ++i)
    out.push_back({int32_t(l.read32(at + 8 * i)), int32_t(l.read32(at + 8 * i + 4))});
  return out;
}

std::vector<AHIRECT_T> rects(Args& a, uint32_t at, uint32_t count) {
  std::vector<AHIRECT_T> out;
  Layout l(a);
  for (uint32_t i = 0; at && i < count; ++i) {
    const uint32_t r = at + 16 * i;
    out.push_back({int32_t(l.read32(r)), int32_t(l.read32(r + 4)), int32_t(l.read32(r + 8)),
                   int32_t(l.read32(r + 12))});
  }
  return out;
}

template <class T>
T* orNull(std::vector<T>& v, uint32_t at) {
  return at ? v.data() : nullptr;
}

// A colour by value: the struct's bytes red, green, blue, low byte in one register.
COLOR_T colour(uint32_t word) {
  return {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
}

// ---- app.h ----

uint32_t ldrStartApp(Args& a) { return LdrStartApp(a.arg(0)); }
uint32_t ldrUnloadElf(Args& a) { return LdrUnloadELF(handle(a.arg(0))); }

uint32_t appRegister(Args& a) {
  const uint32_t codesAt = a.arg(0), count = a.arg(1);
  // The platform refuses more than 64 codes before it reads them: one more shows the excess.
  std::vector<UINT32> codes;
  for (uint32_t i = 0; codesAt && i < std::min<uint32_t>(count, 65); ++i)
    codes.push_back(Layout(a).read32(codesAt + 4 * i));
  if (codesAt && codes.empty()) codes.push_back(Layout(a).read32(codesAt));
  return APP_Register(orNull(codes, codesAt), count, handle<const STATE_HANDLERS_ENTRY_T>(a.arg(2)),
                      a.arg(3), reinterpret_cast<APP_START_FN>(handle(a.arg(4))));
}

uint32_t afwInquireRoutingStack(Args& a) { return AFW_InquireRoutingStackByRegId(a.arg(0)); }

uint32_t appHandleEvent(Args& a) {
  return APP_HandleEvent(handle<EVENT_STACK_T>(a.arg(0)), handle<APPLICATION_T>(a.arg(1)));
}

uint32_t appInitAppData(Args& a) {
  return address(APP_InitAppData(reinterpret_cast<EVENT_HANDLER_FN>(handle(a.arg(0))), a.arg(1),
                                 a.arg(2), a.arg(3), a.arg(4), a.arg(5), a.arg(6), a.arg(7),
                                 a.arg(8)));
}

uint32_t appStart(Args& a) {
  // The platform reads at most 13 bytes of the name.
  const uint32_t nameAt = a.arg(5);
  const std::string name = nameAt ? std::string(a.text(nameAt, 13)) : std::string();
  return APP_Start(handle<EVENT_STACK_T>(a.arg(0)), handle<APPLICATION_T>(a.arg(1)), a.arg(2),
                   handle<const STATE_HANDLERS_ENTRY_T>(a.arg(3)),
                   reinterpret_cast<EVENT_HANDLER_FN>(handle(a.arg(4))),
                   nameAt ? name.c_str() : nullptr, a.arg(6));
}

uint32_t appChangeState(Args& a) {
  return APP_UtilChangeState(a.arg(0), handle<EVENT_STACK_T>(a.arg(1)),
                             handle<APPLICATION_T>(a.arg(2)));
}

uint32_t appTokenGranted(Args& a) {
  return APP_HandleUITokenGranted(handle<EVENT_STACK_T>(a.arg(0)), handle<APPLICATION_T>(a.arg(1)));
}
uint32_t appTokenRevoked(Args& a) {
  return APP_HandleUITokenRevoked(handle<EVENT_STACK_T>(a.arg(0)), handle<APPLICATION_T>(a.arg(1)));
}
uint32_t appExit(Args& a) {
  return APP_Exit(handle<EVENT_STACK_T>(a.arg(0)), handle<APPLICATION_T>(a.arg(1)), a.arg(2));
}
uint32_t afwGetEv(Args& a) { return address(AFW_GetEv(handle<EVENT_STACK_T>(a.arg(0)))); }
uint32_t appConsumeEv(Args& a) {
  return APP_ConsumeEv(handle<EVENT_STACK_T>(a.arg(0)), handle<APPLICATION_T>(a.arg(1)));
}
uint32_t afwAddEv(Args& a) {
  return AFW_AddEvEvD(handle<EVENT_STACK_T>(a.arg(0)), a.arg(1), handle(a.arg(2)));
}
uint32_t appStartTimer(Args& a) {
  return APP_UtilStartCyclicalTimer(a.arg(0), a.arg(1), handle<APPLICATION_T>(a.arg(2)));
}
uint32_t appStopTimer(Args& a) { return APP_UtilStopTimer(handle<APPLICATION_T>(a.arg(0))); }

// ---- ahi.h ----

uint32_t dalDeviceContext(Args& a) { return DAL_GetDeviceContext(a.arg(0)); }
uint32_t dalDrawingSurface(Args& a) { return DAL_GetDrawingSurface(a.arg(0)); }

uint32_t ahiDispSurfGet(Args& a) {
  Out<AHISURFACE_T> surface(a, a.arg(1));
  const uint32_t r = AhiDispSurfGet(a.arg(0), surface.get());
  surface.writeBack();
  return r;
}

uint32_t ahiSurfDstSet(Args& a) { return AhiDrawSurfDstSet(a.arg(0), a.arg(1), a.arg(2)); }
uint32_t ahiSurfSrcSet(Args& a) { return AhiDrawSurfSrcSet(a.arg(0), a.arg(1), a.arg(2)); }

uint32_t ahiClipDstSet(Args& a) {
  auto clip = rects(a, a.arg(1), 1);
  return AhiDrawClipDstSet(a.arg(0), orNull(clip, a.arg(1)));
}
uint32_t ahiClipSrcSet(Args& a) {
  auto clip = rects(a, a.arg(1), 1);
  return AhiDrawClipSrcSet(a.arg(0), orNull(clip, a.arg(1)));
}

uint32_t ahiRopSet(Args& a) { return AhiDrawRopSet(a.arg(0), a.arg(1)); }
uint32_t ahiBrushSet(Args& a) {
  return AhiDrawBrushSet(a.arg(0), handle(a.arg(1)), handle(a.arg(2)), a.arg(3), a.arg(4));
}
uint32_t ahiBrushFgColorSet(Args& a) { return AhiDrawBrushFgColorSet(a.arg(0), a.arg(1)); }
uint32_t ahiFgColorSet(Args& a) { return AhiDrawFgColorSet(a.arg(0), a.arg(1)); }

uint32_t ahiLines(Args& a) {
  auto p = points(a, a.arg(1), a.arg(2));
  return AhiDrawLines(a.arg(0), orNull(p, a.arg(1)), a.arg(2), a.arg(3));
}
uint32_t ahiSpans(Args& a) {
  auto r = rects(a, a.arg(1), a.arg(2));
  return AhiDrawSpans(a.arg(0), orNull(r, a.arg(1)), a.arg(2), a.arg(3));
}
uint32_t ahiBitBlt(Args& a) {
  auto dst = rects(a, a.arg(1), 1);
  auto from = points(a, a.arg(2), 1);
  return AhiDrawBitBlt(a.arg(0), orNull(dst, a.arg(1)), orNull(from, a.arg(2)));
}

// A point by value is two registers; a character descriptor is 8 bytes: width, 0, step,
// height and the address of the glyph's bits.
uint32_t ahiChar(Args& a) {
  const uint32_t at = a.arg(3), count = at ? a.arg(4) : 0;
  std::vector<AHICHAR_T> chars;
  Layout l(a);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t c = at + 8 * i;
    AHICHAR_T ch{l.read8(c), l.read8(c + 1), l.read8(c + 2), l.read8(c + 3), nullptr};
    ch.bits = place(a, l.read32(c + 4), (uint32_t(ch.width) * ch.height + 7) / 8);
    chars.push_back(ch);
  }
  return AhiDrawChar(a.arg(0), AHIPOINT_T{int32_t(a.arg(1)), int32_t(a.arg(2))},
                     orNull(chars, at), a.arg(4), a.arg(5));
}

// ---- uis.h ----

uint32_t uisCreateColorCanvas(Args& a) {
  Out<UINT32> context(a, a.arg(0));
  const uint32_t bufferAt = a.arg(1);
  DRAWING_BUFFER_T buffer{};
  if (bufferAt) {
    Layout l(a);
    buffer = {handle(l.read32(bufferAt)), l.read16(bufferAt + 4), l.read16(bufferAt + 6)};
  }
  return UIS_CreateColorCanvas(context.get(), bufferAt ? &buffer : nullptr, a.arg(2));
}

uint32_t uisCreateCharacterEditor(Args& a) {
  Out<UINT32> context(a, a.arg(0));
  const uint32_t maxChars = a.arg(3);
  Text16 text(a, a.arg(1), 0, maxChars);
  return UIS_CreateCharacterEditor(context.get(), text.get(), UINT8(a.arg(2)), maxChars,
                                   UINT8(a.arg(4)), a.arg(5), a.arg(6));
}

uint32_t uisHandleEvent(Args& a) { return UIS_HandleEvent(a.arg(0), handle<EVENT_STACK_T>(a.arg(1))); }

uint32_t appDialogDelete(Args& a) {
  Out<UIS_DIALOG_T> slot(a, a.arg(0));
  const uint32_t r = APP_UtilUISDialogDelete(slot.get());
  slot.writeBack();
  return r;
}

uint32_t uisBackLight(Args& a) { return UIS_CanvasSetBackLight(UINT8(a.arg(0))); }
uint32_t uisForeground(Args& a) { return UIS_CanvasSetForegroundColor(colour(a.arg(0))); }
uint32_t uisFill(Args& a) { return UIS_CanvasSetFillColor(colour(a.arg(0))); }
uint32_t uisLine(Args& a) { return UIS_CanvasDrawLine(a.arg(0), a.arg(1), a.arg(2)); }
uint32_t uisRect(Args& a) { return UIS_CanvasDrawRect(a.arg(0), a.arg(1), a.arg(2), a.arg(3)); }
uint32_t uisFillRect(Args& a) { return UIS_CanvasFillRect(a.arg(0), a.arg(1), a.arg(2)); }

// ---- fs.h ----

uint32_t fsSize(Args& a) {
  Text16 path(a, a.arg(0));
  return DL_FsSGetFileSize(path.get(), UINT8(a.arg(1)));
}
uint32_t fsOpen(Args& a) {
  Text16 path(a, a.arg(0));
  return DL_FsOpenFile(path.get(), UINT8(a.arg(1)), UINT8(a.arg(2)));
}
uint32_t fsRead(Args& a) {
  Out<UINT32> done(a, a.arg(4));
  const uint32_t r = DL_FsReadFile(place(a, a.arg(0), uint64_t(a.arg(1)) * a.arg(2)), a.arg(1),
                                   a.arg(2), a.arg(3), done.get());
  done.writeBack();
  return r;
}
uint32_t fsWrite(Args& a) {
  Out<UINT32> done(a, a.arg(4));
  const uint32_t r = DL_FsWriteFile(place(a, a.arg(0), uint64_t(a.arg(1)) * a.arg(2)), a.arg(1),
                                    a.arg(2), a.arg(3), done.get());
  done.writeBack();
  return r;
}
uint32_t fsClose(Args& a) { return DL_FsCloseFile(a.arg(0)); }

// ---- sys.h ----

uint32_t clkGetTime(Args& a) {
  return DL_ClkGetTime(place<CLK_TIME_T>(a, a.arg(0), sizeof(CLK_TIME_T)));
}
uint32_t currentLanguage(Args& a) {
  return DRM_GetCurrentLanguage(place(a, a.arg(0), LANG_CODE_SIZE));
}

uint32_t createResource(Args& a) {
  Out<RESOURCE_ID> id(a, a.arg(0));
  const uint32_t r = DRM_CreateResource(id.get(), a.arg(1), place(a, a.arg(2), a.arg(3)), a.arg(3));
  id.writeBack();
  return r;
}
uint32_t setResource(Args& a) {
  return DRM_SetResource(a.arg(0), place(a, a.arg(1), a.arg(2)), a.arg(2));
}
uint32_t clearResource(Args& a) { return DRM_ClearResource(a.arg(0)); }

uint32_t allocMem(Args& a) {
  Out<INT32> error(a, a.arg(1));
  const uint32_t block = address(suAllocMem(a.arg(0), error.get()));
  error.writeBack();
  return block;
}
uint32_t freeMem(Args& a) {
  suFreeMem(handle(a.arg(0)));
  return 0;
}

uint32_t atou(Args& a) {
  const char* src = text(a, a.arg(0));
  auto dst = Text16::out(a, a.arg(1), src ? std::string_view(src).size() + 1 : 1);
  u_atou(src, dst.get());
  return src ? dst.writeBack() : a.arg(1);
}
uint32_t utoa(Args& a) {
  Text16 src(a, a.arg(0));
  const size_t length = src.get() ? std::u16string_view(reinterpret_cast<char16_t*>(src.get())).size() : 0;
  u_utoa(src.get(), place<char>(a, a.arg(1), length + 1));
  return a.arg(1);
}
uint32_t ltou(Args& a) {
  auto dst = Text16::out(a, a.arg(1), 11);  // ten digits and the 0 unit
  u_ltou(a.arg(0), dst.get());
  return dst.writeBack();
}
uint32_t ustrlen(Args& a) {
  Text16 t(a, a.arg(0));
  return u_strlen(t.get());
}
uint32_t ustrcat(Args& a) {
  Text16 src(a, a.arg(1));
  const size_t room = src.get() ? std::u16string_view(reinterpret_cast<char16_t*>(src.get())).size() : 0;
  Text16 dst(a, a.arg(0), room);
  u_strcat(dst.get(), src.get());
  return src.get() ? dst.writeBack() : a.arg(0);
}
uint32_t ustrcpy(Args& a) {
  Text16 src(a, a.arg(1));
  const size_t units = src.get() ? std::u16string_view(reinterpret_cast<char16_t*>(src.get())).size() + 1 : 1;
  auto dst = Text16::out(a, a.arg(0), units);
  u_strcpy(dst.get(), src.get());
  return src.get() ? dst.writeBack() : a.arg(0);
}
uint32_t cstrlen(Args& a) { return uint32_t(a.text(a.arg(0)).size()); }
uint32_t udiv(Args& a) { return __rt_udiv(a.arg(0), a.arg(1)); }

// The debug print's variable arguments are 32-bit words after the format (r1-r3, then the
// stack); a "%s" names a byte text of the image. The text is formatted here, one conversion
// at a time, and printed through the C entry.
uint32_t pfPrintf(Args& a) {
  const uint32_t formatAt = a.arg(0);
  if (!formatAt) {
    PFprintf(nullptr);
    return 0;
  }
  const std::string_view format = a.text(formatAt);
  std::string out;
  unsigned next = 1;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t end = i + 1;
    while (end < format.size() && std::string_view("-+ #0123456789.hlzjt").find(format[end]) != std::string_view::npos)
      ++end;
    if (end == format.size()) break;
    std::string conversionText(format.substr(i, end - i));
    std::erase_if(conversionText, [](char c) { return c == 'h' || c == 'l' || c == 'z' || c == 'j' || c == 't'; });
    const char conversion = format[end];
    char piece[512];
    int n = 0;
    switch (conversion) {
      case '%': out += '%'; break;
      case 's': {
        const uint32_t at = a.arg(next++);
        n = std::snprintf(piece, sizeof piece, (conversionText + 's').c_str(), at ? std::string(a.text(at)).c_str() : "(null)");
        break;
      }
      case 'c': case 'd': case 'i':
        n = std::snprintf(piece, sizeof piece, (conversionText + conversion).c_str(), int(a.arg(next++)));
        break;
      case 'u': case 'x': case 'X': case 'o':
        n = std::snprintf(piece, sizeof piece, (conversionText + conversion).c_str(), unsigned(a.arg(next++)));
        break;
      case 'p':
        n = std::snprintf(piece, sizeof piece, "0x%x", unsigned(a.arg(next++)));
        break;
      default:
        out += std::string(format.substr(i, end - i + 1));
    }
    if (n > 0) out.append(piece, std::min<size_t>(size_t(n), sizeof piece - 1));
    i = end;
  }
  PFprintf("%s", out.c_str());
  return 0;
}

const std::unordered_map<std::string_view, PhoneCall>& table() {
  static const std::unordered_map<std::string_view, PhoneCall> calls = {
      {"LdrStartApp", ldrStartApp},
      {"LdrUnloadELF", ldrUnloadElf},
      {"APP_Register", appRegister},
      {"AFW_InquireRoutingStackByRegId", afwInquireRoutingStack},
      {"APP_HandleEvent", appHandleEvent},
      {"APP_InitAppData", appInitAppData},
      {"APP_Start", appStart},
      {"APP_UtilChangeState", appChangeState},
      {"APP_HandleUITokenGranted", appTokenGranted},
      {"APP_HandleUITokenRevoked", appTokenRevoked},
      {"APP_Exit", appExit},
      {"AFW_GetEv", afwGetEv},
      {"APP_ConsumeEv", appConsumeEv},
      {"AFW_AddEvEvD", afwAddEv},
      {"APP_UtilStartCyclicalTimer", appStartTimer},
      {"APP_UtilStopTimer", appStopTimer},
      {"DAL_GetDeviceContext", dalDeviceContext},
      {"DAL_GetDrawingSurface", dalDrawingSurface},
      {"AhiDispSurfGet", ahiDispSurfGet},
      {"AhiDrawSurfDstSet", ahiSurfDstSet},
      {"AhiDrawSurfSrcSet", ahiSurfSrcSet},
      {"AhiDrawClipDstSet", ahiClipDstSet},
      {"AhiDrawClipSrcSet", ahiClipSrcSet},
      {"AhiDrawRopSet", ahiRopSet},
      {"AhiDrawBrushSet", ahiBrushSet},
      {"AhiDrawBrushFgColorSet", ahiBrushFgColorSet},
      {"AhiDrawFgColorSet", ahiFgColorSet},
      {"AhiDrawLines", ahiLines},
      {"AhiDrawSpans", ahiSpans},
      {"AhiDrawBitBlt", ahiBitBlt},
      {"AhiDrawChar", ahiChar},
      {"UIS_CreateColorCanvas", uisCreateColorCanvas},
      {"UIS_CreateCharacterEditor", uisCreateCharacterEditor},
      {"UIS_HandleEvent", uisHandleEvent},
      {"APP_UtilUISDialogDelete", appDialogDelete},
      {"UIS_CanvasSetBackLight", uisBackLight},
      {"UIS_CanvasSetForegroundColor", uisForeground},
      {"UIS_CanvasSetFillColor", uisFill},
      {"UIS_CanvasDrawLine", uisLine},
      {"UIS_CanvasDrawRect", uisRect},
      {"UIS_CanvasFillRect", uisFillRect},
      {"DL_FsSGetFileSize", fsSize},
      {"DL_FsOpenFile", fsOpen},
      {"DL_FsReadFile", fsRead},
      {"DL_FsWriteFile", fsWrite},
      {"DL_FsCloseFile", fsClose},
      {"DL_ClkGetTime", clkGetTime},
      {"DRM_GetCurrentLanguage", currentLanguage},
      {"DRM_CreateResource", createResource},
      {"DRM_SetResource", setResource},
      {"DRM_ClearResource", clearResource},
      {"suAllocMem", allocMem},
      {"suFreeMem", freeMem},
      {"u_atou", atou},
      {"u_utoa", utoa},
      {"u_ltou", ltou},
      {"u_strlen", ustrlen},
      {"u_strcat", ustrcat},
      {"u_strcpy", ustrcpy},
      {"strlen", cstrlen},
      {"__rt_udiv", udiv},
      {"PFprintf", pfPrintf},
  };
  return calls;
}

}  // namespace

PhoneCall phoneCall(std::string_view name) {
  auto it = table().find(name);
  return it == table().end() ? nullptr : it->second;
}

}  // namespace phone::calls
