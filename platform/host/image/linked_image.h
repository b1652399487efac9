// Program code linked into the front-end itself (the web build, where nothing is opened at run
// time): its entry is the linked program's Lib, and names resolve through a lookup the
// front-end gives, since there is no symbol table to search.
#pragma once

#include <functional>
#include <string_view>

#include "native.h"

namespace phone {

class LinkedImage final : public NativeImage {
 public:
  using Lookup = std::function<Address(std::string_view name)>;

  // `path` names the image as a file would (its stem names the program file); `entry` is the
  // linked Lib; `lookup` answers find() (0 for an unknown name; none: every name is unknown).
  LinkedImage(std::filesystem::path path, Address entry, Lookup lookup = {})
      : NativeImage(std::move(path)), entry_(entry), lookup_(std::move(lookup)) {}

  Address entry() const override { return entry_; }
  Address find(std::string_view name) const override { return lookup_ ? lookup_(name) : 0; }

 private:
  Address entry_;
  Lookup lookup_;
};

}  // namespace phone
