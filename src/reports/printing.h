// Printing: the readiness check that frames every printout, and the report dialog's printout.
//
// PrinterReady opens the printer device anew and reads its pending error. Before a printout
// (mode 1) it always asks "Is printer online ?" on a brown panel; after one (mode 0) it
// shows only the red "Printer not ready !" panel, when the device failed. Either panel waits
// for one key, whatever it is, and puts the screen back. It leaves colour 0 current, and the
// default font when it has shown a panel.
#pragma once

#include <cstdint>

#include "reports/report_file.h"

bool PrinterReady(int16_t mode);
// The ten lines of a count's report, from its value texts alone, each ended by CR LF and no form
// feed, between PrinterReady (1) and PrinterReady (0). Nothing is printed when the printer is not
// ready; a failed write stops the rest and shows the red panel after the printout.
void PrintReport(const ReportTexts& texts);
