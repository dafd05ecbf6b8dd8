/*
 * Turns names and masks into the same form, eight name and three extension characters in upper
 * case padded with spaces, so that matching compares position by position.
 */
#include "dos/private/masks.h"

#include <algorithm>

#include "machine/ascii.h"

bool HasWildcards(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

Fields ToFields(std::string_view name) {
  Fields fields;
  fields.fill(' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), fields.begin());
    return fields;
  }
  // Characters past width are dropped, and a star ends its field: A*B becomes A and seven question
  // marks.
  const auto fill = [&fields](std::string_view part, size_t first, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(fields.begin() + static_cast<ptrdiff_t>(first + i),
                  fields.begin() + static_cast<ptrdiff_t>(first + width), '?');
        return;
      }
      fields[first + i] = AsciiUpper(part[i]);
    }
  };
  const size_t dot = name.find('.');
  fill(name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
  return fields;
}

// A question mark in mask also matches padding, so A?.TXT accepts A.TXT.
bool FieldsMatch(const Fields& mask, const Fields& name) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  }
  return true;
}
