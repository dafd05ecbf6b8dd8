// The browser's file system has neither the no-replace rename nor hard links. Only the page's
// one program writes its files, and nothing runs between the look and the rename, so a name
// found free is still free when the file takes it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "dos/free_name.h"

bool RenameToFreeName(const char* from, const char* to) {
  struct stat entry {};
  if (lstat(to, &entry) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to) == 0;
}
