#include "machine/heap.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "machine/program_end.h"

namespace {

// Blocks are rounded up so that every one starts aligned for whatever a caller keeps in it.
constexpr size_t BlockAlignment = 8;

std::unique_ptr<uint8_t[]> Arena;
size_t ArenaBytes = DefaultHeapBytes;
size_t Top = 0;

uint8_t* Base() {
  if (!Arena) Arena = std::make_unique<uint8_t[]>(ArenaBytes);
  return Arena.get();
}

}  // namespace

void SetHeapSize(size_t bytes) {
  Arena.reset();
  ArenaBytes = bytes;
  Top = 0;
}

uint8_t* HeapTake(size_t bytes) {
  const size_t rounded = (bytes + BlockAlignment - 1) / BlockAlignment * BlockAlignment;
  if (rounded < bytes || rounded > ArenaBytes - Top) {
    std::fprintf(stderr, "quillmark: heap overflow: the saved-region arena of %zu KB is full\n",
                 ArenaBytes / 1024);
    EndProgram(203);
  }
  uint8_t* block = Base() + Top;
  Top += rounded;
  return block;
}

void HeapGiveBack(const uint8_t* block) {
  // A block that is not in use any more (given back with an earlier one) changes nothing.
  const uint8_t* base = Base();
  const std::less<const uint8_t*> before;
  if (before(block, base) || before(base + Top, block)) return;
  Top = static_cast<size_t>(block - base);
}

size_t HeapInUse() {
  return Top;
}
