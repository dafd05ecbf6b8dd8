// The report viewer: the modal dialog that lists the stored reports and shows, refreshes
// (counts again), prints and deletes the selected one.
//
// It is driven by the keyboard alone and is entered with the pointer hidden. It lists at
// most 1000 reports of HomeDir\REPORT in the order the search gives them (further ones are
// not listed), reads the selected report afresh after every key, and deletes nothing but
// the selected report. On leaving it puts back the screen it covered, through PanelRegion.
// SelectedFile afterwards: " " when the last action was Refresh, the selected report's path
// when it was Print or Delete (" " if the report had gone by then, or could not be opened
// for printing), otherwise as it was. A report that has gone by the time of a Print is not
// printed; CheckFile's box has said so.
// A report is a regular file, or a link to one, inside the folder REPORT resolves to: a link
// that leads out of it is not listed, and at every reading of the pane and at Print the file
// opened is checked again, so that an entry swapped for such a link since the list was built
// shows empty rows and is not printed (CheckFile's box). Delete erases the entry itself, a
// link and never what it leads to.
// Refresh counts the file that the whole stored name and location lines name, though the pane
// shows them cut; a path too long for SelectedFile is refused with CheckFile's box, never
// counted cut short. A detail row wider than its pane (a location of 23 characters or more)
// is drawn whole, over the frames beside the pane, while its report is shown; clearing the
// pane puts those frames back as the dialog drew them.
#pragma once

void ReportViewer();
