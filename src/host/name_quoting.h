// Names as coreutils' messages give them on standard error, on a terminal or off it: quoted
// where a shell would not take them as they stand, so that a name can be copied from a message
// into a command line, and no byte of it that does not print (an escape sequence among them)
// reaches the user's terminal.
#pragma once

#include <string>
#include <string_view>

// A name that begins a message ("NAME: reason"): as it stands when a shell takes it so, else
// quoted as GNU's shell-escape style quotes it: in single quotes, a quote in it as '\'' and
// each character that does not print in the user's locale (LC_ALL, LC_CTYPE, LANG) as $'\n'
// or, byte by byte, $'\033'; in double quotes instead when it holds a single quote and nothing
// that double quotes would change. A name with a colon is quoted too, so that the message's
// own colon is the first one outside quotes.
std::string QuotedName(std::string_view name);

// The same, always in quotes: a name set inside a sentence ("unexpected argument 'x'").
std::string QuotedInText(std::string_view name);
