// The state of the file being counted and of the folder its reports go to.
//
// The file-name dialog, the grid selection and the report viewer set SelectedFile; the file
// check sets FileSize; the count sets NonBlankCount. Start-up sets the start-up folder once,
// with SetHomeDir, and nothing changes it afterwards. Paths built from the start-up folder
// hold the whole path (PathCapacity), so a deep folder never cuts a report's path or its
// stored location short; the screens cut what they show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/bounded_string.h"

constexpr size_t PathCapacity = 1024;

extern BoundedString<PathCapacity> SelectedFile;  // " " means no file is chosen
extern BoundedString<PathCapacity> HomeDir;
extern BoundedString<PathCapacity> ReportDir;  // HomeDir followed by "\REPORT\"
// 64-bit: a 16-bit count or a 32-bit size would show a wrong figure for today's files.
extern int64_t FileSize;
extern int64_t NonBlankCount;
extern int16_t BytesPerChar;

// The folder of the reports of a start-up folder, ending in "\": a drive's root "C:\" gives
// "C:\\REPORT\", whose doubled separator counts as one.
std::string ReportDirOf(std::string_view homeDir);
// HomeDir becomes dir, and ReportDir its report folder.
void SetHomeDir(std::string_view dir);
// Makes the report folder in the current directory when it is missing; a failure is left
// for the report's writing to meet.
void CreateReportFolder();
