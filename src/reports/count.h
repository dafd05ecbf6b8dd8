// The character count of the file SelectedFile names, its report file and the report
// dialog.
//
// CountAndReport does nothing while SelectedFile is " ", and only shows the check's error
// panel when CheckFile refuses the name. Otherwise it gives each part of SelectedFile that
// was reached by a host name as that entry's 8.3 name (parts typed as DOS names stay as
// typed), counts, writes the report file and shows the report until Escape; Alt+P presses the
// Print button and prints the report. The screen is as it was when it returns. NonBlankCount
// and the name parts keep the values of the last count.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_blocks.h"

void CountAndReport();

// The bytes from 33 to 255 that come before the first byte 26, or before the end of the
// file; 0 for a file that cannot be read or is no regular file, and for one that another
// program cuts short while it is counted. The file is read in large blocks, never a byte at
// a time; both methods give the same count.
int64_t CountNonBlank(std::string_view dosPath, BlockMethod method = BlockMethod::MapWhenPossible);

// Sets FileDir (up to the last "\", "/" or ":", without a trailing separator; the current
// directory when the name has none), FileBaseName (up to the first "." after it) and FileExt
// (the rest, with its dot), each cut to its capacity.
void SplitFileName(std::string_view name);
