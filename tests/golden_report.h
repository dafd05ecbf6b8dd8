// One report pinned byte for byte: the count of NOTE.TXT ("ab c" CR LF: 6 bytes, figure 1)
// in the root of drive C: on 12 December 1998 at 09:05, and its printouts.
//
// The scrambled bytes were not made by the code under test. They were worked out once with a
// few lines of Python from the scrambler's definition: for the character at position i of a
// line, seed = 11 + i mod 31; state = (seed * 2654435769 + 12345) mod 2^32;
// draw = (state * 96) >> 32; stored = (character + draw) mod 256. The draws of seeds 11, 12,
// 13 ... are 76, 39, 3, 62, 25, 85, 48, 11, 71 ...; "q" (113) at seed 11 is stored as
// 113 + 76 = 189 (bd). A change to a scrambler value that moves any draw of the cycle changes
// these bytes. The draw is the top of the state, so the increment moves one only when it
// changes by about a million or more: 54321 for 12345 leaves every draw, and every stored
// report, as it is; 12345 + 2^24 moves 14 of the 31.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

// The bytes of a line written as hex pairs separated by blanks.
inline std::string HexBytes(std::string_view pairs) {
  std::string bytes;
  for (size_t at = 0; at + 1 < pairs.size(); at += 3) {
    bytes += static_cast<char>(std::strtol(std::string(pairs.substr(at, 2)).c_str(), nullptr, 16));
  }
  return bytes;
}

inline std::string GoldenReport() {
  const std::string fill(35, ' ');
  return fill + HexBytes("bd 7c 6c 8a 65 c2 71 7d 92") + "\r\n" +             // qUiLLmArK
         fill + HexBytes("ca a5 81 bc 97 d3 ae 89 c5") + "\r\n" +             // ~~~~~~~~~
         HexBytes("90 88 77 a3 39 8f 50 3c 79 51 8e 6b 43 80 64 3f 79") +     // Date : 12/12/1998
         "\r\n" + HexBytes("a0 90 70 a3 39 8f 50 3b 80 52 92") +              // Time : 0905
         "\r\n" + HexBytes("9a 88 70 a3 39 8f 50 59 96 76 a2 67 68 a7 7f") +  // Name : NOTE.TXT
         "\r\n" + HexBytes("98 96 66 5e 39 8f 50 4e 81") +                    // Loc  : C:
         "\r\n" + HexBytes("9f 90 7d a3 39 8f 50 41 67 84 d6 ad 79 c2") +     // Size : 6 bytes
         "\r\n" + HexBytes("8f 8f 64 b0 39 8f 50 3c") + "\r\n";               // Char : 1
}

// Both printouts begin with two empty lines and the headings right-aligned in 44 columns.
inline const std::string GoldenPrintoutHead =
    "\r\n"
    "\r\n"
    "                                   qUiLLmArK\r\n"
    "                                   ~~~~~~~~~\r\n";

// The report dialog's printout of that count.
inline const std::string GoldenDialogPrintout = GoldenPrintoutHead +
                                                "Date : 12/12/1998\r\n"
                                                "Time : 0905\r\n"
                                                "File Name  : NOTE.TXT\r\n"
                                                "Location   : C:\r\n"
                                                "File Size  : 6 bytes\r\n"
                                                "Characters : 1\r\n";

// The report viewer's printout of the stored report.
inline const std::string GoldenViewerPrintout = GoldenPrintoutHead +
                                                "Date : 12/12/1998\r\n"
                                                "Time : 0905\r\n"
                                                "Name : NOTE.TXT\r\n"
                                                "Loc  : C:\r\n"
                                                "Size : 6 bytes\r\n"
                                                "Char : 1\r\n";
