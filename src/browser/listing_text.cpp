/*
 * Builds the mask, rows, count line and file path of a listing from the arguments alone.
 */
#include "browser/listing_text.h"

#include <algorithm>

BoundedString<255> NormaliseMask(std::string_view mask) {
  BoundedString<255> normal{mask};
  // The dot may be in a folder's name: C:\DOS becomes C:\DOS\*.*, but ..\DOS stays as typed.
  if (mask.find('.') == std::string_view::npos) {
    normal += !mask.empty() && mask.back() == '\\' ? "*.*" : "\\*.*";
  }
  return normal;
}

int16_t BuildRows(const FoundNameTable& names, int16_t fileCount, ListingRowTable& rows) {
  for (auto& row : rows) row = "";
  int16_t lastRow = 0;
  const int16_t count = std::min(fileCount, MaxFoundNames);
  for (int16_t i = 0; i < count; ++i) {
    auto& row = rows[lastRow];
    row += names[i];
    row += std::string(CellChars - names[i].Length(), ' ');
    // The fifth name completes a row, so 5 names give lastRow 1 with row 1 still empty; the bound
    // stops the 1000th name from giving 200, past the table.
    if ((i + 1) % RowNames == 0 && lastRow < MaxListingRows - 1) ++lastRow;
  }
  return lastRow;
}

std::string CountText(std::string_view mask, int16_t fileCount) {
  return std::string(mask) + "   " + std::to_string(fileCount) + " files found";
}

std::string SwapFilePath(std::string_view homeDir) {
  const bool endsInSeparator = !homeDir.empty() && homeDir.back() == '\\';
  return std::string(homeDir) + (endsInSeparator ? "SCREEN.SWP" : "\\SCREEN.SWP");
}
