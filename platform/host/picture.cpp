// PNG files of pictures, through libpng; without libpng (the web build),
// written in stored blocks and not read.
#include "picture.h"

#include "user_files.h"

#if PHONE_HAS_LIBPNG
#include <png.h>

#include <csetjmp>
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

// The most a picture's file may hold at `scale`: its pixels stored without compression (a row
// filter byte each, deflate's stored blocks), and a megabyte of other chunks. No picture
// written at that scale is larger; anything else is refused before it is read.
[[maybe_unused]] size_t mostPngBytes(int scale) {
  const size_t rows = size_t(Picture::kHeight) * scale, row = size_t(Picture::kWidth) * scale * 3 + 1;
  const size_t raw = rows * row;
  return raw + raw / 1024 + (size_t(1) << 20);
}

void checkScale(const std::filesystem::path& path, int scale, const char* what) {
  if (scale < 1 || scale > 64)
    throw pngError(what, path, "scale " + std::to_string(scale) + " is not 1 to 64");
}

#if PHONE_HAS_LIBPNG
// One pass of libpng. Screens are large areas of few colours, which deflate finds without a
// row filter. Measured on the programs' screens (instructions a shot, file size): every filter
// tried on every row at level 6, as libpng's simplified writer does, 34M; no filter at level
// 6, 6-7.5M and smaller files; at level 3, 3-3.7M and files about one and a half times as
// large (1.5 to 4 KB); level 1 costs the same as 3 with larger files. No time chunk is
// written, so the same picture gives the same bytes.
std::vector<uint8_t> encodePng(const std::filesystem::path& path, const std::vector<uint8_t>& rows,
                               int width, int height) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw writeError(path, "out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw writeError(path, "the PNG encoder failed");
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rows.data() + static_cast<size_t>(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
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
  uint8_t* out = rows.data();
  for (int y = 0; y < height; ++y) {
    const Packed* in = picture.row(y / scale);
    for (int x = 0; x < Picture::kWidth; ++x) {
      const Rgb p = unpackRgb(in[x]);
      for (int k = 0; k < scale; ++k, out += 3) {
        out[0] = p.r;
        out[1] = p.g;
        out[2] = p.b;
      }
    }
  }

  // Encoded in memory first, then written by the rule of every output (a regular file replaced
  // whole, a device written through, nothing else touched).
  const std::vector<uint8_t> bytes = encodePng(path, rows, width, height);
  OutputFile::writeWhole(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

#if !PHONE_HAS_LIBPNG
Picture readPng(const std::filesystem::path& path, int) {
  throw readError(path, "this build reads no PNG files (it has no libpng)");
}
#else
Picture readPng(const std::filesystem::path& path, int scale) {
  checkScale(path, scale, "cannot read");
  const std::string bytes = readInputFile(path, mostPngBytes(scale));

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
