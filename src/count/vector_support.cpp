/*
 * Asks the processor through cpuid, and the operating system through xgetbv, which vector
 * instructions can run. ProcessorVectors keeps the first answer in a function-local static, so
 * later calls, ProcessorRuns' among them, only read it. Where QUILLMARK_X86 is not defined every
 * flag stays false, which leaves the byte loop.
 */
#include "count/vector_support.h"

#include <cstdint>

#ifdef QUILLMARK_X86
#include <cpuid.h>
#endif

namespace {

#ifdef QUILLMARK_X86

// The register states the operating system saves (XCR0): SSE's, the upper halves of AVX's,
// and AVX-512's mask and upper registers.
constexpr uint32_t SavesAvx = 0x2 | 0x4;
constexpr uint32_t SavesAvx512 = SavesAvx | 0x20 | 0x40 | 0x80;

uint32_t SavedStates() {
  uint32_t low = 0;
  uint32_t high = 0;
  // xgetbv faults unless OSXSAVE is set, so Ask tests that bit before calling here.
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

VectorSupport Ask() {
  VectorSupport vectors;
  const unsigned lastLeaf = __get_cpuid_max(0, nullptr);
  if (lastLeaf < 1) return vectors;
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  __cpuid(1, a, b, c, d);
  vectors.sse2 = (d & bit_SSE2) != 0;
  vectors.popcnt = (c & bit_POPCNT) != 0;
  if ((c & bit_OSXSAVE) == 0 || lastLeaf < 7) return vectors;
  const uint32_t saved = SavedStates();
  // Both bits are needed: a saved value of 0x3 leaves 0x2, not 0x6, and the AVX flags stay false.
  if ((saved & SavesAvx) != SavesAvx) return vectors;
  __cpuid_count(7, 0, a, b, c, d);
  vectors.avx2 = (b & bit_AVX2) != 0;
  vectors.avx512bw =
      (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 && (saved & SavesAvx512) == SavesAvx512;
  return vectors;
}

#else

VectorSupport Ask() {
  return {};
}

#endif

}  // namespace

const VectorSupport& ProcessorVectors() {
  static const VectorSupport Asked = Ask();
  return Asked;
}

std::string_view VectorWidthName(VectorWidth width) {
  static constexpr std::array<std::string_view, VectorWidthCount> Names{"Bytes", "Sse2", "Avx2",
                                                                        "Avx512"};
  // The value is the index, so Names must keep the enumerators' order.
  return Names[static_cast<size_t>(width)];
}

bool ProcessorRuns(VectorWidth width) {
  const VectorSupport& vectors = ProcessorVectors();
  switch (width) {
    case VectorWidth::Sse2:
      return vectors.sse2;
    case VectorWidth::Avx2:
      return vectors.avx2 && vectors.popcnt;
    case VectorWidth::Avx512:
      return vectors.avx512bw && vectors.popcnt;
    default:
      return true;
  }
}
