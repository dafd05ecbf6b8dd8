// Starts the platform from a unit test as the host runner would, headless, with further
// runner options (--script, --drive...).
#pragma once

#include <string>
#include <vector>

#include "host/runner.h"

// The runner's answer: -1 when the options were taken and the platform is ready.
inline int StartHeadless(std::vector<std::string> options) {
  options.insert(options.begin(), {"quillmark", "--headless"});
  std::vector<char*> argv;
  for (std::string& option : options) argv.push_back(option.data());
  return StartHost(static_cast<int>(argv.size()), argv.data(), "", nullptr).exitCode;
}
