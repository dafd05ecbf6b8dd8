// The 8.3 names of host folders' entries, and the look-up of a path component in a host
// folder, for the DOS file system.
//
// Every entry gets its name once and keeps it for the run while it exists: its own name in
// upper case when that is a valid 8.3 name that no other entry has ignoring case and no
// entry has been given, otherwise a generated NAME~N.EXT. A folder is listed to name its
// new entries; when it has changed only the entries it had not held before are named. A
// look-up does the host work its answer needs: a name that exists as it is typed is found
// without listing the folder, and a folder's last listing answers the rest while the folder
// is as it was then; the answer is always the entry that listing the folder now would give.
// Its cost does not grow with a name's letters: a name is looked up in the cases of at most
// six letters, and only while that has not cost a folder more than listing it would; else
// the folder is listed, once, and its names answer from then on.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"

struct HostEntry {
  std::string hostName;
  std::string dosName;              // empty where a look-up was not asked for the name
  unsigned char type = DT_UNKNOWN;  // a DT_ value, as readdir gives it
};

// A host path of an entry of a host folder.
std::string JoinHost(const std::string& folder, std::string_view name);

// A valid 8.3 name of the characters DOS allows, less those above 127: the host cannot
// tell which code page such a byte would stand for.
bool IsShortName(std::string_view name);

// The entries of a host folder as one listing found them; a later listing makes another.
using FolderListing = std::shared_ptr<const std::vector<HostEntry>>;

// Every entry of a host folder but "." and "..", with its 8.3 name; the entries seen for
// the first time are named, in host-name byte order so that the outcome does not hang on
// the order the host lists them in. The DOS error when the folder cannot be read.
DosResult<FolderListing> ListFolder(const std::string& folder);

// The folder's last listing, while the folder is still as that listing found it: what
// listing it again would find. Nothing otherwise.
std::optional<FolderListing> WholeListing(const std::string& folder);

// The entry a path component names in a host folder: the one whose 8.3 name it is, else the
// one whose host name it is, else the first in host-name byte order whose host name it is
// ignoring case. With withName its 8.3 name too. DosError::FileNotFound when there is none.
DosResult<HostEntry> LookUpEntry(const std::string& folder, std::string_view part, bool withName);

// The 8.3 name of the entry of a host folder that has exactly this host name.
std::optional<std::string> DosNameOfHostEntry(const std::string& folder, std::string_view hostName);

// No name given is remembered any more.
void ForgetFolderNames();

// For the folder cache, which lists folders: names the entries a listing found for the first
// time (fresh, their places in found). A valid 8.3 name keeps its own name (upper-cased) when
// no other entry has the same name ignoring case and no entry has that name already; every
// other entry gets a generated one, in host-name byte order.
struct FolderNames;
void NameNewEntries(FolderNames& names, std::vector<HostEntry>& found,
                    const std::vector<size_t>& fresh, uint64_t listing);
