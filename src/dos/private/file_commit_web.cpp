// The browser's file system has neither the no-replace rename nor hard links, and its dup
// and fcntl open the path a descriptor was opened with anew, which a written file has left
// by the time it is read back. Only the page's one program writes its files and nothing runs
// between a look and a rename, so a name found free is still free when the file takes it;
// and a descriptor is duplicated by giving the file layer's own open file a second number.
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "dos/private/file_commit.h"

namespace {

// A new number for the open file of fd, or -1 when fd is open on nothing.
EM_JS(int, ShareOpenFile, (int fd), {
  var stream = FS.getStream(fd);
  return stream ? FS.createStream(stream).fd : -1;
});

}  // namespace

bool RenameToFreeName(const char* from, const char* to) {
  struct stat entry {};
  if (lstat(to, &entry) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to) == 0;
}

int DuplicateDescriptor(int fd) {
  const int copy = ShareOpenFile(fd);
  if (copy < 0) errno = EBADF;
  return copy;
}
