// The man page's table of script key names says what the script really does: every name it
// lists gives the keystroke it states, and every name the script takes is listed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/keys.h"

namespace {

std::string ReadManPage() {
  std::ifstream in(MAN_PAGE);
  EXPECT_TRUE(in) << "cannot read " << MAN_PAGE;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The .TP items between ".PP\nThe key names" and the next paragraph: each a term line,
// continuation lines joined, and its description.
std::vector<std::pair<std::string, std::string>> KeyNameItems(const std::string& page) {
  const size_t start = page.find(".PP\nThe key names");
  EXPECT_NE(start, std::string::npos) << "the man page has no table of key names";
  if (start == std::string::npos) return {};
  const size_t end = page.find("\n.PP\n", start + 1);
  std::string section = page.substr(start, end - start);
  section = std::regex_replace(section, std::regex(" *\\\\\n"), " ");

  std::vector<std::pair<std::string, std::string>> items;
  std::istringstream lines(section);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == ".TP") {
      items.emplace_back();
      std::getline(lines, items.back().first);
    } else if (!items.empty()) {
      items.back().second += line;
    }
  }
  return items;
}

// "ctrl+a" to "ctrl+z", "f1" to "f10": the names from first to last, counting up the
// trailing number or the last letter.
std::vector<std::string> NameRange(const std::string& first, const std::string& last) {
  const std::regex numbered("(.*?)([0-9]+)");
  std::smatch a;
  std::smatch b;
  std::vector<std::string> names;
  if (std::regex_match(first, a, numbered) && std::regex_match(last, b, numbered) && a[1] == b[1]) {
    for (int n = std::stoi(a[2]); n <= std::stoi(b[2]); ++n)
      names.push_back(a[1].str() + std::to_string(n));
  } else if (first.size() == last.size() &&
             first.substr(0, first.size() - 1) == last.substr(0, last.size() - 1)) {
    for (char c = first.back(); c <= last.back(); ++c)
      names.push_back(first.substr(0, first.size() - 1) + c);
  }
  EXPECT_FALSE(names.empty()) << "not a range: " << first << " to " << last;
  return names;
}

// A term such as `.BR f1 " to " f10` or `.BR up ", " down`: the bold words are names, the
// quoted roman texts between them say whether they are a list or a range.
std::vector<std::string> TermNames(const std::string& term) {
  std::vector<std::string> names;
  std::string pending;  // the name before a " to "
  const std::regex token("\"([^\"]*)\"|(\\S+)");
  const std::string words = term.substr(term.find(' ') + 1);
  bool range = false;
  for (auto it = std::sregex_iterator(words.begin(), words.end(), token);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      range = (*it)[1].str().find("to") != std::string::npos;
      continue;
    }
    const std::string name = (*it)[2];
    if (range) {
      names.pop_back();
      for (const std::string& each : NameRange(pending, name)) names.push_back(each);
      range = false;
    } else {
      names.push_back(name);
    }
    pending = name;
  }
  return names;
}

// "13, 27, 9, 8, 32", "1 to 26", "0, then 59 to 68": the keystrokes in order.
std::vector<Keystroke> DescribedKeystrokes(std::string text) {
  const std::string extended = "0, then ";
  const bool isExtended = text.starts_with(extended);
  if (isExtended) text = text.substr(extended.size());
  std::vector<int> values;
  const std::regex value("([0-9]+)( to ([0-9]+))?");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), value);
       it != std::sregex_iterator(); ++it) {
    const int from = std::stoi((*it)[1]);
    const int to = (*it)[3].matched ? std::stoi((*it)[3]) : from;
    for (int v = from; v <= to; ++v) values.push_back(v);
  }
  std::vector<Keystroke> keys;
  for (int v : values) {
    keys.push_back(isExtended ? Keystroke{0, static_cast<uint8_t>(v)}
                              : Keystroke{static_cast<uint8_t>(v), 0});
  }
  return keys;
}

// Every name the man page lists, with the keystroke it states.
std::map<std::string, Keystroke> ListedKeys() {
  std::map<std::string, Keystroke> listed;
  for (const auto& [term, description] : KeyNameItems(ReadManPage())) {
    if (term.find("printable character") != std::string::npos) {
      const std::regex example("\\\\fBkey (\\S)\\\\fR");
      for (auto it = std::sregex_iterator(term.begin(), term.end(), example);
           it != std::sregex_iterator(); ++it) {
        const char c = (*it)[1].str()[0];
        listed[std::string(1, c)] = Keystroke{static_cast<uint8_t>(c), 0};
      }
      continue;
    }
    const std::vector<std::string> names = TermNames(term);
    const std::vector<Keystroke> keys = DescribedKeystrokes(description);
    EXPECT_EQ(names.size(), keys.size()) << term << " / " << description;
    for (size_t i = 0; i < names.size() && i < keys.size(); ++i) listed[names[i]] = keys[i];
  }
  return listed;
}

TEST(ManPage, EveryListedKeyNameGivesTheKeystrokeItStates) {
  const auto listed = ListedKeys();
  ASSERT_FALSE(listed.empty());
  for (const auto& [name, key] : listed) {
    SCOPED_TRACE(name);
    const auto actual = KeyByName(name);
    ASSERT_TRUE(actual.has_value()) << "the script refuses a name the man page lists";
    EXPECT_EQ(actual->ch, key.ch);
    EXPECT_EQ(actual->scan, key.scan);
  }
}

TEST(ManPage, EveryNameTheScriptTakesIsListed) {
  const auto listed = ListedKeys();
  std::vector<std::string> candidates = {
      "enter", "esc",  "escape", "return", "tab",  "backspace", "space",  "up",  "down", "left",
      "right", "home", "end",    "pgup",   "pgdn", "insert",    "delete", "ins", "del"};
  for (char c = 'a'; c <= 'z'; ++c) {
    candidates.push_back(std::string("alt+") + c);
    candidates.push_back(std::string("ctrl+") + c);
    candidates.push_back(std::string("shift+") + c);
  }
  for (int n = 0; n <= 12; ++n) {
    candidates.push_back("f" + std::to_string(n));
    candidates.push_back("alt+f" + std::to_string(n));
    candidates.push_back("ctrl+f" + std::to_string(n));
    candidates.push_back("shift+f" + std::to_string(n));
  }
  for (const std::string& name : candidates) {
    if (KeyByName(name)) {
      EXPECT_TRUE(listed.contains(name)) << name << " is not in the man page";
    }
  }
}

}  // namespace
