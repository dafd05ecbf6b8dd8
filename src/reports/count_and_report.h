// The count of the file SelectedFile names, with its report file and the report dialog.
//
// CountAndReport does nothing while SelectedFile is " ", and only shows the check's error
// panel when CheckFile refuses the name, or when the file is cut short while it is counted
// (no report is then written and no dialog shown). Otherwise it gives each part of SelectedFile
// that was reached by a host name as that entry's 8.3 name (parts typed as DOS names stay as
// typed), counts, writes the report file and shows the report until Escape; Alt+P presses the
// Print button and prints the report. The screen is as it was when it returns. NonBlankCount
// keeps the value of the last count.
#pragma once

void CountAndReport();
