// A Japanese text of exactly 1,300 characters that are not blanks (kanji, hiragana, katakana
// of both widths, Latin letters, digits and punctuation, with blanks, ideographic spaces and
// line ends between the words), and the same text in UTF-8 and in Shift-JIS, converted by the
// C library's iconv.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

constexpr int JapaneseTextCharacters = 1300;

inline std::u32string JapaneseText() {
  static constexpr std::u32string_view Words[] = {
      U"吾輩は猫である。", U"名前はまだ無い。", U"どこで生れたか", U"とんと見当がつかぬ。",
      U"qUiLLmArK",        U"カタカナ",         U"ﾊﾝｶｸｶﾅ",         U"東京都",
      U"2026年",           U"「文字数」",       U"Shift_JIS",      U"、",
  };
  static constexpr std::u32string_view Blanks[] = {U" ", U"\u3000", U"\r\n", U"\t"};
  std::u32string text;
  int counted = 0;
  for (size_t i = 0; counted < JapaneseTextCharacters; ++i) {
    const std::u32string_view word = Words[i % std::size(Words)];
    const size_t taken = std::min<size_t>(word.size(), JapaneseTextCharacters - counted);
    text += word.substr(0, taken);
    counted += static_cast<int>(taken);
    text += Blanks[i % std::size(Blanks)];
  }
  return text;
}

// The text in an encoding iconv knows ("UTF-8", "SHIFT_JIS"); empty when it cannot convert.
inline std::string EncodedAs(const std::u32string& text, const char* encoding) {
  const iconv_t convert = iconv_open(encoding, "UTF-32LE");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in;
  for (const char32_t c : text) {
    for (int shift = 0; shift < 32; shift += 8) in += static_cast<char>((c >> shift) & 0xff);
  }
  std::string out(in.size() * 2, '\0');
  char* inAt = in.data();
  size_t inLeft = in.size();
  char* outAt = out.data();
  size_t outLeft = out.size();
  const bool converted =
      iconv(convert, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1);
  iconv_close(convert);
  if (!converted || inLeft != 0) return "";
  out.resize(out.size() - outLeft);
  return out;
}
