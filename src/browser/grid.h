// The grid selection over the listing pane: a red highlight moves cell by cell over the 12
// rows of 5 names on the pane, and Enter counts the highlighted file. The names come from
// the listing file, not from memory, starting at the row on the pane's first line; the file
// is read once and closed before the first key. The highlight moves over all 60 cells,
// named or not, and never wraps. The keyboard alone drives it.
#pragma once

#include <cstdint>

// firstRow is the 1-based index of the listing row on the pane's first line. Enter sets
// SelectedFile to the listing file's directory line followed by the cell's name and runs
// the count; the grid then goes on with the same cell. Returns the key that ended it: 32
// (Space, back to the listing) or 27 (Escape, the listing closes too). The cells are left
// drawn in their normal state, so the pane shows the names where the listing had them.
uint8_t GridSelect(int16_t firstRow);
