// New files written beside the name they are to take, under a hidden name, so that a file is
// put in place only once it is whole: what text files and the host's own files (the shots)
// are written through.
//
// The hidden name is .quillmark-PID-N.tmp in the destination's folder, which no search for
// ordinary files finds. Once a run, before its first new file in a folder, the hidden files
// there that processes now gone left behind a minute ago or more (a kill while they wrote) are
// removed, and nothing else.
#pragma once

#include <sys/types.h>

#include <string>

struct HiddenFile {
  int fd = -1;       // open for reading and writing, closed on exec; -1: none could be made
  std::string path;  // the hidden name, in the destination's folder
};

// A new file of the given permissions (less the umask) beside the host path destination;
// fd -1, with errno set, where none can be made (a folder the user may not write).
HiddenFile CreateHiddenBeside(const std::string& destination, mode_t mode);
