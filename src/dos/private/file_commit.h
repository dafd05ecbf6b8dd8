// The host calls a text file's commit rests on, where a browser's file layer differs: a
// written file given its name without taking that name from anyone, and the written file
// held by a descriptor of its own.
//
// A file that appeared under the name after the program chose it (another program's) is not
// the program's to overwrite: the move then fails and both files stay as they are.
#pragma once

// Renames from to to only while no entry is named to; false, with errno set (EEXIST when
// the name is taken), when it did not.
bool RenameToFreeName(const char* from, const char* to);
// A new descriptor of the very file fd is open on (whatever its name is by now), closed on
// exec; -1, with errno set, when there is none to be had.
int DuplicateDescriptor(int fd);
