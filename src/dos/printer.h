// The LPT1 device: where printouts go, with the device's pending error.
//
// The target is a host path (a file or a device, opened for appending and created when
// missing) or "|COMMAND". A command is started through /bin/sh with the printout on its
// standard input when the first bytes after an opening are written, so an opening that
// prints nothing never hands a print queue an empty job; closing the device waits for the
// command at most PrinterCommandWaitMs, then stops it. A command that cannot start, exits
// non-zero or has to be stopped counts as a failed close. A write that cannot go on within
// PrinterCommandWaitMs (a command that stops reading, a device that takes nothing) fails
// rather than hang the program. The bytes pass as the program writes them.
//
// The command's standard output goes nowhere. Its standard error is kept from the terminal:
// a printout that fails writes one line, "quillmark: printer: " and the last line the
// command wrote there, when it wrote one.
//
// The first failed opening, write or close leaves an error pending; while one is pending
// further writes do nothing. Openings and closes still happen, so the next printout can
// begin afresh once the error has been read. Errors of other files never touch it.
#pragma once

#include <string_view>

#include "dos/dos_error.h"

constexpr int PrinterCommandWaitMs = 5000;

void SetPrinterTarget(std::string_view target);
// Opens the device anew for output, closing it first if it is open.
void OpenPrinter();
// Closing a device that is not open does nothing.
void ClosePrinter();
void PrinterWrite(std::string_view text);
// The text, then CR LF.
void PrinterWriteLn(std::string_view text);
// Reads the pending error and clears it: DosError::Ok when none is pending.
DosError PrinterError();
