// The state of the file being counted and of the folder its reports go to.
//
// The file-name dialog, the grid selection and the report viewer set SelectedFile; the file
// check sets FileSize; the count sets NonBlankCount. Start-up sets the start-up folder once,
// with SetHomeDir, and nothing changes it afterwards. Paths built from the start-up folder
// hold any DOS path whole (PathCapacity), so a deep folder never cuts a report's path or its
// stored location short; the screens cut what they show. A start-up folder that they could
// not hold whole leaves HomeDir and ReportDir empty, and nothing is then made, written,
// listed or erased under them: a report goes into the start-up folder's REPORT, or nowhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dosfs.h"
#include "toolkit/bounded_string.h"

constexpr size_t PathCapacity = MaxDosPathChars;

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
// HomeDir becomes dir, and ReportDir its report folder, when both fit whole; otherwise, and
// for an empty dir (no start-up folder that a DOS path reaches), both become empty.
void SetHomeDir(std::string_view dir);
// Makes the report folder in the start-up folder, the current directory at start-up, when
// it is missing; nothing where the DOS layer could not reach the start-up folder whole. A
// failure is left for the report's writing to meet.
void CreateReportFolder();
