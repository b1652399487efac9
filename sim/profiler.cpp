#include "profiler.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "image/phone_image.h"
#include "user_files.h"

namespace phone::sim {

namespace {

constexpr const char* kPlatformFile = "(platform)";
// Files of the profile that are no source file: the image (its code outside the line table) and
// the platform (its calls' stubs).
constexpr int kImageFile = 0, kPlatformFileId = 1;

// A routine's name as its source has it (the phone's C++ names are mangled as the host's).
std::string readable(const std::string& name) {
  if (!name.starts_with("_Z")) return name;
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : name;
}

// The image's line table, its sections where the loader put them: from the image's file, read
// again (bounded as the loader bounds it). An image that cannot be read again has none.
LineTable readLines(const PhoneImage& image) {
  std::string bytes;
  try {
    bytes = readInputFile(image.path(), PhoneImage::kMaxFileBytes, "image");
  } catch (const std::runtime_error&) {
    return {};
  }
  if (bytes.empty()) return {};
  const std::vector<uint8_t> file(bytes.begin(), bytes.end());
  const auto& placed = image.placedSections();
  return LineTable::read(file, [&](uint32_t index) -> std::optional<uint32_t> {
    for (const PlacedSection& s : placed)
      if (s.index == index) return s.address;
    return std::nullopt;
  });
}

std::string hex8(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

}  // namespace

Profiler::Profiler(std::filesystem::path path, std::string command)
    : path_(std::move(path)), command_(std::move(command)) {
  // Opened now: what would stop the write at the end is refused before the run.
  out_.emplace(path_, OutputRules::named("profile"));
  routines_.push_back({"(firmware)", true, 0, {kPlatformFileId, 0}, 0, {}});
  byName_["(firmware)"] = kFirmware;
  files_ = {"", kPlatformFile};
}

Profiler::~Profiler() {
  if (image_) image_->unwatch(*this);
}

void Profiler::attach(PhoneImage& image) {
  if (image_) image_->unwatch(*this);
  image_ = &image;
  imageName_ = image.path().filename().string();
  places_.clear();
  blockRuns_.clear();
  lineTable_ = readLines(image);
  tableFiles_.clear();
  for (const std::string& path : lineTable_.files()) tableFiles_.push_back(fileNamed(path));
  image.watch(*this);
}

void Profiler::imageGone() {
  image_ = nullptr;
  places_.clear();
  blockRuns_.clear();
}

int Profiler::fileNamed(const std::string& path) {
  auto [it, fresh] = fileIds_.try_emplace(path, int(files_.size()));
  if (fresh) files_.push_back(path);
  return it->second;
}

Profiler::Position Profiler::positionOf(uint32_t address) {
  if (const auto line = lineTable_.at(address); line && line->file < tableFiles_.size())
    return {tableFiles_[line->file], line->line};
  return {kImageFile, 0};
}

// A block's instructions by line: a run for each row of the line table it crosses.
const std::vector<Profiler::Run>& Profiler::runsOf(uint32_t address, uint32_t count) {
  auto [it, fresh] = blockRuns_.try_emplace(uint64_t(address) << 32 | count);
  if (!fresh) return it->second;
  for (uint32_t i = 0; i < count;) {
    const uint32_t at = address + 4 * i, end = lineTable_.rowEnd(at);
    uint32_t next = end > at ? std::min<uint64_t>(count, (uint64_t(end) - address + 3) / 4) : count;
    if (next <= i) next = i + 1;
    it->second.push_back({positionOf(at), next - i});
    i = next;
  }
  return it->second;
}

void Profiler::started() {
  startupInstructions_ = instructions_;
  startupCalls_ = platformCalls_;
}

// A routine by name (an image loaded again adds to the same ones); two routines of one name
// (file-local ones of two files) are told apart by address.
int Profiler::routineNamed(const std::string& name, bool platform, uint32_t address) {
  auto [it, fresh] = byName_.try_emplace(name, int(routines_.size()));
  if (fresh)
    routines_.push_back({name, platform, address,
                         platform ? Position{kPlatformFileId, 0} : positionOf(address), 0, {}});
  else if (routines_[size_t(it->second)].address != address && !platform)
    return routineNamed(name + " [" + hex8(address) + "]", platform, address);
  return it->second;
}

// The routine an address belongs to: a platform call's stub, the program's routine that
// begins last before it, or (outside both) the address itself.
const Profiler::Place& Profiler::placeOf(uint32_t address) {
  if (auto known = places_.find(address); known != places_.end()) return known->second;
  Place place{};
  if (const std::string_view call = image_->platformCallAt(address); !call.empty()) {
    place.routine = routineNamed(std::string(call), true, address & ~7u);
    place.entry = (address & 7) == 0;
  } else {
    const auto& routines = image_->routines();
    auto it = routines.upper_bound(address);
    if (it == routines.begin() || address >= image_->codeEnd()) {
      place.routine = routineNamed(hex8(address), false, address);
    } else {
      --it;
      place.routine = routineNamed(readable(it->second), false, it->first);
      place.entry = it->first == address;
    }
  }
  return places_.emplace(address, place).first->second;
}

void Profiler::enter(int routine, uint32_t returnAddress, Position site) {
  stack_.push_back({routine, returnAddress, instructions_, site});
}

// The routine on top returns: its call is counted with what it ran, callees included.
void Profiler::leave() {
  const Frame frame = stack_.back();
  stack_.pop_back();
  const int caller = stack_.empty() ? kFirmware : stack_.back().routine;
  Calls& calls = calls_[{caller, frame.routine, frame.site}];
  ++calls.count;
  calls.inclusive += instructions_ - frame.start;
}

void Profiler::callBegins(uint32_t routine, unsigned) {
  runs_.push_back(stack_.size());
  enter(placeOf(routine).routine, 0, {kPlatformFileId, 0});
  entry_ = routine;
  entering_ = true;
}

void Profiler::callEnds(unsigned) {
  if (runs_.empty()) return;
  while (stack_.size() > runs_.back()) leave();
  runs_.pop_back();
  entering_ = false;
  lastBlock_ = lastEnd_ = 0;
}

void Profiler::block(uint32_t address, uint32_t count) {
  // Returns: the calls above the one into the program that wait for this address.
  const size_t base = runs_.empty() ? 0 : runs_.back() + 1;
  while (stack_.size() > base && stack_.back().returnAddress == address) leave();
  const Place& place = placeOf(address);
  if (entering_ && address == entry_) {
    entering_ = false;
  } else if (place.entry) {
    const uint32_t link = image_->reg(14);
    if (link == lastEnd_ || place.routine != placeOf(lastBlock_).routine) {
      // Called from the last instruction of the block before (a `bl`, or a tail call's `b`).
      enter(place.routine, link, lastEnd_ ? positionOf(lastEnd_ - 4) : Position{});
      if (routines_[size_t(place.routine)].platform) ++platformCalls_;
    }
  }
  Routine& routine = routines_[size_t(place.routine)];
  routine.self += count;
  if (routine.platform) routine.lines[routine.first] += count;
  else
    for (const Run& run : runsOf(address, count)) routine.lines[run.at] += run.count;
  instructions_ += count;
  lastBlock_ = address;
  lastEnd_ = address + 4 * count;
}

// The file a routine is shown in: where it begins, unless that is a header whose code was
// inlined at its start; then the source file that holds most of its instructions.
int Profiler::homeFile(const Routine& r) const {
  const auto header = [&](int f) {
    const std::string& name = files_[size_t(f)];
    return f > kPlatformFileId && (name.ends_with(".h") || name.ends_with(".hpp"));
  };
  if (!header(r.first.file)) return r.first.file;
  std::map<int, uint64_t> costs;
  for (const auto& [position, cost] : r.lines)
    if (position.file > kPlatformFileId && !header(position.file)) costs[position.file] += cost;
  int home = r.first.file;
  uint64_t most = 0;
  for (const auto& [f, cost] : costs)
    if (cost > most) home = f, most = cost;
  return home;
}

std::string Profiler::text() const {
  std::string out = "# callgrind format\nversion: 1\ncreator: phone\n";
  out += "cmd: " + command_ + "\npositions: line\nevents: Ir\n";
  out += "summary: " + std::to_string(instructions_) + "\n";
  const auto object = [&](const Routine& r) { return r.platform ? kPlatformFile : imageName_; };
  const auto file = [&](int f) { return f == kImageFile ? imageName_ : files_[size_t(f)]; };
  std::vector<int> homes;
  for (const Routine& r : routines_) homes.push_back(homeFile(r));
  for (size_t i = 0; i < routines_.size(); ++i) {
    const Routine& r = routines_[i];
    auto first = calls_.lower_bound({int(i), 0, {}});
    const bool calls = first != calls_.end() && first->first.caller == int(i);
    if (!r.self && !calls) continue;
    const int home = homes[i];
    out += "\nob=" + object(r) + "\nfl=" + file(home) + "\nfn=" + r.name + "\n";
    // Lines of another file (code inlined from a header) come under fi=.
    int current = home;
    const auto at = [&](Position p) {
      if (p.file != current) out += (p.file == home ? "fe=" : "fi=") + file(p.file) + "\n";
      current = p.file;
      return std::to_string(p.line);
    };
    for (const auto& [position, cost] : r.lines) out += at(position) + " " + std::to_string(cost) + "\n";
    if (r.lines.empty()) out += "0 0\n";
    for (auto it = first; it != calls_.end() && it->first.caller == int(i); ++it) {
      const Routine& callee = routines_[size_t(it->first.callee)];
      const std::string site = at(it->first.site.file == kImageFile && !it->first.site.line
                                      ? Position{current, 0} : it->first.site);
      out += "cob=" + object(callee) + "\ncfl=" + file(homes[size_t(it->first.callee)]) +
             "\ncfn=" + callee.name + "\n";
      out += "calls=" + std::to_string(it->second.count) + " " + std::to_string(callee.first.line) +
             "\n" + site + " " + std::to_string(it->second.inclusive) + "\n";
    }
  }
  return out;
}

std::string Profiler::finish(uint64_t keys) {
  if (image_) image_->unwatch(*this);
  image_ = nullptr;
  while (!stack_.empty()) leave();  // a run that ended inside a call: what ran still counts
  runs_.clear();

  out_->write(text());
  out_->commit();

  const uint64_t instructions = instructions_ - startupInstructions_;
  const uint64_t calls = platformCalls_ - startupCalls_;
  std::string line = "profile " + path_.string() + ": ";
  if (keys == 0)
    return line + "no key was pressed; the run took " + std::to_string(instructions_) +
           " instructions and " + std::to_string(platformCalls_) + " platform calls";
  return line + "per key on average " + std::to_string(instructions / keys) + " instructions and " +
         std::to_string(calls / keys) + " platform calls (" + std::to_string(keys) +
         (keys == 1 ? " key" : " keys") + "; start-up " + std::to_string(startupInstructions_) +
         " instructions and " + std::to_string(startupCalls_) + " platform calls)";
}

}  // namespace phone::sim
