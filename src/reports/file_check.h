// The file-name dialog and the one check of a file name.
//
// CheckFile accepts a name that names an ordinary file or a directory (hidden and system
// entries are not matched) and takes its size from the directory entry into FileSize. A name
// with "*" or "?" is refused without a search. A refused name shows "Error Opening File !"
// with a 1000 Hz beep of 100 ms, waits for a key (of an extended key only the 0 is read) and
// sets SelectedFile to " ". The screen is as it was when either returns.
#pragma once

#include <string_view>

// The panel's top edge is at top; what the user typed ends up in SelectedFile, or " " when
// the check refused it.
void AskFileName(int top);
bool CheckFile(std::string_view name);
// CheckFile's refusal of a name, panel, beep, key and all, for a name that no check could
// accept.
void RefuseFile();
