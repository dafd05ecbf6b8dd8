// The file browser's entry point. ListFiles asks for a file mask (or takes "*.*"), searches
// for the ordinary files that match it, lists them five to a row in the listing pane, writes
// them to the listing file from which the grid selection reads them back, and runs the pane
// until Escape, which puts the screen back as it was and deletes the listing file. Only a
// file the listing wrote itself is deleted, on Escape or however else the program ends
// (but for a script left running, exit 124); an entry it could not write, such as a FIFO,
// stays untouched, and so does a listing file that another copy of the program, started
// in the same folder, has put in its place meanwhile: the grid still reads the names this
// listing wrote.
#pragma once

#include <string>

#include "browser/listing_text.h"
#include "dos/textfile.h"

// allFiles takes the mask "*.*" without asking. Returns when the browser closes; an empty
// mask closes it at once, with nothing searched, written or deleted.
void ListFiles(bool allFiles);

// HomeDir followed by "\SCREEN.SWP": the listing file, which exists while a listing is open.
std::string ListingSwapFile();
// Opens for reading the listing file that the open listing wrote whole, whatever has its
// name since; when it wrote none, whatever has that name is someone else's, and an error is
// left pending on file instead.
void OpenListingFile(TextFile& file);
