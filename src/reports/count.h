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

#include <string_view>

void CountAndReport();

// Sets FileDir (up to the last "\", "/" or ":", without a trailing separator; the current
// directory when the name has none), FileBaseName (up to the first "." after it) and FileExt
// (the rest, with its dot), each cut to its capacity.
void SplitFileName(std::string_view name);
