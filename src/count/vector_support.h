// The vector instructions the scans may use on this machine, and the choice of each scan's
// loop among the widths it is written at.
//
// What the processor has and the operating system keeps across task switches is asked once,
// when a scan first needs to know, rather than at every start as the compiler's own check
// does: each question traps to the hypervisor on a virtual machine, and a dozen of them cost
// a short command more than its whole work. None on a processor that is not x86. A scan's
// loop is chosen once too, at its first call: the widest this processor runs. Every width
// gives the same result as the byte loop for the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The processors whose vector loops the scans are written for.
#if defined(__x86_64__) || defined(__i386__)
#define QUILLMARK_X86 1
#endif

struct VectorSupport {
  bool sse2 = false;
  bool popcnt = false;
  bool avx2 = false;
  bool avx512bw = false;  // with avx512f, which it needs
};

const VectorSupport& ProcessorVectors();

// The widths a scan's loops are written at, narrowest first: bytes one at a time, then 16,
// 32 and 64 bytes a vector.
enum class VectorWidth { Bytes, Sse2, Avx2, Avx512 };
constexpr size_t VectorWidthCount = 4;
constexpr std::array<VectorWidth, VectorWidthCount> AllVectorWidths{
    VectorWidth::Bytes, VectorWidth::Sse2, VectorWidth::Avx2, VectorWidth::Avx512};

// "Bytes", "Sse2", "Avx2", "Avx512": for messages and the names of tests.
std::string_view VectorWidthName(VectorWidth width);

// Whether this processor runs a width's instructions: SSE2; AVX2 with POPCNT; AVX-512 F and
// BW with POPCNT. The byte loop runs everywhere.
bool ProcessorRuns(VectorWidth width);

// A scan's loop at each width it is written at (nullptr where it is not; the byte loop
// always), and the choice among them. usable, when given, says whether the vector loops hold
// at all for this build (the character scans' table of ASCII from the Unicode data).
template <typename Loop>
class WidthLoops {
 public:
  constexpr explicit WidthLoops(std::array<Loop, VectorWidthCount> loops,
                                bool (*usable)() = nullptr)
      : loops_(loops), usable_(usable) {}

  // Whether the scan runs at width here: it is written at it and this processor runs it.
  bool Runs(VectorWidth width) const {
    if (width == VectorWidth::Bytes) return true;
    return loops_[Index(width)] != nullptr && ProcessorRuns(width) &&
           (usable_ == nullptr || usable_());
  }
  // The loop at width, or the byte loop where the scan does not run at it.
  Loop At(VectorWidth width) const { return loops_[Runs(width) ? Index(width) : 0]; }
  // The widest loop the scan runs at.
  Loop Widest() const {
    for (size_t i = VectorWidthCount; i-- > 1;) {
      if (Runs(AllVectorWidths[i])) return loops_[i];
    }
    return loops_[0];
  }

 private:
  static constexpr size_t Index(VectorWidth width) { return static_cast<size_t>(width); }

  std::array<Loop, VectorWidthCount> loops_;
  bool (*usable_)();
};
