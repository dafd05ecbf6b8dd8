// The fixed arena that saved screen regions and scratch blocks come from.
//
// Blocks are taken from the top in order; giving one back gives back every block taken
// after it as well. When the arena cannot supply a block the program ends at once with
// exit code 203, the DOS runtime's heap overflow error.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t DefaultHeapBytes = 1024 * 1024;

// Sets the arena's size and gives back every block.
void SetHeapSize(size_t bytes);
// Each block is rounded up to a multiple of 8 bytes so that it starts aligned.
uint8_t* HeapTake(size_t bytes);
// A block above the ones in use (given back already, with an earlier one) changes nothing.
void HeapGiveBack(const uint8_t* block);
size_t HeapInUse();  // bytes taken, rounding included
