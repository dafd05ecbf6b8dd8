/*
 * Lets a callback fill a hidden file, then renames it over the destination or removes it.
 */
#include "host/file_in_place.h"

#include <unistd.h>

#include "dos/safe_replacement.h"

bool WriteInPlace(const std::string& hostPath, const std::function<bool(std::FILE* out)>& write) {
  const HiddenFile file = CreateHiddenBeside(hostPath, 0666);
  if (file.fd < 0) return false;
  std::FILE* out = fdopen(file.fd, "wb");
  if (out == nullptr) close(file.fd);
  const bool written = out != nullptr && write(out);
  // Closed even when write failed, and before the rename, because closing flushes the last bytes.
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (written && closed && std::rename(file.path.c_str(), hostPath.c_str()) == 0) return true;
  unlink(file.path.c_str());
  return false;
}
