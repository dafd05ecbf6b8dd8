#include "host/standard_output.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

void HoldStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is this one; the wrong mode makes its use fail with EBADF.
    const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) close(held);
  }
}

int FinishStandardOutput(int exitCode) {
  const bool pending = __fpending(stdout) != 0;
  const bool failedBefore = std::ferror(stdout) != 0;
  errno = 0;
  const bool failedNow = std::fclose(stdout) != 0;
  const int error = errno;
  // A closed standard output that nothing was written to is no failure.
  if (!failedBefore && (!failedNow || (!pending && error == EBADF))) return exitCode;
  if (failedNow && error != 0) {
    std::fprintf(stderr, "quillmark: write error: %s\n", std::strerror(error));
  } else {
    std::fprintf(stderr, "quillmark: write error\n");
  }
  return 1;
}
