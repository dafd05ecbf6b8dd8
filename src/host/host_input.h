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
