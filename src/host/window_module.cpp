#include "host/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The module's folder relative to the program's, and its file, as the build installs them.
constexpr char InstalledDir[] = QUILLMARK_WINDOW_MODULE_DIR;
constexpr char ModuleFile[] = QUILLMARK_WINDOW_MODULE_FILE;

void SayCannotStart(const std::string& why) {
  std::fprintf(stderr, "quillmark: the graphics cannot start: %s\n", why.c_str());
}

}  // namespace

std::unique_ptr<Backend> LoadWindowBackend(const WindowOptions& options) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    SayCannotStart("the program's own file is unknown: " + error.message());
    return nullptr;
  }
  std::filesystem::path module =
      (program.parent_path() / InstalledDir / ModuleFile).lexically_normal();
  if (!std::filesystem::exists(module, error)) {
    const std::filesystem::path beside = program.parent_path() / ModuleFile;
    if (std::filesystem::exists(beside, error)) module = beside;
  }
  // The window lives as long as the program: the module is never closed.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SayCannotStart(dlerror());
    return nullptr;
  }
  const void* entry = dlsym(handle, "QuillmarkWindowMaker");
  if (entry == nullptr) {
    SayCannotStart(module.string() + " is no window module of this program");
    return nullptr;
  }
  return (*static_cast<const WindowMaker*>(entry))(options);
}
