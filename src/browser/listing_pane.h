// The listing pane: the blue pane with its listing field, the rows of names on it, and the
// key loop that runs until Escape. A listing whose last row is 12 or beyond (60 names or
// more) is too long for the pane's 12 lines: it gets a scroll bar and scrolls with Up and
// Down (Alt+F1 and Alt+F9 as well). Its thumb moves by a fixed step per row scrolled and
// jumps at the ends, so its place follows the keys pressed rather than the first row shown.
// Space enters the grid selection, Alt+F the file-name dialog and the count. The keyboard
// alone drives it.
#pragma once

#include <cstdint>

#include "browser/listing_text.h"
#include "toolkit/kit.h"

// The screen under the browser, saved when the listing opens and put back when it closes.
constexpr RegionCorners BrowserRegion{22, 69, 614, 271};
// The Space hint button: raised in the listing, pressed while the grid runs.
constexpr ButtonPlace SpaceBarButton{"SpaceBar", 45, 245, 0};
// Pane line m's text starts at (RowTextX, RowTextY + RowPitch x m); the grid draws a cell's
// name there too.
constexpr int RowTextX = 38;
constexpr int RowTextY = 92;
constexpr int RowPitch = 12;

// The pane background, its raised frame and the empty listing field; leaves colour 0 and
// font 0.
void DrawListingPane();

// Runs the pane over a listing whose count text is drawn until Escape, then puts
// PanelRegion back.
void RunListingPane(const ListingRowTable& rows, int16_t lastRow);
