/*
 * Holds the program-wide variables, which start with no file chosen, empty paths and name parts,
 * zero counts and mouse words, and BytesPerChar at 2.
 */
#include "toolkit/program_state.h"

BoundedString<PathCapacity> SelectedFile{" "};
BoundedString<PathCapacity> HomeDir;
BoundedString<PathCapacity> ReportDir;
BoundedString<50> CurrentDir;
BoundedString<PathCapacity> FileDir;
BoundedString<8> FileBaseName;
BoundedString<4> FileExt;
int64_t FileSize = 0;
int64_t NonBlankCount = 0;
int16_t BytesPerChar = 2;

SavedRegion DialogRegion;
SavedRegion PanelRegion;

uint16_t MouseFunc = 0;
uint16_t MouseButtons = 0;
uint16_t MouseX = 0;
uint16_t MouseY = 0;
