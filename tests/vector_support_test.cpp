// The vector instructions this processor offers, and the choice of a scan's loop among the
// widths it is written at.
#include "count/vector_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The program asks the processor itself, once; the compiler's own check is the model.
TEST(VectorSupport, IsWhatTheCompilersOwnCheckFinds) {
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(ProcessorVectors().sse2, __builtin_cpu_supports("sse2") != 0);
  EXPECT_EQ(ProcessorVectors().popcnt, __builtin_cpu_supports("popcnt") != 0);
  EXPECT_EQ(ProcessorVectors().avx2, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(ProcessorVectors().avx512bw,
            __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0);
#else
  EXPECT_FALSE(ProcessorVectors().sse2 || ProcessorVectors().popcnt || ProcessorVectors().avx2 ||
               ProcessorVectors().avx512bw);
#endif
}

// Loops that say which they are.
int AtBytes() {
  return 0;
}
int AtSse2() {
  return 1;
}
int AtAvx2() {
  return 2;
}
int AtAvx512() {
  return 3;
}

bool Never() {
  return false;
}

using Loop = int (*)();

// The widest width this processor runs among those a scan is written at, the byte loop's
// when none.
int WidestWritten(const std::vector<VectorWidth>& written) {
  int widest = 0;
  for (const VectorWidth width : written) {
    if (ProcessorRuns(width)) widest = std::max(widest, static_cast<int>(width));
  }
  return widest;
}

TEST(WidthLoops, EachWidthRunsItsOwnLoopWhereTheProcessorRunsItAndTheBytesElsewhere) {
  struct Case {
    const char* name;
    WidthLoops<Loop> loops;
    std::vector<VectorWidth> written;
  };
  const Case cases[] = {
      {"every width",
       WidthLoops<Loop>({AtBytes, AtSse2, AtAvx2, AtAvx512}),
       {VectorWidth::Sse2, VectorWidth::Avx2, VectorWidth::Avx512}},
      {"the count's widths",
       WidthLoops<Loop>({AtBytes, AtSse2, AtAvx2, nullptr}),
       {VectorWidth::Sse2, VectorWidth::Avx2}},
      {"the characters' widths",
       WidthLoops<Loop>({AtBytes, nullptr, AtAvx2, AtAvx512}),
       {VectorWidth::Avx2, VectorWidth::Avx512}},
      {"bytes alone", WidthLoops<Loop>({AtBytes, nullptr, nullptr, nullptr}), {}},
      {"vectors that do not hold",
       WidthLoops<Loop>({AtBytes, AtSse2, AtAvx2, AtAvx512}, Never),
       {}},
  };
  for (const Case& c : cases) {
    for (const VectorWidth width : AllVectorWidths) {
      const bool written = width == VectorWidth::Bytes ||
                           std::find(c.written.begin(), c.written.end(), width) != c.written.end();
      const bool runs = written && ProcessorRuns(width);
      const std::string what = std::string(c.name) + " at " + std::string(VectorWidthName(width));
      EXPECT_EQ(c.loops.Runs(width), runs) << what;
      EXPECT_EQ(c.loops.At(width)(), runs ? static_cast<int>(width) : 0) << what;
    }
    EXPECT_EQ(c.loops.Widest()(), WidestWritten(c.written)) << c.name;
  }
}

}  // namespace
