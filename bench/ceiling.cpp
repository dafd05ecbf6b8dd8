/*
 * Counts a file's bytes of 33 and above with threads that take chunks from a shared atomic offset
 * until it passes the end. The workers are created first and spin on a flag; the calling thread
 * then maps the file, raises the flag and works as one of them. Each adds its own sum to the
 * shared total once, when no chunk is left, and the total is read after the joins.
 */
#include "ceiling.h"

#include <fcntl.h>
#include <immintrin.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The share a thread takes at a time, so that a core slowed by other work holds no one up.
constexpr size_t ChunkBytes = size_t{1} << 20;

// Byte counters take one subtraction a vector: emptied into 64-bit sums before they wrap.
__attribute__((target("avx2"))) int64_t CountAbove32(const uint8_t* p, size_t n) {
  const __m256i first = _mm256_set1_epi8(33);
  __m256i sums = _mm256_setzero_si256();
  size_t i = 0;
  while (n - i >= 4 * 32) {
    __m256i a = _mm256_setzero_si256();
    __m256i b = _mm256_setzero_si256();
    __m256i c = _mm256_setzero_si256();
    __m256i d = _mm256_setzero_si256();
    // A round adds at most 1 to a byte counter, so 255 rounds fit and a 256th could wrap it to 0.
    const size_t rounds = std::min<size_t>((n - i) / (4 * 32), 255);
    for (size_t r = 0; r < rounds; ++r, i += 4 * 32) {
      const auto* at = reinterpret_cast<const __m256i*>(p + i);
      const __m256i va = _mm256_loadu_si256(at);
      const __m256i vb = _mm256_loadu_si256(at + 1);
      const __m256i vc = _mm256_loadu_si256(at + 2);
      const __m256i vd = _mm256_loadu_si256(at + 3);
      // AVX2 has no unsigned byte compare, but max(v, 33) equals v just when v >= 33: 200 stays
      // 200, 32 becomes 33. A match is all ones, that is -1, so subtracting it adds one.
      a = _mm256_sub_epi8(a, _mm256_cmpeq_epi8(_mm256_max_epu8(va, first), va));
      b = _mm256_sub_epi8(b, _mm256_cmpeq_epi8(_mm256_max_epu8(vb, first), vb));
      c = _mm256_sub_epi8(c, _mm256_cmpeq_epi8(_mm256_max_epu8(vc, first), vc));
      d = _mm256_sub_epi8(d, _mm256_cmpeq_epi8(_mm256_max_epu8(vd, first), vd));
    }
    const __m256i zero = _mm256_setzero_si256();
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(a, zero));
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(b, zero));
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(c, zero));
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(d, zero));
  }
  alignas(32) int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
  int64_t count = lanes[0] + lanes[1] + lanes[2] + lanes[3];
  for (; i < n; ++i) count += p[i] >= 33;
  return count;
}

unsigned Cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
}

}  // namespace

CeilingRun CountAtCeiling(const std::string& path) {
  CeilingRun run;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size <= 0 || !__builtin_cpu_supports("avx2")) {
    if (fd >= 0) close(fd);
    return run;
  }
  const auto size = static_cast<size_t>(status.st_size);
  std::atomic<bool> go{false};
  std::atomic<size_t> next{0};
  std::atomic<int64_t> counted{0};
  const uint8_t* bytes = nullptr;
  const auto work = [&] {
    while (!go.load(std::memory_order_acquire)) {
    }
    int64_t mine = 0;
    // With 2.5 MiB, the offsets 0, 1 and 2 MiB are handed out once each, the last for half a
    // chunk; 3 MiB ends the loop.
    for (size_t at = next.fetch_add(ChunkBytes); at < size; at = next.fetch_add(ChunkBytes)) {
      mine += CountAbove32(bytes + at, std::min(ChunkBytes, size - at));
    }
    counted += mine;
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < Cores(); ++i) threads.emplace_back(work);
  const auto start = std::chrono::steady_clock::now();
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped != MAP_FAILED) bytes = static_cast<const uint8_t*>(mapped);
  // Without a mapping the offset starts at the end, so no thread reads through the null pointer,
  // yet all are still released and can be joined.
  if (bytes == nullptr) next.store(size);
  // Pairs with the acquire load in the spin: a worker that sees true also sees the pointer set
  // before it.
  go.store(true, std::memory_order_release);
  work();
  for (std::thread& thread : threads) thread.join();
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (bytes != nullptr) {
    munmap(mapped, size);
    run.counted = counted.load();
  }
  close(fd);
  return run;
}
