#include "toolkit/scroll_bar.h"

#include "machine/graphics.h"
#include "toolkit/kit.h"

void ScrollArrows(int x, int upY, int downY) {
  // A raised frame leaves black current, the colour of the triangles.
  BevelFrame(x, upY, 11, 12, 1);
  OutTextXY(x + 2, upY + 2, "\x1e");
  BevelFrame(x, downY, 11, 12, 1);
  OutTextXY(x + 2, downY + 3, "\x1f");
}
