/*
 * Finds the window module's maker by name and calls it to build the backend.
 */
#include "host/window_module.h"

#include <cstdio>

#include "host/program_module.h"

std::unique_ptr<Backend> LoadWindowBackend(const WindowOptions& options) {
  const ModuleEntry maker = FindModuleEntry(QUILLMARK_WINDOW_MODULE_FILE, "QuillmarkWindowMaker");
  if (maker.address == nullptr) {
    std::fprintf(stderr, "quillmark: the graphics cannot start: %s\n", maker.why.c_str());
    return nullptr;
  }
  // The address is that of a WindowMaker variable, hence the dereference before the call.
  return (*static_cast<const WindowMaker*>(maker.address))(options);
}
