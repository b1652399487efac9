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

// A routine's name as its source has it (the phone's C++ names are mangled as the host's).
std::string readable(const std::string& name) {
  if (!name.starts_with("_Z")) return name;
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : name;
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
  routines_.push_back({"(firmware)", true, 0, 0});
  byName_["(firmware)"] = kFirmware;
}

Profiler::~Profiler() {
  if (image_) image_->unwatch(*this);
}

void Profiler::attach(PhoneImage& image) {
  if (image_) image_->unwatch(*this);
  image_ = &image;
  imageName_ = image.path().filename().string();
  places_.clear();
  image.watch(*this);
}

void Profiler::imageGone() {
  image_ = nullptr;
  places_.clear();
}

void Profiler::started() {
  startupInstructions_ = instructions_;
  startupCalls_ = platformCalls_;
}

// A routine by name (an image loaded again adds to the same ones); two routines of one name
// (file-local ones of two files) are told apart by address.
int Profiler::routineNamed(const std::string& name, bool platform, uint32_t address) {
  auto [it, fresh] = byName_.try_emplace(name, int(routines_.size()));
  if (fresh) routines_.push_back({name, platform, address, 0});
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

void Profiler::enter(int routine, uint32_t returnAddress) {
  stack_.push_back({routine, returnAddress, instructions_});
}

// The routine on top returns: its call is counted with what it ran, callees included.
void Profiler::leave() {
  const Frame frame = stack_.back();
  stack_.pop_back();
  const int caller = stack_.empty() ? kFirmware : stack_.back().routine;
  Calls& calls = calls_[{caller, frame.routine}];
  ++calls.count;
  calls.inclusive += instructions_ - frame.start;
}

void Profiler::callBegins(uint32_t routine, unsigned) {
  runs_.push_back(stack_.size());
  enter(placeOf(routine).routine, 0);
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
      enter(place.routine, link);
      if (routines_[size_t(place.routine)].platform) ++platformCalls_;
    }
  }
  routines_[size_t(place.routine)].self += count;
  instructions_ += count;
  lastBlock_ = address;
  lastEnd_ = address + 4 * count;
}

std::string Profiler::text() const {
  std::string out = "# callgrind format\nversion: 1\ncreator: phone\n";
  out += "cmd: " + command_ + "\npositions: line\nevents: Ir\n";
  out += "summary: " + std::to_string(instructions_) + "\n";
  const auto file = [&](const Routine& r) { return r.platform ? kPlatformFile : imageName_; };
  for (size_t i = 0; i < routines_.size(); ++i) {
    const Routine& r = routines_[i];
    auto first = calls_.lower_bound({int(i), 0});
    const bool calls = first != calls_.end() && first->first.first == int(i);
    if (!r.self && !calls) continue;
    out += "\nob=" + file(r) + "\nfl=" + file(r) + "\nfn=" + r.name + "\n";
    out += "0 " + std::to_string(r.self) + "\n";
    for (auto it = first; it != calls_.end() && it->first.first == int(i); ++it) {
      const Routine& callee = routines_[size_t(it->first.second)];
      out += "cob=" + file(callee) + "\ncfl=" + file(callee) + "\ncfn=" + callee.name + "\n";
      out += "calls=" + std::to_string(it->second.count) + " 0\n0 " +
             std::to_string(it->second.inclusive) + "\n";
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
