// phone-gallery OUTDIR [PAGE...]: writes the gallery's pages (all, or those named) as PNGs.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

#include "display.h"
#include "pages.h"
#include "picture.h"
#include "platform.h"

namespace {

// The page's area magnified by whole pixels onto a screen-sized picture.
phone::Picture magnified(const phone::Picture& screen, const phone::gallery::Area& a) {
  using phone::Picture;
  // Takes the largest whole factor at which the area still fits the picture in both directions,
  // and never less than 1. For example, a 44 x 55 area on 176 x 220 gives min(4, 4) = 4.
  const int factor = std::max(1, std::min(Picture::kWidth / a.w, Picture::kHeight / a.h));
  Picture out;
  // Both loops stop at the picture edge, in case the area exceeds the picture at factor 1.
  for (int y = 0; y < a.h * factor && y < Picture::kHeight; ++y)
    for (int x = 0; x < a.w * factor && x < Picture::kWidth; ++x) {
      const int sx = a.x + x / factor, sy = a.y + y / factor;
      // Source pixels outside the screen are skipped, leaving those output pixels unset.
      if (Picture::contains(sx, sy)) out.set(x, y, screen.pixel(sx, sy));
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::printf("usage: phone-gallery OUTDIR [PAGE...]\npages:");
    for (const auto& page : phone::gallery::pages()) std::printf(" %s", page.name.c_str());
    std::printf("\n");
    // No output directory is a usage error (2); an explicit --help is not (0).
    return argc < 2 ? 2 : 0;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // The names after the directory; an empty set means every page.
    const std::set<std::string> wanted(argv + 2, argv + argc);
    int written = 0;
    for (const auto& page : phone::gallery::pages()) {
      if (!wanted.empty() && !wanted.contains(page.name)) continue;
      // Each page draws on a freshly reset platform, so no page sees another's pixels.
      phone::platform().reset();
      page.draw();
      const auto file = dir / (page.name + ".png");
      phone::writePng(file, magnified(phone::platform().display().frame(), page.area),
                      page.scale);
      std::printf("%s\n", file.c_str());
      ++written;
    }
    // No page written, whether because no name matched or because there were no pages, exits with
    // 2.
    if (written == 0) {
      std::fprintf(stderr, "phone-gallery: no page of that name\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "phone-gallery: %s\n", e.what());
    return 1;
  }
  return 0;
}
