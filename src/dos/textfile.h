// DOS text files with a pending error on each file.
//
// The first failed operation on a file leaves an error pending on that file alone; while
// it is pending every later read and write of that file does nothing (ReadChar gives 26,
// ReadLine an empty text, the tests true) until IOResult reads and clears it, or until
// Assign, Reset or Rewrite begin the file afresh. A write error surfaces at the latest on
// Close. A byte 26 ends a file for reading. Line ends are written as CR LF; reading takes
// CR LF, a lone CR or a lone LF as a line end. Reset opens plain files only (never a FIFO or
// a device, which could block or never end). Bytes pass through a buffer, not a host call each.
//
// Rewrite never writes through a symbolic link and never leaves a file half written: the
// bytes go to a new file under a hidden name in the same folder (dos/safe_replacement.h), which
// no search for ordinary files finds, and which takes the place of the entry on Close (or when
// the TextFile is dropped) only when every write and the close succeeded. The entry replaced
// may be a plain file (its permissions and, where the host lets it, its owner are kept) or a
// link to one (the link is replaced, its target left as it was); until then the old file
// stays whole. A new name is taken only while it is free: a file that appeared under it
// meanwhile is kept (DosError::FileExists). On a failure the hidden file is removed, the old
// file kept and the error (DosError::DiskWriteError, unless said otherwise) left pending.
// Where no hidden file can be made (a folder the user may not write) nothing is written, in
// place or elsewhere, and the error is left pending. A read-only file, a folder (or a link to
// one), a FIFO, a socket or a device is refused with DosError::AccessDenied and left as it
// was. Once a run, before its first write in a folder, Rewrite removes the hidden files there
// that processes now gone left behind a minute ago or more (a kill while they wrote), and
// nothing else.
//
// A file that a Rewrite put in place whole stays held by its TextFile, until the TextFile is
// assigned or opened anew or dropped: the file itself, not its name, so that another program
// that puts a file of its own under the name meanwhile changes nothing of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_error.h"

struct TextFileState;

struct TextFile {
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  std::unique_ptr<TextFileState> state;
};

void Assign(TextFile& file, std::string_view dosPath);
void Reset(TextFile& file);  // opens for reading
// Opens for reading as Reset does, only a regular file that lies inside the folder its path
// names it in (dosfs.h's FileInsideItsFolder, checked on the file opened): a link that leads
// out of that folder is refused with DosError::AccessDenied.
void ResetInsideFolder(TextFile& file);
void Rewrite(TextFile& file);  // creates anew, replacing an old file of that name on Close
void Close(TextFile& file);
DosError IOResult(TextFile& file);  // the pending DOS error, then none

// Opens reader for reading, from the first byte, the file that writer holds (see above),
// whatever has its name since; DosError::FileNotFound is left pending on reader when writer
// holds none.
void ResetWritten(TextFile& reader, const TextFile& writer);
// Erases the entry of writer's name while it is still the file writer holds, and lets that
// file go. Another file under the name is not writer's to erase: it stays, and the result is
// DosError::AccessDenied (DosError::FileNotFound when writer holds none or the name is gone).
DosError EraseWritten(TextFile& writer);

void Write(TextFile& file, std::string_view text);
void WriteLn(TextFile& file);

uint8_t ReadChar(TextFile& file);  // 26 at the end of the file
// The rest of the current line, or its first maxChars characters; the line end is not read.
std::string ReadLine(TextFile& file, int maxChars = 255);
void ReadLn(TextFile& file);  // skips to the start of the next line
bool Eoln(TextFile& file);    // at a line end or the end of the file
bool Eof(TextFile& file);
// The same tests after skipping the bytes of value 32 or less that come first; SeekEoln
// stops at a line end rather than skip it.
bool SeekEoln(TextFile& file);
bool SeekEof(TextFile& file);
