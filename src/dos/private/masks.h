// DOS's masks, matched as DOS matches them: on the 8-character name and 3-character extension
// fields of an 8.3 name, "?" matching any character or the end of its field.
#pragma once

#include <array>
#include <string_view>

// The 11 characters of a name's or a mask's name and extension fields, blank-filled, as DOS
// compares them; "*" fills the rest of its field with "?", characters beyond a field are cut.
using Fields = std::array<char, 11>;
Fields ToFields(std::string_view name);
// Whether a name's fields match a mask's.
bool FieldsMatch(const Fields& mask, const Fields& name);
// A mask with "*" or "?" in it, which may match several entries.
bool HasWildcards(std::string_view mask);
