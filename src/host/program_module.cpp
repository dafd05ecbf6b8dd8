/*
 * Finds a shared library from the running program's real path and looks up one symbol in it.
 */
#include "host/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

// The modules' folder relative to the program's, as the build installs them.
constexpr char InstalledDir[] = QUILLMARK_MODULE_DIR;

}  // namespace

ModuleEntry FindModuleEntry(const char* file, const char* entry) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {nullptr, "the program's own file is unknown: " + error.message()};
  std::filesystem::path module = (program.parent_path() / InstalledDir / file).lexically_normal();
  if (!std::filesystem::exists(module, error)) {
    const std::filesystem::path beside = program.parent_path() / file;
    // With neither file there, the installed path stays, so the loader's error names that one.
    if (std::filesystem::exists(beside, error)) module = beside;
  }
  // RTLD_NOW makes an unresolved symbol fail here, not at a later call. The handle stays open
  // because the returned address points into the module.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return {nullptr, dlerror()};
  const void* address = dlsym(handle, entry);
  if (address == nullptr) return {nullptr, module.string() + " is no module of this program"};
  return {address, ""};
}
