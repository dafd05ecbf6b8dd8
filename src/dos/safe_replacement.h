// The safe replacement of a file: new files written beside the name they are to take, under a
// hidden name, so that a file is put in place only once it is whole. What text files and the
// host's own files (the shots) are written through.
//
// The hidden name is .quillmark-PID-N.tmp in the destination's folder, which no search for
// ordinary files finds. Once a run, before its first new file in a folder, the hidden files
// there that processes now gone left behind a minute ago or more (a kill while they wrote) are
// removed, and nothing else.
#pragma once

#include <sys/types.h>

#include <string>

#include "dos/dos_error.h"

struct HiddenFile {
  int fd = -1;       // open for reading and writing, closed on exec; -1: none could be made
  std::string path;  // the hidden name, in the destination's folder
};

// A new file of the given permissions (less the umask) beside the host path destination;
// fd -1, with errno set, where none can be made (a folder the user may not write).
HiddenFile CreateHiddenBeside(const std::string& destination, mode_t mode);

// A file written to replace the entry at a host path, or to take a name that is free.
struct Replacement {
  HiddenFile file;
  std::string destination;  // the host path whose entry it takes the place of
  bool replaces = false;    // an entry was there to replace
};

// The new file for the entry at hostPath (exists: the DOS layer found one there). The entry
// replaced may be a plain file or a link to one that the user may write: the link is replaced
// itself, its target never written, and a plain file's permissions and, where the host lets
// it, its owner are kept (else the file is ours, without the set-user and set-group bits).
// Anything else, a folder or a device among them, is refused with DosError::AccessDenied and
// left as it was; where no hidden file can be made (a folder the user may not write) nothing
// is made and the host's error is given.
DosResult<Replacement> BeginReplacement(const std::string& hostPath, bool exists);
// Puts a whole new file in place of its destination: over the entry it replaces, or under a
// new name only while it is still free (DosError::FileExists when a file appeared under it
// meanwhile, which is kept). A file that is not whole, or that could not be put in place, is
// removed and the old entry kept: DosError::DiskWriteError.
DosError FinishReplacement(const Replacement& replacement, bool whole);
