// Fast whole-file reading for the count: the bytes of the file a DOS path names are handed
// to the caller in order, in large spans, until the file ends or the caller stops.
//
// A regular file is memory-mapped and read ahead sequentially; one that cannot be mapped (a
// /proc file, a file system without mapping) is read in 1 MiB blocks, with the same bytes.
// Opening never blocks, and anything but a regular file (a folder, a FIFO, a device) gives no
// bytes, so a name that is swapped for a FIFO after it was checked cannot hang the program.
// A file that is missing or cannot be opened gives no bytes; one that fails part-way gives
// the bytes read before the failure. A mapped file that another program cuts short while it
// is read ends the reading where its bytes are found gone, in the middle of a span: take is
// then left without returning, so it must hold nothing that needs destroying while it reads
// the bytes, and what it gathered from that span is incomplete.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

// ReadOnly skips the mapping, so that both ways can be compared.
enum class BlockMethod { MapWhenPossible, ReadOnly };

// take returns false to stop before the end of the file.
using BlockSink = std::function<bool(std::span<const uint8_t> bytes)>;

// False when a mapped file was cut short under the reading; true otherwise, however few
// bytes there were.
bool ReadFileBlocks(std::string_view dosPath, const BlockSink& take,
                    BlockMethod method = BlockMethod::MapWhenPossible);
