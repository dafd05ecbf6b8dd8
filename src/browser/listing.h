// The file browser's entry point. ListFiles asks for a file mask (or takes "*.*"), searches
// for the ordinary files that match it, lists them five to a row in the listing pane, writes
// them to the listing file from which the grid selection reads them back, and runs the pane
// until Escape, which puts the screen back as it was and deletes the listing file. Only a
// file the listing wrote itself is deleted, on Escape or however else the program ends
// (but for a script left running, exit 124); an entry it could not write, such as a FIFO,
// stays untouched.
#pragma once

#include <string>

#include "browser/listing_text.h"

// The names the last listing's search found, in the search's order; the entries past its
// count are empty. A search stops at the 1000th name.
extern FoundNameTable FoundNames;

// allFiles takes the mask "*.*" without asking. Returns when the browser closes; an empty
// mask closes it at once, with nothing searched, written or deleted.
void ListFiles(bool allFiles);

// HomeDir followed by "\SCREEN.SWP": the listing file, which exists while a listing is open.
std::string ListingSwapFile();
// Whether the open listing wrote the listing file whole; otherwise whatever has that name is
// someone else's, and the grid reads no names from it.
bool ListingFileIsOurs();
