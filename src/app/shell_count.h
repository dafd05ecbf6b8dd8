// quillmark count: files counted as the screen counts them, in columns or as JSON, and
// their reports written as the screen's count writes them.
#pragma once

#include <string_view>

extern const std::string_view ShellCountHelp;
// argv[1] is "count".
int ShellCount(int argc, char** argv);
