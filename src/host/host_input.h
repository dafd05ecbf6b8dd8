// The host runner's own inputs, read whole: a script, and what the shell commands read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The bytes of a regular file, a pipe (FIFO), or standard input when path is "-". Nothing
// for a missing or unreadable path, a folder, a device, or more than limitBytes; why then
// says which, as a phrase to follow the path in a message ("is a folder").
std::optional<std::string> ReadHostInput(const std::string& path, size_t limitBytes,
                                         std::string& why);

// For the shell commands, which name a failure in the C library's words ("No such file or
// directory", "Is a directory", "Permission denied"), and "Not a regular file" for a pipe, a
// socket or a device, which they never open: a pipe could leave the reading waiting, a device
// never end it.
//
// Nothing when path is a regular file that can be opened for reading; why not otherwise.
std::optional<std::string> RegularFileRefusal(const std::string& path);
// The bytes of the regular file at path, when it lies inside the folder path names it in
// (dosfs.h's OpenFileInsideItsFolder, checked on the file opened); nothing, and why, when it is
// none, is a link that leads out of that folder ("a link out of its folder"), or holds more
// than limitBytes ("File too large").
std::optional<std::string> ReadFileInsideItsFolder(const std::string& path, size_t limitBytes,
                                                   std::string& why);
// Standard input read to its end, when it holds no more than limitBytes; nothing, and why in
// the C library's words ("File too large" past the limit), otherwise.
std::optional<std::string> ReadStandardInputWhole(size_t limitBytes, std::string& why);
// Nothing when path is a folder that can be listed; why not otherwise.
std::optional<std::string> FolderRefusal(const std::string& path);

// Whether path names a named pipe or a character device, links followed (so /dev/fd/63, the
// pipe of a process substitution, is one): the shell reads those as it reads standard input,
// where the DOS layer and the screen's check refuse them.
bool IsHostStream(const std::string& path);
// Opens what path names for reading (a pipe waits for its writer, as wc waits) and runs read
// while it stands in for standard input; the process's own standard input is back when it
// returns. Nothing when read ran; the C library's reason when path could not be opened.
std::optional<std::string> ReadAsStandardInput(const std::string& path,
                                               const std::function<void()>& read);

// The names of a list that ends each with a NUL byte (wc's --files0-from), read as they come,
// a block at a time, so that a list of any length takes no more memory than its longest name:
// from a file, a pipe or a device, or standard input for "-". The last name needs no NUL.
class NulSeparatedNames {
 public:
  explicit NulSeparatedNames(const std::string& path);
  ~NulSeparatedNames();
  NulSeparatedNames(const NulSeparatedNames&) = delete;
  NulSeparatedNames& operator=(const NulSeparatedNames&) = delete;

  // Why the list cannot be opened, in the C library's words; empty when it was.
  const std::string& OpenFailure() const { return openFailure_; }
  // The next name (empty for an empty entry); nothing at the list's end, or once a read of it
  // failed.
  std::optional<std::string> Next();
  // The error number of the read that failed; 0 while none has.
  int ReadError() const { return readError_; }

 private:
  int fd_ = -1;
  bool own_ = false;  // fd_ is closed at the end: not standard input
  std::string openFailure_;
  int readError_ = 0;
  bool ended_ = false;
  std::string pending_;  // bytes read and not yet taken
  size_t taken_ = 0;     // of pending_
};
