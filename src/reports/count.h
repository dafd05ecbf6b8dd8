// The character count of the file SelectedFile names, its report file and the report
// dialog.
//
// CountAndReport does nothing while SelectedFile is " ", and only shows the check's error
// panel when CheckFile refuses the name, or when the file is cut short while it is counted
// (no report is then written and no dialog shown). Otherwise it gives each part of SelectedFile
// that was reached by a host name as that entry's 8.3 name (parts typed as DOS names stay as
// typed), counts, writes the report file and shows the report until Escape; Alt+P presses the
// Print button and prints the report. The screen is as it was when it returns. NonBlankCount
// keeps the value of the last count.
#pragma once

#include <cstdint>
#include <string_view>

#include "reports/report_file.h"
#include "reports/report_state.h"
#include "toolkit/bounded_string.h"

void CountAndReport();

// The report of a file counted as a count does it, as CountAndReport stores it: dosPath
// split into the name parts, the date and time of now, the report file written. stored is
// false when the report file could not be written whole.
struct WrittenReport {
  ReportTexts texts;
  bool stored = false;
};
WrittenReport StoreReport(std::string_view dosPath, int64_t fileSize, int64_t nonBlankCount);

// The parts of a file's name as a count splits it, each cut to its capacity.
struct FileNameParts {
  // Up to the last "\", "/" or ":", without a trailing separator; the current directory
  // when the name has none.
  BoundedString<PathCapacity> FileDir;
  BoundedString<8> FileBaseName;  // up to the first "." after the directory
  BoundedString<4> FileExt;       // the rest, with its dot
};
FileNameParts SplitFileName(std::string_view name);
