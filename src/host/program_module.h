// The program's own modules, each loaded only when it is first needed, so that a run loads
// no library it does not use: the window with the window system it links, and the writer of
// shots with the image library.
//
// A module is looked for relative to the running program, so that wherever the program is
// installed (any prefix, below any DESTDIR) it finds its own: in the program's private
// folder below the libraries, else beside the program, where a build folder keeps it. A
// module once loaded stays for the run.
//
// A module is opened once, without waiting (a FIFO in its place cannot hold the start up),
// and checked through that descriptor before it is loaded: a regular file at least as long as
// the end of every loadable segment and of its section header table, as its ELF headers give
// them, so that a module cut short is refused rather than killing the program when the loader
// touches what is missing. What is loaded is that descriptor's file (/proc/self/fd/N), so that
// a file put in its place after the check cannot get past it.
#pragma once

#include <string>

struct ModuleEntry {
  const void* address = nullptr;  // null when the entry cannot be had
  std::string why;                // then why, as one line
};

// The entry a module (its file's name) defines under the name entry; why, naming the module's
// path, when it is missing, not a regular file ("Not a regular file", "Is a directory"), cut
// short ("cut short (N bytes, its headers need M)"), or the loader refuses it.
ModuleEntry FindModuleEntry(const char* file, const char* entry);
