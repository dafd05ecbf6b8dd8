// The 8.3 names of host entries with fuzzed names. Every entry of a folder is listed once
// under a valid 8.3 name, no two alike; a valid 8.3 host name that no other entry shares
// (ignoring case) keeps its own name, upper-cased; each name resolves back to its own
// entry, whose DOS path names it; and a name, once given, stays while entries come and go.
//
// Input: host names separated by '/', in two batches split at the first byte 0: the first
// batch is made and listed, then the second is added and a third of the first removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosfs.h"
#include "fuzz_support.h"

namespace {

const std::string& Folder() {
  static const std::string folder = ScratchFolder() + "/names";
  return folder;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  return upper;
}

bool DosNameChar(char c, bool upperOnly) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (!upperOnly && c >= 'a' && c <= 'z') return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// A base of one to eight characters and an optional extension of one to three, of the
// characters DOS allows in a name.
bool ValidShortName(std::string_view name, bool upperOnly) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  const auto allowed = [upperOnly](char c) { return DosNameChar(c, upperOnly); };
  return std::all_of(base.begin(), base.end(), allowed) &&
         std::all_of(ext.begin(), ext.end(), allowed);
}

// Makes the entries that can be made (a file, or a folder for names with an odd first
// byte) and returns the host names made.
std::vector<std::string> MakeEntries(std::string_view names) {
  std::vector<std::string> made;
  while (!names.empty() && made.size() < 24) {
    const size_t end = names.find('/');
    const std::string name(names.substr(0, end));
    names = end == std::string_view::npos ? std::string_view{} : names.substr(end + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
        name.find('\0') != std::string::npos) {
      continue;
    }
    const std::string path = Folder() + "/" + name;
    const bool ok = (name.front() & 1) ? mkdir(path.c_str(), 0755) == 0 : [&path] {
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      return fd >= 0 && close(fd) == 0;
    }();
    if (ok) made.push_back(name);
  }
  return made;
}

// The folder's 8.3 names by host name, checked as a listing must be.
std::map<std::string, std::string> ListAndCheck(const std::set<std::string>& hostNames) {
  SearchRec search;
  std::vector<std::string> listed;
  for (DosError status = FindFirst("D:\\*.*", HiddenAttr | SysFileAttr | DirectoryAttr, search);
       status == DosError::Ok; status = FindNext(search)) {
    listed.push_back(search.found.name);
  }
  Require(listed.size() == hostNames.size(), "every entry is listed once");
  Require(std::is_sorted(listed.begin(), listed.end()), "a listing is in 8.3 name order");
  Require(std::adjacent_find(listed.begin(), listed.end()) == listed.end(),
          "no two entries share an 8.3 name");
  std::map<std::string, std::string> byHost;
  for (const std::string& name : listed) {
    Require(ValidShortName(name, true), "a listed name is a valid 8.3 name: " + Escaped(name));
    const auto host = ResolveDosPath("D:\\" + name);
    Require(host && host->exists && host->path.starts_with(Folder() + "/"),
            "an 8.3 name resolves to an entry of its folder: " + name);
    const std::string hostName = host->path.substr(Folder().size() + 1);
    Require(hostNames.contains(hostName),
            "an 8.3 name resolves to an entry made: " + name + " gave " + Escaped(hostName));
    Require(DosPathOfHost(host->path) == "D:\\" + name,
            "an entry's DOS path is its 8.3 name: " + Escaped(hostName));
    Require(byHost.emplace(hostName, name).second,
            "two 8.3 names resolve to one entry: " + Escaped(hostName));
  }
  return byHost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  Require(std::filesystem::create_directory(Folder()), "the names folder is made");
  ResetDosFs();
  Require(MapDrive('D', Folder()), "the names folder maps to D:");

  const std::vector<std::string> first = MakeEntries(input.substr(0, split));
  std::set<std::string> present(first.begin(), first.end());
  const auto firstNames = ListAndCheck(present);
  std::map<std::string, int> sameUpper;
  for (const std::string& name : first) ++sameUpper[UpperCase(name)];
  for (const std::string& name : first) {
    if (ValidShortName(name, false) && sameUpper[UpperCase(name)] == 1) {
      Require(firstNames.at(name) == UpperCase(name),
              "a valid 8.3 host name keeps its own name: " + Escaped(name));
    }
  }
  if (split == std::string_view::npos) return 0;

  for (size_t i = 0; i < first.size(); i += 3) {
    std::filesystem::remove(Folder() + "/" + first[i], ignored);
    present.erase(first[i]);
  }
  const std::vector<std::string> second = MakeEntries(input.substr(split + 1));
  present.insert(second.begin(), second.end());
  const auto laterNames = ListAndCheck(present);
  for (const auto& [hostName, dosName] : laterNames) {
    const auto earlier = firstNames.find(hostName);
    if (earlier != firstNames.end()) {
      Require(earlier->second == dosName, "an 8.3 name stays for the run: " + Escaped(hostName));
    }
  }
  return 0;
}
