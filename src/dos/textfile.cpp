#include "dos/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "dos/dosfs.h"
#include "dos/private/file_commit.h"
#include "dos/safe_replacement.h"
#include "machine/ascii.h"

namespace {

constexpr size_t BufferBytes = 64 * 1024;
constexpr int EndOfFile = -1;

enum class Mode { Closed, Reading, Writing };

}  // namespace

struct TextFileState {
  std::string dosPath;
  int fd = -1;
  Mode mode = Mode::Closed;
  DosError error = DosError::Ok;
  // Reading: bytes [head, tail) are read ahead and not yet taken. Writing: [0, tail) wait.
  std::vector<char> buffer;
  size_t head = 0;
  size_t tail = 0;
  bool hostEnded = false;
  // Writing a plain file: the new file that takes the name on Close (none: no path), and
  // whether any byte was lost on the way.
  Replacement replacement;
  bool lost = false;
  // The file the last Rewrite put in place, held open for reading it back; -1: none.
  int written = -1;
};

namespace {

// The first failure is the one that stays pending.
void Fail(TextFileState& file, DosError error) {
  if (file.error == DosError::Ok) file.error = error;
}

bool Flush(TextFileState& file) {
  size_t done = 0;
  while (done < file.tail) {
    const ssize_t written = write(file.fd, file.buffer.data() + done, file.tail - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail(file, DosError::DiskWriteError);
      file.lost = true;
      file.tail = 0;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  file.tail = 0;
  return true;
}

// Puts a written file in place of its destination, or removes it when a byte was lost (whose
// error was left pending when it was lost); true when it took the destination's place.
bool Commit(TextFileState& file) {
  const DosError placed = FinishReplacement(file.replacement, !file.lost);
  if (!file.lost) Fail(file, placed);
  file.replacement = {};
  return placed == DosError::Ok;
}

void LetWrittenGo(TextFileState& file) {
  if (file.written >= 0) close(file.written);
  file.written = -1;
}

// Closes the host file, writing what waits first; a failure of either stays pending. A file
// written whole and put in place stays held.
void Release(TextFileState& file) {
  if (file.mode == Mode::Writing) Flush(file);
  const bool replacing = !file.replacement.file.path.empty();
  const int held = replacing ? DuplicateDescriptor(file.fd) : -1;
  if (file.fd >= 0 && close(file.fd) != 0 && file.mode == Mode::Writing) {
    Fail(file, DosError::DiskWriteError);
    file.lost = true;
  }
  if (replacing && Commit(file)) {
    file.written = held;
  } else if (held >= 0) {
    close(held);
  }
  file.lost = false;
  file.fd = -1;
  file.mode = Mode::Closed;
  file.buffer = {};
  file.head = file.tail = 0;
  file.hostEnded = false;
}

// Opened without blocking; once it is known to be a plain file or a device, its reads and
// writes wait as usual.
void Open(TextFileState& file, int fd, Mode mode) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.fd = fd;
  file.mode = mode;
  file.buffer.resize(BufferBytes);
}

// An opening begins afresh: whatever the file's earlier use left pending, or held, is
// dropped.
void Start(TextFileState& file) {
  if (file.mode != Mode::Closed) Release(file);
  LetWrittenGo(file);
  file.error = DosError::Ok;
}

// The host path to open, after a fresh start; none (and the error pending) when the name
// leads nowhere.
std::optional<HostPath> BeginOpening(TextFileState& file) {
  Start(file);
  DosResult<HostPath> host = ResolveDosPath(file.dosPath);
  if (!host) {
    Fail(file, host.Error());
    return std::nullopt;
  }
  return *std::move(host);
}

bool Readable(TextFileState& file) {
  if (file.error != DosError::Ok) return false;
  if (file.mode == Mode::Reading) return true;
  Fail(file, file.mode == Mode::Writing ? DosError::NotOpenForInput : DosError::FileNotOpen);
  return false;
}

bool Writable(TextFileState& file) {
  if (file.error != DosError::Ok) return false;
  if (file.mode == Mode::Writing) return true;
  Fail(file, file.mode == Mode::Reading ? DosError::NotOpenForOutput : DosError::FileNotOpen);
  return false;
}

// The next byte without taking it, or EndOfFile at the end of the host file or at a byte 26.
int Peek(TextFileState& file) {
  if (file.head == file.tail) {
    if (file.hostEnded) return EndOfFile;
    ssize_t got = 0;
    do {
      got = read(file.fd, file.buffer.data(), file.buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      if (got < 0) Fail(file, DosError::DiskReadError);
      file.hostEnded = true;
      return EndOfFile;
    }
    file.head = 0;
    file.tail = static_cast<size_t>(got);
  }
  const auto byte = static_cast<uint8_t>(file.buffer[file.head]);
  return byte == EndOfFileByte ? EndOfFile : byte;
}

bool IsLineEnd(int byte) {
  return byte == EndOfFile || byte == '\r' || byte == '\n';
}

void Put(TextFileState& file, std::string_view text) {
  while (!text.empty()) {
    const size_t room = std::min(text.size(), file.buffer.size() - file.tail);
    std::copy_n(text.data(), room, file.buffer.data() + file.tail);
    file.tail += room;
    text.remove_prefix(room);
    if (file.tail == file.buffer.size() && !Flush(file)) return;
  }
}

// Skips the bytes of 32 or less ahead; a byte 26 is the end, never a blank.
void SkipBlanks(TextFileState& file, bool stopAtLineEnd) {
  for (int byte = Peek(file); byte != EndOfFile && byte <= ' '; byte = Peek(file)) {
    if (stopAtLineEnd && IsLineEnd(byte)) return;
    ++file.head;
  }
}

}  // namespace

TextFile::TextFile() : state(std::make_unique<TextFileState>()) {}

// A file dropped without Close still gets what was written to it.
TextFile::~TextFile() {
  Release(*state);
  LetWrittenGo(*state);
}

void Assign(TextFile& file, std::string_view dosPath) {
  Start(*file.state);
  file.state->dosPath = dosPath;
}

namespace {

// Reset, and ResetInsideFolder when insideFolder is set.
void OpenForReading(TextFileState& state, bool insideFolder) {
  const auto host = BeginOpening(state);
  if (!host) return;
  if (!host->exists) return Fail(state, DosError::FileNotFound);
  // Without blocking, so that a FIFO cannot hang the program; only plain files are read.
  const int fd = open(host->path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(state, DosErrorFromErrno(errno));
  struct stat status {};
  const bool refused = insideFolder ? !OpenFileInsideItsFolder(fd, host->path)
                                    : fstat(fd, &status) != 0 || !S_ISREG(status.st_mode);
  if (refused) {
    close(fd);
    return Fail(state, DosError::AccessDenied);
  }
  Open(state, fd, Mode::Reading);
}

}  // namespace

void Reset(TextFile& file) {
  OpenForReading(*file.state, false);
}

void ResetInsideFolder(TextFile& file) {
  OpenForReading(*file.state, true);
}

void Rewrite(TextFile& file) {
  TextFileState& state = *file.state;
  const auto host = BeginOpening(state);
  if (!host) return;
  DosResult<Replacement> replacement = BeginReplacement(host->path, host->exists);
  if (!replacement) return Fail(state, replacement.Error());
  state.replacement = *std::move(replacement);
  Open(state, state.replacement.file.fd, Mode::Writing);
}

void Close(TextFile& file) {
  if (file.state->mode == Mode::Closed) return Fail(*file.state, DosError::FileNotOpen);
  Release(*file.state);
}

void ResetWritten(TextFile& reader, const TextFile& writer) {
  TextFileState& state = *reader.state;
  Start(state);
  const int held = writer.state->written;
  if (held < 0) return Fail(state, DosError::FileNotFound);
  const int fd = DuplicateDescriptor(held);
  if (fd < 0) return Fail(state, DosErrorFromErrno(errno));
  // The copy shares the held file's offset; no other reading of it goes on meanwhile.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return Fail(state, DosError::DiskReadError);
  }
  Open(state, fd, Mode::Reading);
}

DosError EraseWritten(TextFile& writer) {
  TextFileState& state = *writer.state;
  if (state.written < 0) return DosError::FileNotFound;
  DosError result = DosError::Ok;
  const DosResult<HostPath> host = ResolveDosPath(state.dosPath);
  struct stat ours {};
  struct stat there {};
  if (!host) {
    result = host.Error();
  } else if (!host->exists) {
    result = DosError::FileNotFound;
  } else if (fstat(state.written, &ours) != 0 || lstat(host->path.c_str(), &there) != 0 ||
             ours.st_dev != there.st_dev || ours.st_ino != there.st_ino) {
    result = DosError::AccessDenied;
  } else if (unlink(host->path.c_str()) != 0) {
    result = DosErrorFromErrno(errno);
  }
  LetWrittenGo(state);
  return result;
}

DosError IOResult(TextFile& file) {
  const DosError error = file.state->error;
  file.state->error = DosError::Ok;
  return error;
}

void Write(TextFile& file, std::string_view text) {
  if (Writable(*file.state)) Put(*file.state, text);
}

void WriteLn(TextFile& file) {
  Write(file, "\r\n");
}

uint8_t ReadChar(TextFile& file) {
  TextFileState& state = *file.state;
  if (!Readable(state)) return EndOfFileByte;
  const int byte = Peek(state);
  if (byte == EndOfFile) return EndOfFileByte;
  ++state.head;
  return static_cast<uint8_t>(byte);
}

std::string ReadLine(TextFile& file, int maxChars) {
  TextFileState& state = *file.state;
  std::string line;
  if (!Readable(state)) return line;
  while (static_cast<int>(line.size()) < maxChars) {
    const int byte = Peek(state);
    if (IsLineEnd(byte)) break;
    line += static_cast<char>(byte);
    ++state.head;
  }
  return line;
}

void ReadLn(TextFile& file) {
  TextFileState& state = *file.state;
  if (!Readable(state)) return;
  for (int byte = Peek(state); byte != EndOfFile; byte = Peek(state)) {
    ++state.head;
    if (byte == '\n') return;
    if (byte == '\r') {
      if (Peek(state) == '\n') ++state.head;
      return;
    }
  }
}

bool Eoln(TextFile& file) {
  return !Readable(*file.state) || IsLineEnd(Peek(*file.state));
}

bool Eof(TextFile& file) {
  return !Readable(*file.state) || Peek(*file.state) == EndOfFile;
}

bool SeekEoln(TextFile& file) {
  if (!Readable(*file.state)) return true;
  SkipBlanks(*file.state, true);
  return IsLineEnd(Peek(*file.state));
}

bool SeekEof(TextFile& file) {
  if (!Readable(*file.state)) return true;
  SkipBlanks(*file.state, false);
  return Peek(*file.state) == EndOfFile;
}
