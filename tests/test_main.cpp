// The tests' main: the product installs a backend only when the host runner starts, so the
// tests that draw, read keys or ask the time without it get a headless one with no script.
#include <gtest/gtest.h>

#include <memory>

#include "host/headless_backend.h"
#include "machine/program_end.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  InstallBackend(std::make_unique<HeadlessBackend>(Script{}, ".", nullptr));
  return RUN_ALL_TESTS();
}
