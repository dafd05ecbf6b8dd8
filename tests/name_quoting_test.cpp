// Names on standard error quoted as GNU coreutils' messages quote them. Each expected text is
// what `wc NAME` said of a missing NAME, on a terminal and off it alike, with coreutils 9.1
// in the locale the case names.
#include "host/name_quoting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "case_name.h"

namespace {

// LC_ALL set for the scope, and put back after.
class LocaleAll {
 public:
  explicit LocaleAll(const char* value) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes.
    if (const char* before = std::getenv("LC_ALL")) before_ = before;
    setenv("LC_ALL", value, 1);
  }
  ~LocaleAll() {
    if (before_) {
      setenv("LC_ALL", before_->c_str(), 1);
    } else {
      // A variable that did not exist before is removed again, not left behind as an empty one.
      unsetenv("LC_ALL");
    }
  }
  // A copy would restore the variable a second time, perhaps after another scope had set it.
  LocaleAll(const LocaleAll&) = delete;
  LocaleAll& operator=(const LocaleAll&) = delete;

 private:
  // Holds no value when LC_ALL was unset, which differs from holding an empty string.
  std::optional<std::string> before_;
};

struct QuotingCase {
  const char* name;
  std::string given;
  std::string shown;
  // Cases that name no locale run in UTF-8; the last two override it with "C", where the same
  // bytes of é and 日 are no longer printable and come out as octal.
  const char* locale = "C.UTF-8";
};

class NameQuoting : public testing::TestWithParam<QuotingCase> {};

TEST_P(NameQuoting, AsCoreutilsMessagesShowIt) {
  // The object needs a name: an unnamed temporary would be destroyed at the end of this statement
  // and put the old locale back before QuotedName ran.
  const LocaleAll locale(GetParam().locale);
  EXPECT_EQ(QuotedName(GetParam().given), GetParam().shown);
}

// A name with special characters goes in single quotes, and one with an apostrophe in double
// quotes. If it also holds a character such as $, it stays in single quotes, and each apostrophe
// closes them, stands as \' and opens them again. Unprintable bytes go in a $'...' piece between
// quoted pieces, as a letter escape or three octal digits: byte 0xe9 is \351, so "caf\xe9" becomes
// 'caf'$'\351'. A name that starts with such a byte gets an empty '' first. Bytes in a row share
// one piece.
INSTANTIATE_TEST_SUITE_P(
    Names, NameQuoting,
    testing::Values(QuotingCase{"Plain", "notes.txt", "notes.txt"},
                    QuotingCase{"SafePunctuation", "@x%+,-./_]~{a}", "@x%+,-./_]~{a}"},
                    QuotingCase{"Blank", "sp ace", "'sp ace'"},
                    QuotingCase{"Colon", "a:b", "'a:b'"},
                    QuotingCase{"Backslash", "a\\b", "'a\\b'"},
                    QuotingCase{"Dollar", "x$y", "'x$y'"}, QuotingCase{"Equals", "a=b", "'a=b'"},
                    QuotingCase{"Question", "a?", "'a?'"}, QuotingCase{"TildeFirst", "~x", "'~x'"},
                    QuotingCase{"TildeLater", "x~", "x~"}, QuotingCase{"HashFirst", "#a", "'#a'"},
                    QuotingCase{"HashLater", "a#", "a#"}, QuotingCase{"BraceAlone", "{", "'{'"},
                    QuotingCase{"Empty", "", "''"}, QuotingCase{"Apostrophe", "it's", "\"it's\""},
                    QuotingCase{"ApostropheAndBlank", "it's a", "\"it's a\""},
                    QuotingCase{"ApostropheAndColon", "it's:x", "\"it's:x\""},
                    QuotingCase{"ApostropheAndDollar", "it's $x", "'it'\\''s $x'"},
                    QuotingCase{"ApostropheAndHashLater", "it's#", "'it'\\''s#'"},
                    QuotingCase{"ApostropheAndTildeFirst", "~it's", "\"~it's\""},
                    QuotingCase{"OnlyApostrophes", "''", "\"''\""},
                    QuotingCase{"DoubleQuote", "a\"b", "'a\"b'"},
                    QuotingCase{"Newline", "a\nb", "'a'$'\\n''b'"},
                    QuotingCase{"NewlineLast", "a\n", "'a'$'\\n'"},
                    QuotingCase{"Tab", "a\tb", "'a'$'\\t''b'"},
                    QuotingCase{"Bell", "\a", "''$'\\a'"},
                    QuotingCase{"EscapeSequence", "e\x1b[31m", "'e'$'\\033''[31m'"},
                    QuotingCase{"ControlBytesInARow",
                                "\x01\x02"
                                "b",
                                "''$'\\001\\002''b'"},
                    QuotingCase{"Delete", "a\x7f\x7f", "'a'$'\\177\\177'"},
                    QuotingCase{"EscapeThenApostrophe", "\x1b'x", "''$'\\033'\\''x'"},
                    QuotingCase{"ByteThenApostrophe", "a\xe9'", "'a'$'\\351'\\'''"},
                    QuotingCase{"Utf8", "caf\xc3\xa9", "caf\xc3\xa9"},
                    QuotingCase{"Kanji", "\xe6\x97\xa5", "\xe6\x97\xa5"},
                    QuotingCase{"NoUtf8", "caf\xe9", "'caf'$'\\351'"},
                    QuotingCase{"C1Control",
                                "a\xc2\x85"
                                "b",
                                "'a'$'\\302\\205''b'"},
                    QuotingCase{"Utf8InTheCLocale", "caf\xc3\xa9", "'caf'$'\\303\\251'", "C"},
                    QuotingCase{"KanjiInTheCLocale", "\xe6\x97\xa5", "''$'\\346\\227\\245'", "C"}),
    CaseName<QuotingCase>);

// QuotedName leaves notes.txt bare, while QuotedInText puts quotes around it. Names that need
// quotes anyway get the same form from both, as a:b and it's show.
TEST(NameQuoting, InASentenceANameIsAlwaysQuoted) {
  const LocaleAll locale("C.UTF-8");
  EXPECT_EQ(QuotedInText("notes.txt"), "'notes.txt'");
  EXPECT_EQ(QuotedInText("a:b"), "'a:b'");
  EXPECT_EQ(QuotedInText("it's"), "\"it's\"");
  EXPECT_EQ(QuotedInText("--\x1b]0;x\a"), "'--'$'\\033'']0;x'$'\\a'");
}

}  // namespace
