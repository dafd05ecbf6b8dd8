// Shots: the framebuffer alone as an 8-bit indexed 640x480 PNG with the 16 VGA colours.
//
// The program writes them through a module of its own (host/program_module.h), which
// links the image library, so that only a run that takes a shot loads it; what links the
// host otherwise (the tests, the tools) writes them itself. A module that cannot be loaded
// is said once, in one line on standard error, and no shot is written.
#pragma once

#include <string>

// False when the file cannot be written.
bool WriteShot(const std::string& hostPath);

// What the module defines, and the program looks up by this name once it has loaded it.
using ShotWriter = bool (*)(const std::string& hostPath);
extern "C" {
extern const ShotWriter QuillmarkShotWriter;
}
