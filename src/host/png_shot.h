// Shots: the framebuffer alone as an 8-bit indexed 640x480 PNG with the 16 VGA colours.
#pragma once

#include <string>

// False when the file cannot be written.
bool WriteShot(const std::string& hostPath);
