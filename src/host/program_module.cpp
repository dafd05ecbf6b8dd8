#include "host/program_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dos/host_fd.h"

namespace {

// The modules' folder relative to the program's, as the build installs them.
constexpr char InstalledDir[] = QUILLMARK_MODULE_DIR;
constexpr unsigned char NativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// Where count entries of each bytes from offset end; past any file when that overflows.
uint64_t End(uint64_t offset, uint64_t count, uint64_t each) {
  if (count != 0 && each > (UINT64_MAX - offset) / count) return UINT64_MAX;
  return offset + count * each;
}

bool ReadAt(int fd, void* into, size_t bytes, uint64_t offset) {
  return pread(fd, into, bytes, static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes);
}

std::string CutShort(uint64_t size, uint64_t need) {
  return "cut short (" + std::to_string(size) + " bytes, its headers need " + std::to_string(need) +
         ")";
}

// Why the module open as fd cannot be loaded; empty when it can. The loader maps each
// loadable segment from the file, and a page past the file's end that it touches kills the
// program with SIGBUS: a module shorter than its headers say is refused before it is loaded.
std::string Refusal(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(status.st_mode)) return "Not a regular file";
  const auto size = static_cast<uint64_t>(status.st_size);
  ElfW(Ehdr) header{};
  if (size < sizeof header) return CutShort(size, sizeof header);
  if (!ReadAt(fd, &header, sizeof header, 0)) return std::strerror(errno);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != NativeClass || header.e_phentsize != sizeof(ElfW(Phdr))) {
    return "invalid ELF header";
  }
  uint64_t need = End(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)));
  // A count of 0 with a table there: the count is held in the table's first entry.
  if (header.e_shoff != 0) {
    need = std::max(need,
                    End(header.e_shoff, std::max<uint64_t>(header.e_shnum, 1), header.e_shentsize));
  }
  if (size < need) return CutShort(size, need);
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
    return std::strerror(errno);
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD)
      need = std::max(need, End(segment.p_offset, segment.p_filesz, 1));
  }
  if (size < need) return CutShort(size, need);
  return {};
}

// The loader's words name the file it was given, the descriptor's: the module is named instead.
std::string LoaderError(const std::string& loaded, const std::string& module) {
  std::string why = dlerror();
  for (size_t at = why.find(loaded); at != std::string::npos; at = why.find(loaded, at)) {
    why.replace(at, loaded.size(), module);
    at += module.size();
  }
  return why;
}

}  // namespace

ModuleEntry FindModuleEntry(const char* file, const char* entry) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {nullptr, "the program's own file is unknown: " + error.message()};
  std::filesystem::path module = (program.parent_path() / InstalledDir / file).lexically_normal();
  if (!std::filesystem::exists(module, error)) {
    const std::filesystem::path beside = program.parent_path() / file;
    if (std::filesystem::exists(beside, error)) module = beside;
  }
  // Checked and loaded through one descriptor, without waiting on a FIFO: what is loaded is
  // the very file that was checked, whatever takes its name meanwhile.
  const HostFd opened(open(module.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (opened.Fd() < 0) {
    return {nullptr, module.string() + ": cannot open shared object file: " + std::strerror(errno)};
  }
  if (const std::string why = Refusal(opened.Fd()); !why.empty()) {
    return {nullptr, module.string() + ": " + why};
  }
  const std::string loaded = "/proc/self/fd/" + std::to_string(opened.Fd());
  void* handle = dlopen(loaded.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return {nullptr, LoaderError(loaded, module.string())};
  const void* address = dlsym(handle, entry);
  if (address == nullptr) return {nullptr, module.string() + " is no module of this program"};
  return {address, ""};
}
