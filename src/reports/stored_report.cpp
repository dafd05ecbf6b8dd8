/*
 * Reads scrambled reports back, leniently for showing and strictly for recognising.
 * ReadReportLines and PlainReportLine unscramble whatever they are given, while ReadStoredReport
 * returns nothing unless the headings, labels and values all fit. HoldsWholeReport puts a file's
 * bytes through that strict reading, and the report writer relies on its answer before it replaces
 * a file that took the name meanwhile.
 */
#include "reports/stored_report.h"

#include <cstdio>
#include <vector>

#include "dos/pieces.h"
#include "dos/textfile.h"
#include "machine/ascii.h"

namespace {

// Far more than the longest report the writer makes; a larger file is no report.
constexpr size_t ReportLimitBytes = 64 * 1024;

// Lines 1 and 2 are the heading field: plain blanks, then the scrambled heading word.
constexpr size_t HeadingLength = ReportHeadings[0].size();
// 44 - 9 = 35 blanks; the scrambled word starts at offset 35.
constexpr size_t HeadingFill = ReportHeadingField - HeadingLength;

std::string Unscramble(std::string_view text) {
  return ScrambleText('D', ReportSeedFirst, ReportSeedLast, text);
}

// Each line, the last one too, must end in CR LF, or there is no result; empty input gives an
// empty list. The lines are views into bytes, whose storage must outlive them.
std::optional<std::vector<std::string_view>> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(0, end);
    // The line ends at the first CR LF pair, so a CR or LF found here stands alone.
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    lines.push_back(line);
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

// The unscrambled line when every byte of it comes back as a printable character.
std::optional<std::string> Unscrambled(std::string_view stored) {
  // ScrambleText stops at a byte 0, so without this test the rest of the line would be dropped
  // unnoticed and the shortened line could pass.
  if (stored.find('\0') != std::string_view::npos) return std::nullopt;
  std::string plain = Unscramble(stored);
  for (const char c : plain) {
    if (!IsPrintableAscii(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return plain;
}

std::optional<int64_t> Digits(std::string_view text, int64_t high) {
  // A leading minus is refused before the number is read, so even "-0" does not count as digits.
  if (text.empty() || text.front() == '-') return std::nullopt;
  return WholeNumber(text, 0, high);
}

// "D/M/YYYY" as year, month and day in one number.
std::optional<int64_t> DateMoment(std::string_view date) {
  const size_t first = date.find('/');
  const size_t second = date.find('/', first == std::string_view::npos ? 0 : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  const auto day = Digits(date.substr(0, first), 31);
  const auto month = Digits(date.substr(first + 1, second - first - 1), 12);
  const auto year = Digits(date.substr(second + 1), 9999);
  if (!day || !month || !year || *day == 0 || *month == 0) return std::nullopt;
  // 5/3/1998 becomes 19980305, so that a later date is always a larger number.
  return (*year * 100 + *month) * 100 + *day;
}

std::optional<int64_t> TimeOfDay(std::string_view time) {
  if (time.size() != 4) return std::nullopt;
  const auto hour = Digits(time.substr(0, 2), 23);
  const auto minute = Digits(time.substr(2), 59);
  if (!hour || !minute) return std::nullopt;
  // "0905" becomes 905, which fills the last four digits of a report's moment.
  return *hour * 100 + *minute;
}

// YYYYMMDDhhmm as YYYY-MM-DDThh:mm.
std::string IsoDateTime(int64_t moment) {
  char text[32];
  // For 199803050905 the divisions give 1998, 3, 5, 9 and 5, written as 1998-03-05T09:05.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", static_cast<int>(moment / 100000000),
                static_cast<int>(moment / 1000000 % 100), static_cast<int>(moment / 10000 % 100),
                static_cast<int>(moment / 100 % 100), static_cast<int>(moment % 100));
  return text;
}

}  // namespace

std::array<std::string, ReportLineCount> ReadReportLines(std::string_view dosPath, int maxChars) {
  std::array<std::string, ReportLineCount> lines;
  TextFile report;
  Assign(report, dosPath);
  ResetInsideFolder(report);
  // The two heading lines are passed over; the six value lines follow.
  ReadLn(report);
  ReadLn(report);
  for (std::string& line : lines) {
    line = Unscramble(ReadLine(report, maxChars));
    // ReadLine may stop at maxChars, so this moves past what is left of the line before the next
    // one is read. A line cut this way still unscrambles, since a seed depends only on the
    // character's position.
    ReadLn(report);
  }
  Close(report);
  return lines;
}

std::string PlainReportLine(int line, std::string_view stored) {
  if (line > 2) return PrintableText(Unscramble(stored));
  // The size test keeps substr from throwing on a stored line shorter than the blanks; such a line
  // has an empty heading word.
  const std::string_view heading =
      stored.size() > HeadingFill ? stored.substr(HeadingFill, HeadingLength) : std::string_view{};
  return PrintableText(std::string(stored.substr(0, HeadingFill)) + Unscramble(heading));
}

std::optional<StoredReport> ReadStoredReport(std::string_view bytes) {
  const auto lines = SplitLines(bytes);
  if (!lines || lines->size() != 8) return std::nullopt;
  StoredReport report;
  for (size_t i = 0; i < ReportHeadings.size(); ++i) {
    const std::string_view stored = (*lines)[i];
    const size_t fill = ReportHeadingField - ReportHeadings[i].size();
    // The exact length is tested first, so the substr calls stay in range and exactly the word's
    // nine bytes remain behind the blanks.
    if (stored.size() != ReportHeadingField ||
        stored.substr(0, fill).find_first_not_of(' ') != std::string_view::npos) {
      return std::nullopt;
    }
    const auto word = Unscrambled(stored.substr(fill));
    if (!word || *word != ReportHeadings[i]) return std::nullopt;
    report.lines[i] = std::string(fill, ' ') + *word;
  }
  std::array<std::string, ReportFileLabels.size()> values;
  for (size_t i = 0; i < ReportFileLabels.size(); ++i) {
    const auto plain = Unscrambled((*lines)[i + 2]);
    if (!plain || !plain->starts_with(ReportFileLabels[i])) return std::nullopt;
    values[i] = plain->substr(ReportFileLabels[i].size());
    report.lines[i + 2] = *plain;
  }
  report.date = values[0];
  report.time = values[1];
  report.name = values[2];
  report.location = values[3];
  const std::string_view sizeText = values[4];
  // The unit must be there before its length is taken off, or the subtraction could wrap on a
  // short text.
  if (!sizeText.ends_with(ReportSizeUnit)) return std::nullopt;
  const auto size = Digits(sizeText.substr(0, sizeText.size() - ReportSizeUnit.size()), INT64_MAX);
  const auto figure = Digits(values[5], INT64_MAX);
  const auto day = DateMoment(report.date);
  const auto time = TimeOfDay(report.time);
  if (!size || !figure || !day || !time || report.name.empty()) return std::nullopt;
  report.size = *size;
  report.figure = *figure;
  // The date moves up four digits to make room for the time: 19980305 and 905 give 199803050905,
  // so moments compare in order of time.
  report.moment = *day * 10000 + *time;
  report.dateTime = IsoDateTime(report.moment);
  return report;
}

// An empty file is no report either: it splits into no lines, where eight are needed.
bool HoldsWholeReport(std::string_view dosPath) {
  std::string bytes;
  bool small = true;
  const ReadEnd end = ReadFileBlocks(
      dosPath,
      [&](std::span<const uint8_t> more) {
        // bytes never grows beyond the limit, so the subtraction cannot wrap. With 60000 bytes
        // held, 5536 more still fit and 5537 end the reading.
        small = more.size() <= ReportLimitBytes - bytes.size();
        if (small) bytes.append(reinterpret_cast<const char*>(more.data()), more.size());
        return small;
      },
      BlockMethod::ReadOnly);
  return end.whole && small && ReadStoredReport(bytes).has_value();
}
