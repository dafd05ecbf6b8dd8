// The text entry field, fed by a headless script: what it returns, what it leaves on the
// screen and what it leaves in the keyboard buffer.
#include "toolkit/edit_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "headless_host.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "temp_folder.h"

namespace {

using namespace std::string_literals;

constexpr int FieldX = 185;
constexpr int FieldY = 195;

// The bar takes in both corners, so it fills x 180 to 470 and y 190 to 206, with a margin of 5
// pixels left of and above the text origin at (185, 195).
void DrawField() {
  SetFillStyle(SolidFill, 7);
  Bar(FieldX - 5, FieldY - 5, FieldX + 285, FieldY + 11);
}

std::vector<uint8_t> Screen() {
  const uint8_t* pixels = FramebufferPixels();
  return {pixels, pixels + ScreenWidth * ScreenHeight};
}

// The screen an entry should leave: the field with the echo in black, no cursor showing.
std::vector<uint8_t> FieldShowing(const std::string& echo) {
  // The expected picture is drawn on the same framebuffer EditLine used, so the caller must have
  // copied the real screen before it calls this.
  ResetGraphicsState();
  DrawField();
  SetColor(0);
  OutTextXY(FieldX, FieldY, echo);
  return Screen();
}

struct EntryCase {
  const char* name;
  std::string script;
  int16_t maxLength;
  int16_t mode;
  std::string text;  // the result
  std::string echo;  // what the field shows afterwards
  int nextKey;       // the next character a read gives, or -1 when no key is left
};

void PrintTo(const EntryCase& c, std::ostream* out) {
  *out << c.name;
}

class EntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryTest, ReturnsTheTextAndLeavesTheEcho) {
  const EntryCase& c = GetParam();
  const TempFolder folder;
  folder.File("keys", c.script);
  // A case may leave keys behind: EndsAtMaxLengthWithoutEnter types 26 letters, EditLine takes 24,
  // the check below reads y, and z is still pending.
  ClearKeyboard();
  ASSERT_EQ(StartHeadless({"--script", folder.Path("keys")}), -1);
  ResetGraphicsState();
  DrawField();

  const BoundedString<255> text = EditLine(FieldX, FieldY, c.maxLength, c.mode);

  EXPECT_EQ(text.Str(), c.text);
  // Checked before FieldShowing runs, since that sets colour 0 itself and would hide a wrong
  // colour left by EditLine.
  EXPECT_EQ(GetColor(), 0);
  const std::vector<uint8_t> screen = Screen();
  // Comparing inside EXPECT_TRUE keeps the pixel bytes out of a failure message; the expected echo
  // is named instead.
  EXPECT_TRUE(screen == FieldShowing(c.echo)) << "the field should show \"" << c.echo << "\"";
  if (c.nextKey < 0) {
    EXPECT_FALSE(KeyPressed());
  } else {
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), c.nextKey);
  }
}

const std::string Letters24 = "abcdefghijklmnopqrstuvwx";

// The limit counts characters held, not keys pressed: with a limit of 3, the keys a, b, Backspace,
// c, d leave a, then ac, then acd, which ends the entry without Enter. An arrow arrives as a zero
// and then a letter, 72 being H, so its strings need the s suffix: a plain literal would stop at
// the zero.
INSTANTIATE_TEST_SUITE_P(
    EditLine, EntryTest,
    testing::Values(
        EntryCase{"EnterFirst", "key enter\n", 35, 0, "", "", -1},
        EntryCase{"TabFirst", "key tab\n", 35, 0, "", "", -1},
        EntryCase{"EscapeFirst", "key esc\n", 35, 0, "", "", -1},
        EntryCase{"EscapeKeepsTheTypedText", "type abc\nkey esc\n", 35, 0, "abc", "abc", -1},
        EntryCase{"EndsAtMaxLengthWithoutEnter", "type " + Letters24 + "yz\n", 24, 0, Letters24,
                  Letters24, 'y'},
        EntryCase{"MaxLengthOneTakesOneCharacter", "type ab\n", 1, 0, "a", "a", 'b'},
        EntryCase{"BackspaceAsTheMaxLengththKeyGoesOn", "type ab\nkey backspace\ntype cd\n", 3, 0,
                  "acd", "acd", -1},
        EntryCase{"BackspaceWithNothingTyped", "key backspace\ntype x\nkey enter\n", 35, 0, "x",
                  "x", -1},
        EntryCase{"BackspaceErasesTheLastCell", "type ab\nkey backspace\ntype c\nkey enter\n", 35,
                  0, "ac", "ac", -1},
        EntryCase{"CharacterOneIsIgnored", "char 1\ntype a\nchar 1\nchar 1\ntype b\nkey enter\n",
                  35, 0, "ab", "ab", -1},
        EntryCase{"ControlCharactersAreTaken", "char 2\nchar 127\nkey enter\n", 35, 0, "\x02\x7F",
                  "\x02\x7F", -1},
        EntryCase{"AnArrowIsTwoCharacters", "key up\nkey enter\n", 35, 0, "\0H"s, "\0H"s, -1},
        EntryCase{"AnArrowsZeroAtMaxLengthEndsTheInput", "type a\nkey up\n", 2, 0, "a\0"s, "a\0"s,
                  72},
        EntryCase{"MaskedEchoOneStarPerCharacter", "type ab\nkey backspace\ntype c\nkey enter\n",
                  35, 1, "ac", "**", -1}),
    [](const testing::TestParamInfo<EntryCase>& entry) { return std::string(entry.param.name); });

}  // namespace
