// A key map's answer against the script's key names: the maps of the window and the page
// must give what the script's name gives, or nothing where the name is "".
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/keyboard.h"
#include "machine/keys.h"

inline void ExpectScriptKeystroke(const std::optional<Keystroke>& mapped,
                                  const std::string& scriptName, const std::string& what) {
  if (scriptName.empty()) {
    EXPECT_FALSE(mapped.has_value()) << what;
    return;
  }
  const auto expected = KeyByName(scriptName);
  ASSERT_TRUE(expected.has_value()) << scriptName;
  ASSERT_TRUE(mapped.has_value()) << what;
  EXPECT_EQ(mapped->ch, expected->ch) << what;
  EXPECT_EQ(mapped->scan, expected->scan) << what;
}
