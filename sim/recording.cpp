#include "recording.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "user_files.h"

namespace phone::sim {

namespace {

constexpr int W = Picture::kWidth, H = Picture::kHeight;

struct Rect {
  int x1 = W, y1 = H, x2 = -1, y2 = -1;  // inclusive; empty while x2 < x1
  bool empty() const { return x2 < x1; }
};

// Where `now` differs from `before` (the whole picture when there is no before).
Rect changed(const Picture* before, const Picture& now) {
  if (!before) return {0, 0, W - 1, H - 1};
  Rect r;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (!(before->pixel(x, y) == now.pixel(x, y))) {
        r.x1 = std::min(r.x1, x);
        r.x2 = std::max(r.x2, x);
        r.y1 = std::min(r.y1, y);
        r.y2 = std::max(r.y2, y);
      }
  return r;
}

uint32_t key(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// giflib's output: the file's stream, which keeps the cause of a failure.
int put(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* out = static_cast<OutputStream*>(gif->UserData);
  out->write(reinterpret_cast<const char*>(bytes), size);
  return *out ? size : 0;
}

}  // namespace

Recording::Recording(const std::filesystem::path& path) : path_(path) {
  // Written as every output is (a regular file replaced once whole, a device written through).
  out_ = std::make_unique<OutputStream>(path, OutputFile::Rules{});
  int error = 0;
  gif_ = EGifOpen(out_.get(), put, &error);
  if (!gif_) {
    out_.reset();
    throw std::runtime_error("cannot write " + path.string() + ": " + GifErrorString(error));
  }
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, W, H, 8, 0, nullptr) == GIF_ERROR) fail("the screen");
  // Plays once through; a viewer shows the last frame at the end.
}

Recording::~Recording() {
  try {
    if (gif_) finish(pendingAt_);
  } catch (const std::exception&) {
  }
}

void Recording::fail(const char* what) {
  const std::string cause = out_ && !out_->error().empty() ? out_->error() : "";
  const int error = gif_ ? gif_->Error : 0;
  abandon();
  if (!cause.empty()) throw std::runtime_error(cause);
  throw std::runtime_error("cannot write " + path_.string() + " (" + what + "): " + GifErrorString(error));
}

void Recording::abandon() {
  if (GifFileType* gif = std::exchange(gif_, nullptr)) {
    int ignored = 0;
    EGifCloseFile(gif, &ignored);
  }
  failed_ = true;
  out_.reset();  // what was written goes; the file named stays as it was
}

void Recording::frame(const Picture& picture, uint64_t nowMs) {
  if (!gif_) return;
  if (pending_) {
    if (*pending_ == picture) return;
    // Pictures within one hundredth (a key and the tick it met) make one frame: the later.
    if (nowMs / 10 == pendingAt_ / 10) {
      *pending_ = picture;
      return;
    }
    write(*pending_, nowMs);
  } else if (written_ && *written_ == picture) {
    return;
  }
  pending_ = picture;
  pendingAt_ = nowMs;
}

void Recording::finish(uint64_t nowMs) {
  if (!gif_) return;
  // The last picture stays a moment, so that a viewer shows it.
  if (pending_) write(*pending_, std::max(nowMs, pendingAt_ + 1000));
  pending_.reset();
  int error = 0;
  GifFileType* gif = std::exchange(gif_, nullptr);
  if (EGifCloseFile(gif, &error) == GIF_ERROR) {
    const std::string cause = out_ && !out_->error().empty() ? out_->error()
                                                            : "cannot write " + path_.string() + ": " + GifErrorString(error);
    abandon();
    throw std::runtime_error(cause);
  }
  try {
    out_->close();
  } catch (const std::exception&) {
    abandon();
    throw;
  }
}

void Recording::write(const Picture& picture, uint64_t shownUntilMs) {
  const Rect r = changed(written_ ? &*written_ : nullptr, picture);
  if (r.empty()) return;
  // Delays in hundredths, each from the hundredth its frame began on: they do not drift.
  const uint64_t fromCs = pendingAt_ / 10, untilCs = shownUntilMs / 10;
  const int delay = int(std::clamp<uint64_t>(untilCs > fromCs ? untilCs - fromCs : 1, 1, 0xFFFF));

  // The rectangle's colours, exact while they fit 256; past that each colour keeps its top
  // three, three and two bits (no program draws so many, only a dimmed photo would).
  const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
  std::vector<uint32_t> colours;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) colours.push_back(key(picture.pixel(x, y)));
  std::vector<uint32_t> palette = colours;
  std::ranges::sort(palette);
  palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  const bool exact = palette.size() <= 256;
  if (!exact) {
    for (uint32_t& c : colours) c &= 0xE0E0C0;
    palette = colours;
    std::ranges::sort(palette);
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  }
  int bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) fail("memory");
  for (size_t i = 0; i < palette.size(); ++i)
    map->Colors[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8),
                      GifByteType(palette[i])};

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR &&
            EGifPutImageDesc(gif_, r.x1, r.y1, w, h, false, map) != GIF_ERROR;
  std::vector<GifPixelType> line(w);
  for (int y = 0; ok && y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colours[size_t(y) * w + x];
      line[x] = GifPixelType(std::ranges::lower_bound(palette, c) - palette.begin());
    }
    ok = EGifPutLine(gif_, line.data(), w) != GIF_ERROR;
  }
  GifFreeMapObject(map);
  if (!ok) fail("a frame");
  written_ = picture;
  ++frames_;
}

}  // namespace phone::sim
