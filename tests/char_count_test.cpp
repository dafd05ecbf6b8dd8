// The count of characters as a writer counts them: UTF-8 and Shift-JIS cases of white space,
// control characters and bytes that make no character; the vector loop, pieces with their
// joins and a text read a few bytes at a time against the byte loop; files read by threads,
// by one thread and in blocks; and the Japanese text of 1,300 characters in both encodings.
#include "count/char_count.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "count/char_scan.h"
#include "count/nonblank_count.h"
#include "count/nonblank_scan.h"
#include "count/uncounted.h"
#include "headless_host.h"
#include "japanese_text.h"
#include "temp_folder.h"

namespace {

// The span borrows the bytes and copies nothing, so the string behind it must outlive its use. The
// callers below scan a named string or a piece of one.
std::span<const uint8_t> SpanOf(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Every width this processor runs; a width it lacks is left out, said once.
const std::vector<VectorWidth> Widths = [] {
  std::vector<VectorWidth> widths;
  for (const VectorWidth width : {VectorWidth::Bytes, VectorWidth::Avx2, VectorWidth::Avx512}) {
    // The question is put once, while the program's statics are set up. The tests loop over this
    // list alone, so none of them runs instructions that the processor lacks.
    if (CharScansRun(width)) {
      widths.push_back(width);
    } else {
      std::printf("this processor lacks the vector width %s: not compared\n",
                  std::string(VectorWidthName(width)).c_str());
    }
  }
  return widths;
}();

// One text and the count expected of it. The name becomes part of the test's name, so it holds
// letters, digits and underscores only and is not repeated within a suite. The bytes are built
// from a literal, which a zero byte would end early.
struct CharCase {
  const char* name;
  std::string bytes;
  int64_t count;
};

void PrintTo(const CharCase& c, std::ostream* out) {
  *out << c.name;
}

std::string CaseName(const testing::TestParamInfo<CharCase>& info) {
  return info.param.name;
}

// The count of the bytes as a text read a few bytes at a time.
int64_t CountRead(std::string_view bytes, TextEncoding encoding, size_t step) {
  // The reading is the only thing that lives from one step to the next, so a character cut by a
  // step must be finished from what it remembers. The step must not be 0, or the loop would never
  // advance.
  CharReading reading;
  reading.encoding = encoding;
  for (size_t at = 0; at < bytes.size(); at += step) {
    // substr stops at the end of the text, so the last step may be shorter than the others.
    TakeCharacters(reading, SpanOf(bytes.substr(at, step)));
  }
  // The total is asked for after the last bytes, when a character still waiting for its rest can
  // no longer get it. CutShortAtTheEnd expects 3: one whole character, then E8 and AA as a byte
  // each.
  return CharactersRead(reading);
}

class Utf8Chars : public testing::TestWithParam<CharCase> {};

TEST_P(Utf8Chars, CountAsAWriterCountsEveryWayTheyAreRead) {
  const CharCase& c = GetParam();
  for (const VectorWidth width : Widths) {
    EXPECT_EQ(ScanUtf8With(width, SpanOf(c.bytes)).count, c.count) << VectorWidthName(width);
  }
  // Steps of 1, 2 and 3 cut the longer characters at different bytes, and 5 takes in more than the
  // longest character at once, so a step can hold the end of one and the start of the next.
  for (const size_t step : {1, 2, 3, 5}) {
    EXPECT_EQ(CountRead(c.bytes, TextEncoding::Utf8, step), c.count) << step << " at a time";
  }
  // Among the vectors' blocks at every offset, after letters and after kanji: the count of
  // what follows a 26 is not taken.
  const bool ends = c.bytes.find('\x1a') != std::string::npos;
  // Each filler counts as one character, so the expected count can use their number directly. The
  // letter moves the case along by one byte and the kanji by three. As 3 shares no factor with 64,
  // 70 steps of either bring the case to every offset within a block of 64 bytes.
  for (const std::string& filler : {std::string("x"), std::string("\xE6\x96\x87")}) {
    for (size_t before = 0; before < 70; ++before) {
      std::string beforeText;
      for (size_t i = 0; i < before; ++i) beforeText += filler;
      // A y cannot continue a character, so one cut short at the end of the case counts by the
      // byte here just as it does at the end of a text.
      const std::string text = beforeText + c.bytes + std::string(100, 'y');
      // With 10 fillers, AWritersCount gives 10 + 14 + 100 = 124, while A26EndsTheText gives 10 +
      // 2 = 12, because its 26 hides the letters that follow.
      const int64_t expected = static_cast<int64_t>(before) + c.count + (ends ? 0 : 100);
      for (const VectorWidth width : Widths) {
        // ASSERT stops at the first offset that differs, where EXPECT would repeat much the same
        // failure for many offsets.
        ASSERT_EQ(ScanUtf8With(width, SpanOf(text)).count, expected)
            << VectorWidthName(width) << ", " << before << " before";
      }
    }
  }
}

// White space, controls and the byte order mark count nothing, and a byte that belongs to no valid
// character counts as one. Surrogate is thus 4: ED A0 80 by the byte, then ED 9F BF as one
// character. A26InsideACharacter is 3: the letter, E6 and 97. Some literals are split because a
// hex escape takes in every hex digit after it, so "\xA0" followed directly by b would be read as
// one longer number.
INSTANTIATE_TEST_SUITE_P(
    Count, Utf8Chars,
    testing::Values(CharCase{"AWritersCount",
                             "h\xC3\xA9llo w\xC3\xB6rld \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC"
                             "\xE8\xAA\x9E\n",
                             14},
                    CharCase{"AsciiBlanksAndControls",
                             "a b\tc\r\n\x01\x7f\x1b"
                             "d",
                             4},
                    CharCase{"NoBreakSpace",
                             "a\xC2\xA0"
                             "b",
                             2},
                    CharCase{"IdeographicSpace", "\xE6\x97\xA5\xE3\x80\x80\xE6\x9C\xAC", 2},
                    CharCase{
                        "EnQuadToHairSpace",
                        "\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83\xE2\x80\x84\xE2\x80\x85"
                        "\xE2\x80\x86\xE2\x80\x87\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A"
                        "a",
                        1},
                    CharCase{"LineAndParagraphSeparators",
                             "a\xE2\x80\xA8"
                             "b\xE2\x80\xA9",
                             2},
                    CharCase{"OtherWhiteSpace",
                             "\xE1\x9A\x80\xE2\x80\xAF\xE2\x81\x9F\xC2\x85"
                             "a",
                             1},
                    CharCase{"C1Controls",
                             "\xC2\x80\xC2\x9F"
                             "a",
                             1},
                    CharCase{"ByteOrderMark",
                             "\xEF\xBB\xBF"
                             "abc\xEF\xBB\xBF",
                             3},
                    CharCase{"ZeroWidthSpaceAndWordJoinerCount", "\xE2\x80\x8B\xE2\x81\xA0", 2},
                    CharCase{"MongolianVowelSeparatorCounts", "\xE1\xA0\x8E", 1},
                    CharCase{"AfterTheHairSpace", "\xE2\x80\x8C\xC2\xA1\xE3\x80\x81", 3},
                    CharCase{"FourBytes", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 2},
                    CharCase{"LoneContinuations",
                             "\x80\xBF"
                             "a",
                             3},
                    CharCase{"OverlongForms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF", 11},
                    CharCase{"Surrogate", "\xED\xA0\x80\xED\x9F\xBF", 4},
                    CharCase{"AboveUnicode", "\xF4\x90\x80\x80\xF5\xFF", 6},
                    CharCase{"LatinOneText", "caf\xE9 ok", 6},
                    CharCase{"TwoLeadsInARow", "\xE8\xE8\xAA\x9E", 2},
                    CharCase{"TooManyContinuations", "\xC3\xA9\xA9", 2},
                    CharCase{"CutShortAtTheEnd", "\xE6\x97\xA5\xE8\xAA", 3},
                    CharCase{"CutWhiteSpaceCountsByTheByte",
                             "\xE3\x80"
                             "a",
                             3},
                    CharCase{"A26EndsTheText",
                             "ab\x1a"
                             "cd",
                             2},
                    CharCase{"A26InsideACharacter",
                             "a\xE6\x97\x1a\xA5"
                             "b",
                             3},
                    CharCase{"A26InsideAFourByteCharacter", "\xF0\x9F\x98\x1a\x80", 3},
                    CharCase{"A26AfterALead", "\xE6\x1a\x97\xA5", 1},
                    CharCase{"A26First",
                             "\x1a"
                             "abc",
                             0}),
    CaseName);

// Words of every kind, the uncounted characters, bytes that make no character, characters
// cut short and, now and then, a 26.
std::string RandomText(std::mt19937& generator, size_t bytes, bool with26) {
  // The cut and stray tokens matter most beside their neighbours: E6 97 followed by 80 happens to
  // make a whole character. The right count therefore can't be summed from the tokens, and the
  // callers compare scans with each other instead.
  static const std::string Tokens[] = {"a",
                                       "Z",
                                       " ",
                                       "\r\n",
                                       "\t",
                                       "\x7f",
                                       "\xC3\xA9",
                                       "\xE6\x97\xA5",
                                       "\xE3\x81\x82",
                                       "\xF0\x9F\x98\x80",
                                       "\xE3\x80\x80",
                                       "\xC2\xA0",
                                       "\xE2\x80\x8A",
                                       "\xE2\x80\xA9",
                                       "\xEF\xBB\xBF",
                                       "\xC2\x85",
                                       "\xE2\x81\x9F",
                                       "\xE3\x80\x81",
                                       "\x80",
                                       "\xBF",
                                       "\xC0",
                                       "\xF5",
                                       "\xFF",
                                       "\xE0\x80",
                                       "\xED\xA0",
                                       "\xF4\x90",
                                       "\xE6\x97",
                                       "\xF0\x9F\x98",
                                       "\xE3"};
  std::string text;
  while (text.size() < bytes) {
    const size_t pick = generator() % 64;
    // Of the 64 picks, those past the end of the table give a plain letter or a kanji, so runs of
    // ordinary text lie between the odd tokens.
    text += pick < std::size(Tokens) ? Tokens[pick] : pick % 2 == 0 ? "x" : "\xE8\xAA\x9E";
    // The text can end a few bytes over the length asked for, since the size is looked at only
    // before each token. A 26 follows about one token in 2000, rare enough that many texts still
    // run to their end.
    if (with26 && generator() % 2000 == 0) text += '\x1a';
  }
  return text;
}

TEST(Utf8Scan, VectorsPiecesAndReadingsAgreeWithTheByteLoopOnRandomText) {
  // The seed is fixed and the generator's sequence is set by the standard, so the round named in a
  // failure gives the same text on the next run.
  std::mt19937 generator(22);
  for (int round = 0; round < 400; ++round) {
    const std::string text = RandomText(generator, 1 + generator() % 3000, round % 2 == 1);
    // The byte loop's tally is the yardstick for all that follows in the round.
    const CharTally whole = ScanUtf8With(VectorWidth::Bytes, SpanOf(text));
    // The bytes above 32 of the same pass are the byte count's, in both encodings.
    const NonBlankTally bytes = ScanNonBlank(SpanOf(text));
    ASSERT_EQ(whole.nonBlank, bytes.count) << "round " << round;
    for (const VectorWidth width : Widths) {
      const CharTally scanned = ScanUtf8With(width, SpanOf(text));
      ASSERT_EQ(scanned.count, whole.count) << VectorWidthName(width) << ", round " << round;
      // Equal counts alone would not show a missed 26 that has only uncounted characters after it,
      // so the flag is compared as well.
      ASSERT_EQ(scanned.ended, whole.ended) << VectorWidthName(width) << ", round " << round;
      ASSERT_EQ(scanned.nonBlank, bytes.count) << VectorWidthName(width) << ", round " << round;
    }
    uint8_t lead = 0;
    // The text is not Shift-JIS, so its character count means nothing here and only the bytes
    // above 32 are compared. Those do not depend on the encoding.
    ASSERT_EQ(ScanShiftJis(SpanOf(text), lead).nonBlank, bytes.count) << "round " << round;
    // Cut into pieces at random places, joined as the pieces of a file are.
    size_t at = 0;
    int64_t pieces = 0;
    PieceEdge before;
    while (at < text.size()) {
      // The length is at least 1, so the loop moves on, and at most what is left. Pieces shorter
      // than a character do occur, so the edge has to remember bytes from more than the last
      // piece.
      const size_t length = std::min(text.size() - at, size_t{1} + generator() % 200);
      const std::span<const uint8_t> piece = SpanOf(std::string_view(text).substr(at, length));
      // Each piece is scanned as if it stood alone, and the join puts right what that miscounts.
      // With E6 97 A5 cut after E6, the pieces give 1 and 2 where the whole gives 1, so the join
      // must add -2. It comes before the piece is appended, because the edge must hold only what
      // precedes the piece, and before the break, because a character may end just ahead of a 26.
      pieces += JoinUtf8(before.Bytes(), piece.first(std::min(piece.size(), Utf8EdgeBytes)));
      const CharTally tally = ScanUtf8(piece);
      pieces += tally.count;
      // Nothing after a 26 counts, so the later pieces are neither scanned nor joined.
      if (tally.ended) break;
      before.Append(piece);
      at += length;
    }
    ASSERT_EQ(pieces, whole.count) << "round " << round;
    // The 1 keeps the step from being 0, with which CountRead would not end.
    ASSERT_EQ(CountRead(text, TextEncoding::Utf8, 1 + generator() % 4), whole.count)
        << "round " << round;
  }
}

// This checks the scan against something other than the byte loop: the code points are judged by
// IsUncounted before they are encoded. The table has characters of one, two, three and four bytes,
// both counted and uncounted.
TEST(Utf8Scan, WellFormedTextCountsItsCodePointsLessTheUncounted) {
  std::mt19937 generator(7);
  for (int round = 0; round < 50; ++round) {
    std::u32string text;
    int64_t counted = 0;
    for (int i = 0; i < 500; ++i) {
      static constexpr char32_t Codes[] = {U'a',   U' ',   U'\n',  0xA0,    0xE9, 0x3000,  0x3042,
                                           0x65E5, 0x2009, 0xFEFF, 0x1F600, 0x85, 0x10FFFF};
      const char32_t code = Codes[generator() % std::size(Codes)];
      text += code;
      counted += !IsUncounted(code);
    }
    const std::string bytes = EncodedAs(text, "UTF-8");
    // The text has 500 code points, so empty bytes can only mean that the conversion failed.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ScanUtf8(SpanOf(bytes)).count, counted);
  }
}

class ShiftJisChars : public testing::TestWithParam<CharCase> {};

TEST_P(ShiftJisChars, CountADoubleByteCharacterAsOne) {
  const CharCase& c = GetParam();
  // The first step is longer than the text, which is then taken in one read. The others part leads
  // from their trails.
  for (const size_t step : {c.bytes.size() + 1, size_t{1}, size_t{2}, size_t{3}}) {
    EXPECT_EQ(CountRead(c.bytes, TextEncoding::ShiftJis, step), c.count) << step << " at a time";
  }
  // Among the vectors' blocks at every offset, after letters and after kanji, and before
  // blanks, which no lead takes as its trail.
  for (const std::string& filler : {std::string("x"), std::string("\x95\xB6")}) {
    for (size_t before = 0; before < 140; ++before) {
      std::string text;
      for (size_t k = 0; k < before; ++k) text += filler;
      // A lead at the end of a case meets a blank and counts alone, so none is left waiting when
      // the scan returns.
      text += c.bytes + std::string(150, ' ');
      // The blanks add nothing whether or not a 26 hides them, so unlike the UTF-8 test this one
      // needs no separate sum for the cases with a 26.
      const int64_t expected = static_cast<int64_t>(before) + c.count;
      for (const VectorWidth width : Widths) {
        // The scan takes a waiting lead in and leaves one behind in this variable. It starts at 0
        // for each scan, or the first byte could be taken as the trail of a lead from the scan
        // before.
        uint8_t lead = 0;
        ASSERT_EQ(ScanShiftJisWith(width, SpanOf(text), lead).count, expected)
            << VectorWidthName(width) << ", " << before << " before";
      }
    }
  }
}

// The trail decides after 81: 81 40 is the ideographic space and counts nothing, while 81 41 and
// 81 42 count. A 26 is not taken as a trail, so in A26AfterALead the 83 counts alone, the text
// ends there, and the result is 1.
INSTANTIATE_TEST_SUITE_P(
    Count, ShiftJisChars,
    testing::Values(CharCase{"AsciiAndBlanks", "ab c\r\n\x7f", 3},
                    CharCase{"Kanji", "\x93\xFA\x96\x7B", 2},
                    CharCase{"IdeographicSpace", "\x93\xFA\x81\x40\x96\x7B", 2},
                    CharCase{"AnotherTrailAfter81Counts", "\x81\x41\x81\x42", 2},
                    CharCase{"HalfWidthKatakana", "\xB1\xB2\xDF", 3},
                    CharCase{"TrailInTheAsciiRange", "\x83\x41\x83\x5C", 2},
                    CharCase{"LeadWithoutTrail", "\x83 a", 2},
                    CharCase{"LeadBeforeALead", "\x83\x83\x41", 2},
                    CharCase{"LeadAtTheEnd", "a\x83", 2},
                    CharCase{"BytesThatStartNoCharacter", "\x80\xA0\xFD\xFE\xFF", 5},
                    CharCase{"A26AfterALead", "\x83\x1a\x41", 1},
                    CharCase{"A26EndsTheText", "\x93\xFA\x1a\x96\x7B", 1}),
    CaseName);

TEST(ShiftJisScan, EveryWidthAndEverySplitAgreeWithTheByteLoopOnRandomText) {
  // The single bytes 83, 9F and E0 are leads that may pair with the start of the next token, as 83
  // does with 40. The count therefore comes from the byte loop and not from the tokens.
  static const std::string Tokens[] = {
      "a",    " ",    "\r\n", "\x7f", "\x93\xFA", "\x83\x41", "\x81\x40", "\x81\x42", "\xB1",
      "\x83", "\x9F", "\xE0", "\x80", "\xA0",     "\xFD",     "\x40",     "\x5C"};
  std::mt19937 generator(26);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t bytes = 1 + generator() % 3000;
    while (text.size() < bytes) {
      text += Tokens[generator() % std::size(Tokens)];
      if (round % 2 == 1 && generator() % 2000 == 0) text += '\x1a';
    }
    uint8_t noLead = 0;
    const CharTally whole = ScanShiftJisWith(VectorWidth::Bytes, SpanOf(text), noLead);
    // A lead still waiting at the end is not yet in the scan's count, so ShiftJisEnd adds it.
    // After a 26 there is nothing to add, as the scan has settled the lead itself.
    const int64_t expected = whole.count + (whole.ended ? 0 : ShiftJisEnd(noLead));
    // The bytes above 32 need no such addition: a waiting lead is already among them when the scan
    // returns.
    ASSERT_EQ(whole.nonBlank, ScanNonBlank(SpanOf(text)).count) << "round " << round;
    for (const VectorWidth width : Widths) {
      // Split in two at a random place, a lead carried across.
      const size_t cut = generator() % (text.size() + 1);
      // The same variable goes through both scans. If 83 41 is cut in the middle, the second scan
      // must learn of the 83 to take 41 as its trail and not as a letter. The cut may also fall at
      // either end, so an empty half has to leave the lead as it was.
      uint8_t lead = 0;
      CharTally first =
          ScanShiftJisWith(width, SpanOf(std::string_view(text).substr(0, cut)), lead);
      int64_t count = first.count;
      int64_t nonBlank = first.nonBlank;
      // A 26 in the first half ends the text, so the second half must add neither characters nor
      // bytes.
      if (!first.ended) {
        const CharTally rest =
            ScanShiftJisWith(width, SpanOf(std::string_view(text).substr(cut)), lead);
        count += rest.count + (rest.ended ? 0 : ShiftJisEnd(lead));
        nonBlank += rest.nonBlank;
      }
      ASSERT_EQ(count, expected) << VectorWidthName(width) << ", round " << round << ", cut "
                                 << cut;
      ASSERT_EQ(nonBlank, whole.nonBlank) << VectorWidthName(width) << ", round " << round;
    }
  }
}

// The cases above take 81 40 to be the ideographic space. This holds that pair against the C
// library's own conversion of U+3000.
TEST(ShiftJisScan, TheIdeographicSpaceIsTheCLibrarysToo) {
  EXPECT_EQ(EncodedAs(U"\u3000", "SHIFT_JIS"), "\x81\x40");
}

TEST(JapaneseText, TheSame1300CharactersCountAs1300InUtf8AndShiftJis) {
  const std::u32string text = JapaneseText();
  const std::string utf8 = EncodedAs(text, "UTF-8");
  const std::string shiftJis = EncodedAs(text, "SHIFT_JIS");
  ASSERT_FALSE(utf8.empty());
  ASSERT_FALSE(shiftJis.empty()) << "the C library cannot write Shift-JIS";
  // Were both conversions to give the same bytes, the Shift-JIS half of the test would show
  // nothing new.
  EXPECT_NE(utf8, shiftJis);
  EXPECT_EQ(ScanUtf8(SpanOf(utf8)).count, JapaneseTextCharacters);
  // The first step takes either text in one read, since no character is longer in Shift-JIS than
  // in UTF-8. A step of 7 is a multiple of neither 2 nor 3, so its cuts wander through the
  // characters.
  for (const size_t step : {utf8.size(), size_t{1}, size_t{7}}) {
    EXPECT_EQ(CountRead(utf8, TextEncoding::Utf8, step), JapaneseTextCharacters);
    EXPECT_EQ(CountRead(shiftJis, TextEncoding::ShiftJis, step), JapaneseTextCharacters);
  }
}

struct MethodCase {
  const char* name;
  BlockMethod method;
};

void PrintTo(const MethodCase& c, std::ostream* out) {
  *out << c.name;
}

// A file of one window, a few pieces past it and a tail, of lines whose characters lie across
// the edges of pieces and windows (61 bytes: no factor shared with a piece); each case puts one
// 26 into it and takes it out again.
class LargeText : public testing::TestWithParam<MethodCase> {
 protected:
  static constexpr uint64_t Bytes = FileWindowBytes + 3 * FilePieceBytes + 5;
  static constexpr std::string_view Utf8Line =
      "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x80h\xC3\xA9llo \xF0\x9F\x98\x80\xE2\x80\x89\xE8\xAA"
      "\x9E\xE3\x80\x81\x80 \xEF\xBB\xBF\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0\xE3\x80\x82"
      "\xE3\x81\x82\xE3\x81\x84\xC2\xA0"
      "abcdx\r\n";
  static constexpr std::string_view ShiftJisLine =
      "\x93\xFA\x96\x7B\x81\x40\x83\x41llo \xB1\xB2\x83\x5C\x81\x42\x95\xB6\x8E\x9A\x90\x94"
      "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C\x83\x4E\x83\x50\x83\x52\x83"
      "\x54\x81\x40\x81\x40\x82\xA0\x81\x40qwxyz\r\n";
  // The escapes hide how long a line is, so the compiler checks it. An edit to either line has to
  // keep it at 61 bytes.
  static_assert(Utf8Line.size() == 61 && ShiftJisLine.size() == 61);

