// The directory listing's texts, worked out in memory: the mask a search is made with, the
// found names laid out five to a row, the count line under the pane and the place of the
// listing file. Nothing here draws or touches a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/bounded_string.h"

constexpr int16_t MaxFoundNames = 1000;
constexpr int16_t MaxListingRows = 200;
constexpr int RowNames = 5;
// Name k of a row begins at character CellChars x k.
constexpr size_t CellChars = 14;

using FoundNameTable = std::array<BoundedString<12>, MaxFoundNames>;
// Four cells of 14 and a fifth name of up to 12: the blanks after a fifth name are cut off.
using ListingRowTable = std::array<BoundedString<68>, MaxListingRows>;

// A mask without a "." anywhere names a directory and gets "*.*" after its trailing "\",
// or "\*.*" when it has none; a mask with a "." anywhere is kept as it is.
BoundedString<255> NormaliseMask(std::string_view mask);

// Empties every row and lays out names 0 to fileCount - 1 in order, five to a row. Returns
// LastRow, the row being filled: fileCount div 5, but at most 199, so that 1000 names fill
// all 200 rows.
int16_t BuildRows(const FoundNameTable& names, int16_t fileCount, ListingRowTable& rows);

// The mask, three blanks, the count and " files found", whatever the count.
std::string CountText(std::string_view mask, int16_t fileCount);

// homeDir followed by "\SCREEN.SWP"; a drive's root such as "C:\" gets no second "\".
std::string SwapFilePath(std::string_view homeDir);
