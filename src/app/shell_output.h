// What the shell subcommands share: their exit codes and options, and how they write to
// standard output and standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/command_line.h"

constexpr int ShellDone = 0;
constexpr int ShellNotAll = 1;  // a file not counted, or not a report
constexpr int ShellBadArgument = 2;

enum ShellOptionCode {
  HelpOptionCode = 1,
  JsonOptionCode,
  ReportOptionCode,
  ClockOptionCode,
  CharsOptionCode,
  EncodingOptionCode,
  TotalOptionCode,
  Files0OptionCode,
};
constexpr LongOption HelpOption{"help", false, HelpOptionCode};
constexpr LongOption JsonOption{"json", false, JsonOptionCode};

// One line on standard error, behind "quillmark: ".
void Say(const std::string& line);
// "quillmark: NAME: what", the name quoted where coreutils quote it (host/name_quoting.h).
void SayOf(std::string_view name, const std::string& what);
// A usage error: why the subcommand's arguments are refused, then a line that points to the
// help, as coreutils give it; returns ShellBadArgument.
int RefuseArgument(std::string_view subcommand, const std::string& why);
void Print(std::string_view text);

// A JSON string of a text. Host names are bytes: one that is not part of well-formed UTF-8
// becomes U+FFFD, so that the output stays JSON.
std::string JsonText(std::string_view text);
// A name as the columns show it: each byte below 32, and 127, as "?", as ls shows a name on a
// terminal, so that no name can drive the terminal.
std::string Shown(std::string_view name);
// text with blanks after it (or before it, right) up to width.
std::string Padded(std::string_view text, size_t width, bool right);