  // This runs once for the suite, so the large files are written once and shared by the tests of
  // all three methods. A test must leave them as it found them.
  static void SetUpTestSuite() {
    Folder = new TempFolder;
    for (const auto& [name, line] : {std::pair{"UTF8.TXT", Utf8Line}, {"SJIS.TXT", ShiftJisLine}}) {
      std::string bytes;
      bytes.reserve(Bytes);
      while (bytes.size() < Bytes) bytes += line;
      // The last line is cut wherever the size falls, perhaps inside a character. CountBefore
      // allows for that with its part of a line.
      bytes.resize(Bytes);
      Folder->File(name, bytes);
    }
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  // The counts are asked for by T: paths, so the drive has to lead to the shared folder first. Any
  // result but -1 is a fatal failure here, and the test's body is then not run.
  void SetUp() override { ASSERT_EQ(StartHeadless({"--drive", "T=" + Folder->Path()}), -1); }

  // The count of the lines' first bytes, read as one text.
  static int64_t CountBefore(std::string_view line, TextEncoding encoding, uint64_t offset) {
    // Each line ends in a line break, so no character reaches into the next and whole lines can be
    // multiplied. For offset 130 in the UTF-8 file, that is 2 lines of 22 characters and 8 bytes
    // more: two kanji and two bytes of a cut space, 4 in all, making 48.
    const int64_t perLine = CountRead(line, encoding, line.size());
    return static_cast<int64_t>(offset / line.size()) * perLine +
           CountRead(line.substr(0, offset % line.size()), encoding, line.size());
  }

  // The count with a 26 at offset, which is then put back as it was; its bytes above 32 are
  // CountNonBlank's.
  int64_t CountWith26At(const char* name, TextEncoding encoding, uint64_t offset) const {
    const int fd = open(Folder->Path(name).c_str(), O_RDWR);
    char was = 0;
    const char end = 26;
    // The byte is saved before it is overwritten, as line positions differ from offset to offset
    // and it could not be put back otherwise.
    EXPECT_EQ(pread(fd, &was, 1, static_cast<off_t>(offset)), 1);
    EXPECT_EQ(pwrite(fd, &end, 1, static_cast<off_t>(offset)), 1);
    const std::string path = std::string("T:\\") + name;
    const TextCount count = CountCharacters(path, encoding, GetParam().method);
    // EXPECT lets the function go on after a mismatch, so the byte is still put back. A 26 left in
    // the file would cut short the counts of the tests that follow.
    EXPECT_EQ(count.nonBlank, CountNonBlank(path, GetParam().method).nonBlank) << offset;
    EXPECT_EQ(pwrite(fd, &was, 1, static_cast<off_t>(offset)), 1);
    close(fd);
    return count.characters;
  }

  static TempFolder* Folder;
};
TempFolder* LargeText::Folder = nullptr;

TEST_P(LargeText, CountsUpToA26AtTheEdgesOfPiecesAndWindowsInBothEncodings) {
  // Inside a character across the first edge of pieces, and of windows; and the last byte.
  const uint64_t offsets[] = {FilePieceBytes + 1, FileWindowBytes, Bytes - 1};
  for (const auto& [name, line, encoding] : {std::tuple{"UTF8.TXT", Utf8Line, TextEncoding::Utf8},
                                             {"SJIS.TXT", ShiftJisLine, TextEncoding::ShiftJis}}) {
    // The untouched file comes first, which also shows that the tests run before this one put
    // their bytes back.
    EXPECT_EQ(CountCharacters(std::string("T:\\") + name, encoding, GetParam().method).characters,
              CountBefore(line, encoding, Bytes))
        << name << ", no 26";
    for (const uint64_t offset : offsets) {
      // The 26 itself and all after it count nothing, so the expected count is that of the bytes
      // before the offset, with a character cut by the 26 counted by the byte.
      EXPECT_EQ(CountWith26At(name, encoding, offset), CountBefore(line, encoding, offset))
          << name << ", 26 at " << offset;
    }
  }
}

// The expected counts do not depend on the method, so mapping with threads, mapping with one
// thread and plain reads are all held to the same numbers.
INSTANTIATE_TEST_SUITE_P(Count, LargeText,
                         testing::Values(MethodCase{"Threads", BlockMethod::MapWhenPossible},
                                         MethodCase{"OneThread", BlockMethod::MapOneThread},
                                         MethodCase{"Reads", BlockMethod::ReadOnly}),
                         [](const testing::TestParamInfo<MethodCase>& method) {
                           return std::string(method.param.name);
                         });

// A path that cannot be read as a file gives zeros in both fields and both encodings, so a caller
// can't tell it from an empty file by these counts alone.
TEST(CharCount, AMissingFileAndAFolderCountNothing) {
  TempFolder folder;
  folder.Folder("SUB");
  ASSERT_EQ(StartHeadless({"--drive", "T=" + folder.Path()}), -1);
  for (const char* path : {"T:\\NONE.TXT", "T:\\SUB"}) {
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::ShiftJis}) {
      const TextCount count = CountCharacters(path, encoding);
      EXPECT_EQ(count.nonBlank, 0) << path;
      EXPECT_EQ(count.characters, 0) << path;
    }
  }
}

}  // namespace
