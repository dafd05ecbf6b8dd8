// Shots: the framebuffer alone as an 8-bit indexed 640x480 PNG with the 16 VGA colours.
//
// The program writes them through a module of its own (host/program_module.h), which
// links the image library, so that only a run that takes a shot loads it; what links the
// host otherwise (the tests, the tools) writes them itself. A module that cannot be loaded
// is said once, in one line on standard error, and no shot is written. A shot is written in
// place (host/file_in_place.h), never through a link under its name.
#pragma once

#include <cstdio>

// The framebuffer's PNG written to out, which stays open; false when a write failed.
bool WritePng(std::FILE* out);

// What the module defines, and the program looks up by this name once it has loaded it.
using ShotWriter = bool (*)(std::FILE* out);
extern "C" {
extern const ShotWriter QuillmarkShotWriter;
}

// The writer of this executable's shots: the module's for the program, loaded at the first
// call; WritePng itself for what links the image library; null where none can be had.
ShotWriter ShotWriterAtHand();
