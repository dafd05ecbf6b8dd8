// Giving a newly written file its name without taking that name from anyone.
//
// A file that appeared under the name after the program chose it (another program's) is not
// the program's to overwrite: the move then fails and both files stay as they are.
#pragma once

// Renames from to to only while no entry is named to; false, with errno set (EEXIST when
// the name is taken), when it did not.
bool RenameToFreeName(const char* from, const char* to);
