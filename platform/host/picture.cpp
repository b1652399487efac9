// PNG files of pictures, through libpng's simplified API; without libpng (the web build),
// written in stored blocks and not read.
#include "picture.h"

#if PHONE_HAS_LIBPNG
#include <png.h>
#else
#include "png_stored.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace phone {

namespace {

std::runtime_error pngError(const char* what, const std::filesystem::path& path,
                            const std::string& cause) {
  return std::runtime_error(std::string(what) + " " + path.string() + ": " + cause);
}

std::runtime_error readError(const std::filesystem::path& path, const std::string& cause) {
  return pngError("cannot read", path, cause);
}

std::runtime_error writeError(const std::filesystem::path& path, const std::string& cause) {
  return pngError("cannot write", path, cause);
}

#if PHONE_HAS_LIBPNG
// Frees what libpng's simplified API holds when the scope ends, success or not.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
};

#endif

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file; reading through stdio keeps errno's cause for the message.
[[maybe_unused]] std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw readError(path, std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  if (std::ferror(file.get())) throw readError(path, std::strerror(errno));
  return bytes;
}

void checkScale(const std::filesystem::path& path, int scale, const char* what) {
  if (scale < 1 || scale > 64)
    throw pngError(what, path, "scale " + std::to_string(scale) + " is not 1 to 64");
}

#if PHONE_HAS_LIBPNG
std::vector<uint8_t> encodePng(const std::filesystem::path& path, const std::vector<uint8_t>& rows,
                               int width, int height) {
  // The simplified writer adds no time chunk, so the same picture gives the same bytes.
  PngImage png;
  png.image.width = width;
  png.image.height = height;
  png.image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, rows.data(), 0, nullptr))
    throw writeError(path, png.image.message);
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png.image, bytes.data(), &size, 0, rows.data(), 0, nullptr))
    throw writeError(path, png.image.message);
  bytes.resize(size);
  return bytes;
}
#else
std::vector<uint8_t> encodePng(const std::filesystem::path&, const std::vector<uint8_t>& rows,
                               int width, int height) {
  return storedPng(rows, width, height);
}
#endif

}  // namespace

void writePng(const std::filesystem::path& path, const Picture& picture, int scale) {
  checkScale(path, scale, "cannot write");
  const int width = Picture::kWidth * scale;
  const int height = Picture::kHeight * scale;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb p = picture.pixel(x / scale, y / scale);
      uint8_t* out = &rows[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
    }
  }

  // Encoded in memory first so that a file error is reported with the system's cause.
  const std::vector<uint8_t> bytes = encodePng(path, rows, width, height);
  const size_t size = bytes.size();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw writeError(path, std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, size, file) == size;
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw writeError(path, std::strerror(written ? errno : writeErrno));
}

#if !PHONE_HAS_LIBPNG
Picture readPng(const std::filesystem::path& path, int) {
  throw readError(path, "this build reads no PNG files (it has no libpng)");
}
#else
Picture readPng(const std::filesystem::path& path, int scale) {
  checkScale(path, scale, "cannot read");
  const std::vector<uint8_t> bytes = fileBytes(path);

  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
    throw readError(path, png.image.message);
  const long width = png.image.width, height = png.image.height;
  if (width != long(Picture::kWidth) * scale || height != long(Picture::kHeight) * scale) {
    throw readError(path, std::to_string(width) + " x " + std::to_string(height) +
                              " pixels, not " + std::to_string(Picture::kWidth * scale) +
                              " x " + std::to_string(Picture::kHeight * scale));
  }
  png.image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rows(PNG_IMAGE_SIZE(png.image));
  if (!png_image_finish_read(&png.image, nullptr, rows.data(), 0, nullptr))
    throw readError(path, png.image.message);

  const auto at = [&](long x, long y) {
    const uint8_t* p = &rows[static_cast<size_t>(y * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  };
  Picture picture;
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 0; x < Picture::kWidth; ++x) {
      const Rgb colour = at(long(x) * scale, long(y) * scale);
      // Every pixel of the square, so that a file enlarged some other way is not taken for it.
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          if (!(at(long(x) * scale + dx, long(y) * scale + dy) == colour))
            throw readError(path, "the square of pixel (" + std::to_string(x) + ", " +
                                      std::to_string(y) + ") is not one colour, so the file is "
                                      "not a picture enlarged " + std::to_string(scale) +
                                      " times");
      picture.set(x, y, colour);
    }
  }
  return picture;
}
#endif

}  // namespace phone
