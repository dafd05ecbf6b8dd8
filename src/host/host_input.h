// The host runner's own inputs, read whole: a script, and what the shell commands read.
#pragma once

#include <cstddef>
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
// Nothing when path is a folder that can be listed; why not otherwise.
std::optional<std::string> FolderRefusal(const std::string& path);
