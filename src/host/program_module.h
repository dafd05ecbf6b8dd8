// The program's own modules, each loaded only when it is first needed, so that a run loads
// no library it does not use: the window with the window system it links, and the writer of
// shots with the image library.
//
// A module is looked for relative to the running program, so that wherever the program is
// installed (any prefix, below any DESTDIR) it finds its own: in the program's private
// folder below the libraries, else beside the program, where a build folder keeps it. A
// module once loaded stays for the run.
#pragma once

#include <string>

struct ModuleEntry {
  const void* address = nullptr;  // null when the entry cannot be had
  std::string why;                // then why, as one line
};

// The entry a module (its file's name) defines under the name entry.
ModuleEntry FindModuleEntry(const char* file, const char* entry);
