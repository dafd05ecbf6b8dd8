#include "dos/private/short_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "dos/private/folder_names.h"
#include "machine/ascii.h"

namespace {

// The characters of 8.3 names, letters and digits and these, by byte: naming a listing
// asks for every character of every new name.
constexpr std::array<bool, 256> NameChars = [] {
  std::array<bool, 256> chars{};
  for (const unsigned char c : std::string_view("!#$%&'()-@^_`{}~0123456789")) chars[c] = true;
  for (unsigned char c = 'A'; c <= 'Z'; ++c) chars[c] = chars[c + 'a' - 'A'] = true;
  return chars;
}();

bool IsNameChar(char c) {
  return NameChars[static_cast<unsigned char>(c)];
}

// What a generated name keeps of each byte of a host name: a character of 8.3 names
// upper-cased, "_" for each of + , ; = [ ], and nothing (0) for every other.
constexpr std::array<char, 256> KeptChars = [] {
  std::array<char, 256> kept{};
  for (size_t c = 0; c < kept.size(); ++c) {
    if (NameChars[c]) kept[c] = AsciiUpper(static_cast<char>(c));
  }
  for (const unsigned char c : std::string_view("+,;=[]")) kept[c] = '_';
  return kept;
}();

// The characters of a part of a host name that a generated name keeps (KeptChars), at most
// Most of them.
template <size_t Most>
std::string_view KeptPart(std::string_view part, std::array<char, Most>& kept) {
  size_t size = 0;
  for (const char c : part) {
    if (size == Most) break;
    if (const char k = KeptChars[static_cast<unsigned char>(c)]; k != 0) kept[size++] = k;
  }
  return {kept.data(), size};
}

// Gives a new entry a generated name, and returns it. Generated names follow the rule FAT
// tools use: the host name without leading dots, its base and extension (after the last dot)
// as KeptPart keeps them, and a ~N that no other entry of the folder has as its 8.3 name or
// (ignoring case) as its host name.
ShortName GiveGeneratedName(FolderNames& names, std::string_view hostName,
                            const TextMap<int>& hostShortNames, uint64_t listing) {
  const size_t start = hostName.find_first_not_of('.');
  const std::string_view rest = start == std::string::npos ? "" : hostName.substr(start);
  const size_t dot = rest.rfind('.');
  std::array<char, 8> baseChars{};
  std::array<char, 3> extChars{};
  std::string_view base = KeptPart(rest.substr(0, dot), baseChars);
  const std::string_view ext =
      dot == std::string_view::npos ? "" : KeptPart(rest.substr(dot + 1), extChars);
  if (base.empty()) base = "_";
  std::array<char, 12> stemChars{};
  std::string_view stem(stemChars.data(), base.size() + 1 + ext.size());
  base.copy(stemChars.data(), base.size());
  stemChars[base.size()] = '.';
  ext.copy(stemChars.data() + base.size() + 1, ext.size());
  auto tail = names.nextTail.find(stem);
  if (tail == names.nextTail.end()) tail = names.nextTail.emplace(std::string(stem), 0).first;
  for (;;) {
    std::array<char, 10> digits{};
    const size_t digitCount =
        std::to_chars(digits.begin(), digits.end(), ++tail->second).ptr - digits.begin();
    std::array<char, ShortName::Capacity> chars{};
    const size_t kept = std::min(base.size(), 7 - std::min<size_t>(digitCount, 6));
    size_t size = base.copy(chars.data(), kept);
    chars[size++] = '~';
    size += std::string_view(digits.data(), digitCount).copy(chars.data() + size, digitCount);
    if (!ext.empty()) {
      chars[size++] = '.';
      size += ext.copy(chars.data() + size, ext.size());
    }
    const std::string_view name(chars.data(), size);
    if (hostShortNames.find(name) == hostShortNames.end() &&
        names.given.AddIfFree(hostName, name, listing)) {
      return ShortName(name);
    }
  }
}

// Sorts places in entries by the entries' host names. Look-alike names share a long start:
// they are told apart by the eight bytes after what all of them share, read as one number
// (a name that ends there reads as zeros beyond its end, and no name holds a zero byte), and
// compared whole only where those are the same.
void SortByHostName(std::vector<size_t>& places, const std::vector<HostEntry>& entries) {
  if (places.size() < 2) return;
  const std::string_view first = entries[places.front()].hostName;
  size_t shared = first.size();
  for (const size_t place : places) {
    const std::string_view name = entries[place].hostName;
    shared =
        std::mismatch(first.begin(), first.begin() + std::min(shared, name.size()), name.begin())
            .first -
        first.begin();
  }
  struct Keyed {
    uint64_t key = 0;
    size_t place = 0;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(places.size());
  for (const size_t place : places) {
    const std::string_view name = entries[place].hostName;
    uint64_t key = 0;
    for (size_t i = shared; i < shared + 8; ++i) {
      key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    }
    keyed.push_back({key, place});
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return entries[a.place].hostName < entries[b.place].hostName;
  });
  for (size_t i = 0; i < keyed.size(); ++i) places[i] = keyed[i].place;
}

}  // namespace

void NameNewEntries(FolderNames& names, std::vector<HostEntry>& found,
                    const std::vector<size_t>& fresh, uint64_t listing) {
  TextMap<int> sameName;  // the upper-cased valid 8.3 host names
  for (const HostEntry& entry : found) {
    if (IsShortName(entry.hostName)) ++sameName[AsciiUpperCase(entry.hostName)];
  }
  size_t hostBytes = 0;
  for (const size_t i : fresh) hostBytes += found[i].hostName.size();
  names.given.Reserve(fresh.size(), hostBytes);
  // No other entry of the listing can take an entry's own name, so the order these are given
  // in changes nothing: they go in the listing's order, the order their names lie in memory.
  std::vector<size_t> unnamed;
  for (const size_t i : fresh) {
    HostEntry& entry = found[i];
    if (IsShortName(entry.hostName)) {
      std::string upper = AsciiUpperCase(entry.hostName);
      if (sameName.find(upper)->second == 1 &&
          names.given.AddIfFree(entry.hostName, upper, listing)) {
        entry.dosName = std::move(upper);
        continue;
      }
    }
    unnamed.push_back(i);
  }
  SortByHostName(unnamed, found);
  // Host-name order is not the order the entries and their names lie in memory: each is
  // fetched some entries ahead, so that naming a large folder does not wait on memory.
  constexpr size_t Ahead = 8;
  for (size_t k = 0; k < unnamed.size(); ++k) {
    if (k + 2 * Ahead < unnamed.size()) __builtin_prefetch(&found[unnamed[k + 2 * Ahead]]);
    if (k + Ahead < unnamed.size()) __builtin_prefetch(found[unnamed[k + Ahead]].hostName.data());
    HostEntry& entry = found[unnamed[k]];
    entry.dosName = GiveGeneratedName(names, entry.hostName, sameName, listing).View();
  }
}

std::string JoinHost(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

bool IsShortName(std::string_view name) {
  // Eight and three with the dot between, at the most: most names of a large folder are longer.
  if (name.size() > 12) return false;
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsNameChar) &&
         std::all_of(ext.begin(), ext.end(), IsNameChar);
}
