// DOS path resolution and mask matching over a fixed folder tree with links that lead in,
// out and nowhere. A resolved path never leaves its drive's folder, whatever the current
// directories and ".." do; the same path in 8.3 names names the same entry; an unmapped
// drive resolves nowhere; a search hands back only the entries its attributes ask for, and
// with wildcards exactly those of the whole listing whose 8.3 names the mask's fields match.
//
// Input: lines; every line but the last is a ChangeDir, the last is resolved and searched,
// with the attributes of the search taken from its first byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosfs.h"
#include "fuzz_support.h"

namespace {

std::string Real(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         std::free);
  return real ? std::string(real.get()) : std::string();
}

struct Tree {
  std::string drives[3];  // the real folders of C:, D: and E: (E: lies inside C:)
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

void MakeTree() {
  namespace fs = std::filesystem;
  const std::string top = ScratchFolder();
  for (const char* folder :
       {"c/FOLDER/SUB", "c/Long Folder Name/inner", "c/.hidden", "d/X/Y", "outside/secret"}) {
    fs::create_directories(top + "/" + folder);
  }
  for (const char* file :
       {"c/FILE.TXT", "c/a b.txt", "c/FOLDER/SUB/DEEP.TXT", "c/readme", "c/Mixed.Case.Name.txt",
        "c/FOLDER/x.y", "d/X/Y/Z.DAT", "outside/secret/KEY.TXT", "c/+plus=.[x]"}) {
    std::ofstream(top + "/" + file) << "bytes";
  }
  fs::create_symlink("FOLDER", top + "/c/INLINK");
  fs::create_symlink("../outside", top + "/c/OUTLINK");
  fs::create_symlink("../../outside/secret/KEY.TXT", top + "/c/FOLDER/OUTFILE");
  fs::create_symlink("/", top + "/c/ROOTLINK");
  fs::create_symlink("NOWHERE", top + "/c/BROKEN");
  fs::create_symlink("LOOP", top + "/c/LOOP");
  fs::create_symlink("..", top + "/c/FOLDER/UP");
  mkfifo((top + "/c/PIPE").c_str(), 0644);
  Tree& tree = TheTree();
  tree.drives[0] = Real(top + "/c");
  tree.drives[1] = Real(top + "/d");
  tree.drives[2] = Real(top + "/c/FOLDER");
}

bool Inside(const std::string& path, const std::string& root) {
  return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

// C:, D: and E: are mapped, in that order.
int DriveIndex(char letter) {
  const char upper =
      letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  return upper >= 'C' && upper <= 'E' ? upper - 'C' : -1;
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

int DriveOf(std::string_view path) {
  if (HasDrive(path)) return DriveIndex(path[0]);
  return DriveIndex(GetCurrentDir()[0]);
}

void CheckResolved(std::string_view dosPath, int drive) {
  const auto host = ResolveDosPath(dosPath);
  const std::string shown = "'" + Escaped(dosPath) + "' from " + GetCurrentDir();
  if (drive < 0) {
    Require(!host, "an unmapped drive resolves nowhere: " + shown);
    return;
  }
  if (!host) {
    Require(host.Error() != DosError::Ok, "a failed resolution says why: " + shown);
    return;
  }
  const std::string& root = TheTree().drives[drive];
  if (host->exists) {
    const std::string real = Real(host->path);
    Require(real.empty() || Inside(real, root),
            "a resolved path stays on its drive: " + shown + " gave " + host->path);
    // The same path in 8.3 names names the same entry.
    const auto named = DosNamesOf(dosPath);
    Require(named.has_value(), "an existing entry has its path in 8.3 names: " + shown);
    const auto again = ResolveDosPath(*named);
    Require(
        again && again->exists && Real(again->path) == real,
        "the path in 8.3 names resolves to the same entry: " + shown + " as " + Escaped(*named));
  } else {
    const size_t slash = host->path.rfind('/');
    Require(slash != std::string::npos && Inside(Real(host->path.substr(0, slash)), root),
            "a new name's folder stays on its drive: " + shown + " gave " + host->path);
  }
}

// DOS's comparison of a mask with an 8.3 name, written out field by field.
bool MaskMatches(std::string_view mask, std::string_view name) {
  const auto field = [](std::string_view text, bool ext) {
    const size_t dot = text.find('.');
    if (ext) return dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    return text.substr(0, dot);
  };
  for (const bool ext : {false, true}) {
    const std::string_view m = field(mask, ext);
    const std::string_view n = field(name, ext);
    const size_t width = ext ? 3 : 8;
    for (size_t i = 0; i < width; ++i) {
      const char mc = i < m.size() ? m[i] : ' ';
      if (mc == '*') break;
      if (mc == '?') continue;
      const char nc = i < n.size() ? n[i] : ' ';
      const auto upper = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      };
      if (upper(mc) != nc) return false;
    }
  }
  return true;
}

std::vector<FoundEntry> Search(std::string_view mask, uint8_t attr, DosError& status) {
  SearchRec search;
  std::vector<FoundEntry> found;
  status = FindFirst(mask, attr, search);
  const DosError first = status;
  for (int guard = 0; status == DosError::Ok && guard < 1000; ++guard) {
    found.push_back(search.found);
    status = FindNext(search);
  }
  Require(first != DosError::Ok || status == DosError::NoMoreFiles,
          "a search ends with no more files");
  status = first;
  return found;
}

void CheckSearch(std::string_view mask, uint8_t attr, int drive) {
  DosError status = DosError::Ok;
  const std::vector<FoundEntry> found = Search(mask, attr, status);
  const std::string shown = "'" + Escaped(mask) + "' attr " + std::to_string(attr);
  for (const FoundEntry& entry : found) {
    Require(entry.name.size() <= 12, "a found name is an 8.3 name: " + shown);
    Require((entry.attr & (HiddenAttr | SysFileAttr | DirectoryAttr) & ~attr) == 0,
            "a search finds only what its attributes ask for: " + shown + " found " + entry.name);
  }
  if (drive < 0)
    Require(status != DosError::Ok, "an unmapped drive has nothing to search: " + shown);
  size_t cut = mask.find_last_of("\\/");
  if (cut == std::string_view::npos && HasDrive(mask)) cut = 1;
  const std::string_view folder = mask.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
  const std::string_view name = mask.substr(folder.size());
  if (status != DosError::Ok || name.find_first_of("*?") == std::string_view::npos) return;
  // The whole listing of the same folder, filtered by the model, gives the same entries.
  DosError allStatus = DosError::Ok;
  const auto all =
      Search(std::string(folder) + "*.*", HiddenAttr | SysFileAttr | DirectoryAttr, allStatus);
  std::vector<std::string> expected;
  for (const FoundEntry& entry : all) {
    if (entry.name == "." || entry.name == "..") continue;
    if ((entry.attr & (HiddenAttr | SysFileAttr | DirectoryAttr) & ~attr) == 0 &&
        MaskMatches(name, entry.name)) {
      expected.push_back(entry.name);
    }
  }
  std::vector<std::string> got;
  for (const FoundEntry& entry : found) {
    if (entry.name != "." && entry.name != "..") got.push_back(entry.name);
  }
  Require(got == expected, "a mask finds the entries whose fields it matches: " + shown);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeTree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  ResetDosFs();
  const Tree& tree = TheTree();
  Require(MapDrive('C', tree.drives[0]) && MapDrive('D', tree.drives[1]) &&
              MapDrive('E', tree.drives[2]),
          "the drives map");
  for (int changes = 0; changes < 8; ++changes) {
    const size_t end = input.find('\n');
    if (end == std::string_view::npos) break;
    ChangeDir(input.substr(0, end));
    input.remove_prefix(end + 1);
    const std::string current = GetCurrentDir();
    Require(current.size() >= 3 && current[1] == ':' && current[2] == '\\',
            "the current directory is a drive's path: " + current);
    CheckResolved(current, DriveOf(current));
  }
  const uint8_t attr = input.empty() ? 0 : static_cast<uint8_t>(input.front());
  CheckResolved(input, DriveOf(input));
  CheckSearch(input, attr, DriveOf(input));
  return 0;
}
