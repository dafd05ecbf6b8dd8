// The window backend is a module of its own (host/program_module.h), loaded only when a
// window is to open: the shell commands and a headless run then load no window system at
// all, and start as fast as a small tool does.
#pragma once

#include <memory>

#include "host/host_options.h"
#include "host/runner.h"
#include "machine/backend.h"

// What the module defines, and the program looks up by this name once it has loaded it.
extern "C" {
extern const WindowMaker QuillmarkWindowMaker;
}

// The window's backend from the module; null, after one line on standard error ("the
// graphics cannot start", and why), when the module or a library it needs cannot be loaded.
std::unique_ptr<Backend> LoadWindowBackend(const WindowOptions& options);
