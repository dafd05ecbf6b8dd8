// The program's icon, drawn at the size it is shown at: the title's first letters in the
// gothic stroked font, as the splash panel shows them, on a grey tile with rounded corners
// and a transparent background. Drawn from the font's strokes, scaled as vectors and
// smoothed, so that every size is sharp; the same pixels serve the desktop's icon files
// and the window's own icon.
#pragma once

#include <cstdint>
#include <vector>

// size by size pixels, rows top to bottom, each 0xAARRGGBB with straight (not
// premultiplied) alpha.
std::vector<uint32_t> DrawAppIcon(int size);
