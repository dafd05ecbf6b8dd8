// The program-wide state through which the subsystems meet.
//
// The command loop sets the directories; the file-name dialog, the grid selection and the
// report viewer set SelectedFile; the file check sets FileSize; the count sets the name
// parts and NonBlankCount. Paths built from the start-up directory, and the counted file's
// directory, hold the whole path (PathCapacity), so a deep folder never cuts a report's path
// or its stored location short; the screens cut what they show.
#pragma once

#include <cstdint>

#include "toolkit/bounded_string.h"
#include "toolkit/kit.h"

constexpr size_t PathCapacity = 1024;

extern BoundedString<PathCapacity> SelectedFile;  // " " means no file is chosen
extern BoundedString<PathCapacity> HomeDir;
extern BoundedString<PathCapacity> ReportDir;  // HomeDir followed by "\REPORT\"
extern BoundedString<50> CurrentDir;
extern BoundedString<PathCapacity> FileDir;
extern BoundedString<8> FileBaseName;
extern BoundedString<4> FileExt;
// 64-bit: a 16-bit count or a 32-bit size would show a wrong figure for today's files.
extern int64_t FileSize;
extern int64_t NonBlankCount;
extern int16_t BytesPerChar;

extern SavedRegion DialogRegion;
extern SavedRegion PanelRegion;

// The command loop's and the popup menu's mouse words.
extern uint16_t MouseFunc;
extern uint16_t MouseButtons;
extern uint16_t MouseX;
extern uint16_t MouseY;
