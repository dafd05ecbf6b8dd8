// The DOS file system over host folders.
//
// Drives A: to Z: map to host folders (C: is the host root unless mapped otherwise); each
// drive has its own current directory, and at start-up the current drive and directory are
// those of the host's current directory. The host process's own current directory never
// changes. DOS paths take "\" or "/", a drive letter and colon, "." and ".."; doubled
// separators count as one and ".." at a drive's root stays there, so no path leaves the
// drive's folder. Every host entry has an 8.3 name: its own name in upper case when that is
// a valid and unique 8.3 name, otherwise a generated NAME~N.EXT of printable characters DOS
// allows (each of + , ; = [ ] made "_", blanks and all dots but the last dropped) that is
// stable for the run.
// A path component matches an entry's 8.3 name or its host name, ignoring case. A symbolic
// link counts as its target while the target lies inside the drive's folder; a broken link
// or one that leads out of the drive is a system entry that no path goes through.
// Every call that can fail returns a DOS error, DosError::Ok on success; a malformed path (a NUL
// byte, a new name that DOS could not hold, more than the host allows: a component over
// NAME_MAX or a path over PATH_MAX bytes) is DosError::PathNotFound. A path has no shorter limit of
// its own: a folder deep below the root has a DOS path as long as the host's allows.
#pragma once

#include <limits.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"

// The longest DOS path the layer takes: as long as the host lets a path be.
constexpr size_t MaxDosPathChars = PATH_MAX - 1;

constexpr uint8_t ReadOnlyAttr = 0x01;
constexpr uint8_t HiddenAttr = 0x02;
constexpr uint8_t SysFileAttr = 0x04;
constexpr uint8_t VolumeIdAttr = 0x08;
constexpr uint8_t DirectoryAttr = 0x10;
constexpr uint8_t ArchiveAttr = 0x20;

struct FoundEntry {
  std::string name;   // the 8.3 name, at most 12 characters
  uint64_t size = 0;  // 0 for a directory
  uint8_t attr = 0;
};

// Where a search looks up the details of the entries it hands out.
struct SearchFolder;

// A search in progress: the entries that matched, in the order of their 8.3 names ("." and
// ".." first). An entry's size and read-only bit are those the host gives when FindNext (or
// FindFirst) hands the entry out.
struct SearchRec {
  FoundEntry found;  // the entry of the last successful FindFirst or FindNext
  std::vector<FoundEntry> matches;
  size_t next = 0;
  std::shared_ptr<SearchFolder> folder;
};

// The mask's name and extension fields match an 8.3 name separately: "?" matches any
// character or the end of the field, "*" fills the rest of its field with "?", so "*.*"
// matches names with and without an extension and "*" only names without one. A mask
// without wildcards names one entry as a path component does. Ordinary files always
// match; hidden, system and directory entries only when their bit is in attr. A directory
// searched with the directory bit also yields "." and ".." unless it is a drive's root.
// The status stays 0 while entries are found and is DosError::NoMoreFiles after the last; when
// nothing matches it is DosError::NoMoreFiles for a mask with wildcards and DosError::FileNotFound
// for a plain name, as DOS gives them (DosError::PathNotFound for a missing folder,
// DosError::AccessDenied for one that cannot be read).
DosError FindFirst(std::string_view mask, uint8_t attr, SearchRec& search);
DosError FindNext(SearchRec& search);

// Which entries FindNames keeps of those a search hands out: every one, or only the regular
// files (links followed) that lie inside the folder the mask names them in, as
// FileInsideItsFolder tells.
enum class NamesKept { EveryMatch, FilesInsideFolder };
// The 8.3 names of the entries that FindFirst and FindNext give for mask and attr and that
// kept keeps, in the search's order: the first most of them.
std::vector<std::string> FindNames(std::string_view mask, uint8_t attr, size_t most,
                                   NamesKept kept);

// "C:\" at a drive's root, "C:\HOME\ANN" below it.
std::string GetCurrentDir();
// A leading drive letter and colon selects that drive first; a drive that is not mapped
// fails with DosError::InvalidDrive and leaves the current drive as it was.
DosError SelectDrive(char letter);
DosError ChangeDir(std::string_view path);
DosError MakeDir(std::string_view path);
// Fails for a missing file, a directory and a read-only file. A symbolic link is erased itself,
// whatever it leads to: its target is neither looked at nor touched.
DosError EraseFile(std::string_view path);

