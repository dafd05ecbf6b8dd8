#include "host/name_quoting.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// The user's character types while it lives, on this thread alone: the program itself keeps
// the C locale, whose texts and numbers the reports and the columns rely on.
class UserCharacterTypes {
 public:
  UserCharacterTypes() : user_(newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    if (user_ != nullptr) before_ = uselocale(user_);
  }
  ~UserCharacterTypes() {
    if (user_ == nullptr) return;
    uselocale(before_);
    freelocale(user_);
  }
  UserCharacterTypes(const UserCharacterTypes&) = delete;
  UserCharacterTypes& operator=(const UserCharacterTypes&) = delete;

 private:
  locale_t user_;
  locale_t before_ = nullptr;
};

// One character of a name as the user's locale reads it, or one byte that is no character.
struct NameCharacter {
  std::string_view bytes;
  bool prints = false;
};

std::vector<NameCharacter> Characters(std::string_view name) {
  const UserCharacterTypes user;
  std::vector<NameCharacter> characters;
  std::mbstate_t state{};
  const bool singleByte = MB_CUR_MAX == 1;
  for (size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (singleByte) {
      characters.push_back({name.substr(at, 1), std::isprint(byte) != 0});
      ++at;
      continue;
    }
    wchar_t wide = 0;
    const size_t length = std::mbrtowc(&wide, name.data() + at, name.size() - at, &state);
    if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2) || length == 0) {
      // A byte that starts no character, or a character that the name cuts short.
      state = {};
      characters.push_back({name.substr(at, 1), false});
      ++at;
      continue;
    }
    characters.push_back({name.substr(at, length), std::iswprint(static_cast<wint_t>(wide)) != 0});
    at += length;
  }
  return characters;
}

// What a shell reads as more than a character of a word: the name must be quoted for it.
bool ShellSpecial(char c, size_t at, size_t nameSize) {
  switch (c) {
    case ' ':
    case '!':
    case '"':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case '^':
    case '`':
    case '|':
      return true;
    case '#':
    case '~':
      return at == 0;
    case '{':
    case '}':
      return nameSize == 1;
    default:
      return false;
  }
}

// What reads the same inside double quotes as inside single ones, and needs no escape there.
bool SameInDoubleQuotes(const NameCharacter& character, size_t at, size_t nameSize) {
  if (!character.prints) return false;
  if (character.bytes.size() > 1) return true;
  const char c = character.bytes[0];
  switch (c) {
    case ' ':
    case '\'':
      return true;
    case '#':
    case '~':
    case '{':
    case '}':
      return ShellSpecial(c, at, nameSize);
    default:
      return !ShellSpecial(c, at, nameSize);
  }
}

// A byte that does not print, as $'...' gives it.
std::string Escaped(unsigned char byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\v':
      return "\\v";
    default:
      return {'\\', static_cast<char>('0' + (byte >> 6)),
              static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
  }
}

std::string Quoted(std::string_view name, bool always, bool colonToo) {
  const std::vector<NameCharacter> characters = Characters(name);
  bool quoted = always || name.empty();
  bool sameInDouble = true;
  size_t at = 0;
  for (const NameCharacter& character : characters) {
    const char first = character.bytes[0];
    quoted = quoted || !character.prints ||
             (character.bytes.size() == 1 &&
              (ShellSpecial(first, at, name.size()) || (colonToo && first == ':')));
    sameInDouble = sameInDouble && SameInDoubleQuotes(character, at, name.size());
    at += character.bytes.size();
  }
  if (!quoted) return std::string(name);
  std::string text;
  if (sameInDouble && name.find('\'') != std::string_view::npos) {
    text += '"';
    text += name;
    text += '"';
    return text;
  }
  text += '\'';
  bool escaping = false;  // inside $'...'
  for (const NameCharacter& character : characters) {
    if (!character.prints) {
      if (!escaping) text += "'$'";
      escaping = true;
      for (const char byte : character.bytes) text += Escaped(static_cast<unsigned char>(byte));
    } else if (character.bytes == "'") {
      // The quote ends whichever quoting is open; a plain one opens after it.
      text += "'\\''";
      escaping = false;
    } else {
      if (escaping) text += "''";
      escaping = false;
      text += character.bytes;
    }
  }
  return text + "'";
}

}  // namespace

std::string QuotedName(std::string_view name) {
  return Quoted(name, false, true);
}

std::string QuotedInText(std::string_view name) {
  return Quoted(name, true, false);
}
