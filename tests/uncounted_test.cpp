// The code points a writer does not count, as the build took them from the Unicode data.
#include "count/uncounted.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Uncounted, TheUnicodeDataNamesWhiteSpaceAndControlsAndTheRestCount) {
  for (const char32_t code : {0x00u, 0x09u, 0x20u, 0x7Fu, 0x85u, 0x9Fu, 0xA0u, 0x1680u, 0x2000u,
                              0x200Au, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x3000u, 0xFEFFu}) {
    EXPECT_TRUE(IsUncounted(code)) << std::hex << static_cast<uint32_t>(code);
  }
  for (const char32_t code : {0x21u, 0x7Eu, 0xA1u, 0x180Eu, 0x200Bu, 0x3001u, 0x65E5u, 0x1F600u}) {
    EXPECT_FALSE(IsUncounted(code)) << std::hex << static_cast<uint32_t>(code);
  }
}

}  // namespace
