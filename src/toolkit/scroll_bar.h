// The arrow buttons of a scroll-bar picture, as the report viewer and the directory listing
// draw them: raised 11 x 12 frames holding the default font's triangles, character 30 (up)
// at (x + 2, upY + 2) and character 31 (down) at (x + 2, downY + 3), in black. The
// triangles are drawn in the current font, which callers leave at the default one; colour
// 0 is left current. The buttons are pictures only: nothing here reads the mouse.
#pragma once

void ScrollArrows(int x, int upY, int downY);
