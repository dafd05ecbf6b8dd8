// Whether a stretch of a file is in the page cache, so that threads find its bytes in
// memory and do not make the disk seek between their pieces. The last page of each piece of
// FilePieceBytes is asked for: asking for every page takes as long as counting the stretch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/mapped_window.h"

// Asked through the window's mapping, which leaves the file's read-ahead alone.
bool WindowResident(const Window& window);
// Asked with reads that must not wait for the disk.
bool StretchResident(int fd, uint64_t offset, size_t length);