// Directory up to and including the last "\" (or "/") or ":", name up to the first "."
// after it, extension from that "." on.
struct PathParts {
  std::string dir;
  std::string name;
  std::string ext;
};
PathParts SplitPath(std::string_view path);

// For the host runner and the platform's own modules.
// Back to the state before start-up, for tests and the host runner: C: is the host root,
// current, at its root; no other drive is mapped and no 8.3 name is remembered.
void ResetDosFs();
// Maps a drive (either case) to a host folder, at its root; false when hostDir is no folder.
bool MapDrive(char letter, std::string_view hostDir);
// Takes the current drive and directory from the host's: the drive whose folder is the
// longest leading part of it (the earliest letter among equals), at the rest of it. Ok when
// a DOS path reaches the host's directory whole; DosError::InvalidDrive when no mapped
// drive holds it (C:'s root is then current); DosError::PathNotFound when it lies deeper than
// a DOS path goes (it is current all the same: paths from it, relative ones, reach what is
// in and below it, and the host is given the way from its own current directory, not a path
// longer than it takes), or below a folder that cannot be listed (the deepest folder reached
// is then current).
DosError StartDosFs();
// The DOS path of the folder the program started in, the host's current directory, as the
// last StartDosFs found it; nothing when StartDosFs could not reach it whole.
std::optional<std::string> StartFolder();
// Why the host itself refuses a host path that has no DOS path, as the C library's error
// number: ENAMETOOLONG for a path longer than the host allows or one deeper than a DOS path
// goes, EACCES for a folder on the way that may not be searched; 0 when it does not (a
// missing entry, a path on no mapped drive). For the shell commands' messages.
int HostPathError(std::string_view hostPath);
struct HostPath {
  std::string path;  // the host path the DOS path names
  bool exists =
      false;  // false: the last component is missing and path ends in the upper-cased name
};
// The host path of a DOS path, resolving each component as described above; a missing last
// component (for creating) gives the folder's host path followed by that name in upper case
// when it is a valid 8.3 name of characters DOS allows (DosError::PathNotFound otherwise). A
// broken link or one that leads out of the drive fails with DosError::AccessDenied.
DosResult<HostPath> ResolveDosPath(std::string_view dosPath);
// The DOS path as typed, with every component that matched an entry by a host name that is
// not that entry's 8.3 name replaced by the entry's 8.3 name; components typed as DOS names
// (matching the 8.3 name, in any case) stay exactly as typed, case, relative form, "." and
// ".." and all. nullopt when the path does not name an existing entry.
std::optional<std::string> DosNamesOf(std::string_view dosPath);
// The absolute DOS path (drive, 8.3 names, upper case) of an existing host path, for the
// shell subcommands; nullopt when no mapped drive holds it, it does not exist, or it lies
// deeper than a DOS path goes.
std::optional<std::string> DosPathOfHost(std::string_view hostPath);
// The absolute DOS path (drive, 8.3 names) of an existing host entry, as the screen names the
// entry when it is typed, and the entry as a search for that path finds it: a symbolic link
// at the last part is named as the link, not as its target. Where that path would be longer
// than a DOS path may be, the path from the current directory on its drive ("SUB\NAME",
// "..\NAME", the name alone in the directory itself). Nothing when no mapped drive holds it
// or it does not exist. The folder of the last entry asked for is remembered while it is the
// same folder, so that the entries of one folder cost a look-up each.
struct DosEntry {
  std::string dosPath;
  FoundEntry found;
};
std::optional<DosEntry> DosEntryOfHost(std::string_view hostPath);
// Whether the entry a DOS path names is a regular file that lies, links followed, inside the
// folder the path names it in (at any depth below it), as that folder resolves now: false for a
// link that leads out of it, and for anything but a regular file.
bool FileInsideItsFolder(std::string_view dosPath);
// The same of the file open as fd, opened through the host path hostPath: the check made on
// the file itself, so that a name swapped for a link after an earlier look cannot pass.
bool OpenFileInsideItsFolder(int fd, const std::string& hostPath);
// Why the host cannot reach the entry that a DOS path names, through its links: the C
// library's error number of the call that fails (ELOOP for a link in a loop, ENOENT for a
// broken one, or for a path that leads to no entry at all); 0 when the host reaches it.
int HostReachError(std::string_view dosPath);
