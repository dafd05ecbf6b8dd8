// The two displays of the credits: the splash panel shown once at start-up, whose progress
// bar of 200 steps of 50 ms a key or a left click cuts short, and the About panel, whose
// lines glide up the desktop and are wiped with copies of a strip of blank desktop.
#pragma once

#include <string_view>

// Leaves its picture for the main screen to be drawn over, and the default font current.
void ShowSplash(std::string_view title, std::string_view releaseDate);
// Hides the pointer on entry and shows it on return; the screen is as it was.
void AboutPanel();
