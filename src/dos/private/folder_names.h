// The folder cache of the 8.3 names: for each host folder, the names given in it, its last
// listing, and whether that listing still holds the whole folder. For the 8.3 rules and the
// look-up of names (short_names.h is their contract).
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dos/private/name_table.h"
#include "dos/private/short_names.h"

// A folder's size in bytes grows with its entries on the usual file systems, about this much
// an entry.
constexpr off_t FolderBytesPerEntry = 32;

// What tells that a folder has changed.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// Strings found by a string_view as well, with no string made for the look-up.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// The 8.3 names given in one host folder. An entry keeps its name while it exists, so a
// name stays stable for the run even when a later entry would have changed the choice.
struct FolderNames {
  NameTable given;
  // By "BASE.EXT": the next ~N to try, so that naming many look-alike entries stays linear.
  TextMap<unsigned> nextTail;
  uint64_t listings = 0;
  FolderListing entries;  // as the last listing found them
  // The folder as that listing found it, while the listing may be taken as the whole folder.
  std::optional<Stamp> whole;
  uint64_t spelt = 0;  // the spellings looked up since that listing
};

// The names of a host folder, by its real host path, so that two drives over one folder agree
// on its names; an empty record for a folder not seen before.
FolderNames& NamesOf(const std::string& folder);
// Whether the folder is still as its last listing found it.
bool StillWhole(const std::string& folder, const FolderNames& names);
