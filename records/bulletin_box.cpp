#include "records/bulletin_box.h"

#include "base/colours.h"
#include "base/text_rules.h"

namespace nox::bulletin {
namespace {

using ansi::background;
using ansi::bold;
using ansi::foreground;
using ansi::reset;
using ansi::sgr;
constexpr AnsiColour kBlack = AnsiColour::black;
constexpr AnsiColour kRed = AnsiColour::red;
constexpr AnsiColour kYellow = AnsiColour::yellow;
constexpr AnsiColour kBlue = AnsiColour::blue;
constexpr AnsiColour kCyan = AnsiColour::cyan;
constexpr AnsiColour kWhite = AnsiColour::white;

// Each made at its first use: a std::string at namespace scope is built
// before main in every start, bulletin or not.
const std::string& redOnWhite() {
  static const std::string text = sgr({reset, foreground(kRed), background(kWhite)});
  return text;
}
const std::string& boxRule() {
  static const std::string text = std::string(57, '\xC4');
  return text;
}
const std::string& cyan() {
  static const std::string text = sgr({foreground(kCyan)});
  return text;
}

std::string placeText(int place) {
  return std::string(place < 10 ? 1 : 0, ' ') + std::to_string(place);
}

}  // namespace

std::string blanks(long long count) {
  return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' ');
}

std::pair<long long, long long> gaps(long long width, long long used) {
  const long long left = roundHalfEven(static_cast<double>(width + 1 - used) / 2.0);
  return {left, width - used - left};
}

// Seven columns in, a two-column shadow of blue on black, then cyan on blue.
const std::string& margin() {
  static const std::string text = ansi::cursorRight(7) +
                                  sgr({foreground(kBlue), background(kBlack)}) + "\xB2\xB2" +
                                  sgr({foreground(kCyan), background(kBlue)});
  return text;
}
const std::string& borderEnd() {
  static const std::string text = cyan() + " \xB3 ";
  return text;
}
const std::string& white() {
  static const std::string text = sgr({foreground(kWhite)});
  return text;
}
const std::string& red() {
  static const std::string text = sgr({foreground(kRed)});
  return text;
}
const std::string& yellow() {
  static const std::string text = sgr({foreground(kYellow)});
  return text;
}

std::string championLine(long long left, std::string_view words, long long right) {
  return margin() + " \xB3" + blanks(left) + redOnWhite() + " " + std::string(words) + " " +
         sgr({bold, foreground(kCyan), background(kBlue)}) + blanks(right) + "\xB3 ";
}

std::string linked(std::string_view word) {
  return " " + sgr({bold, foreground(kBlue)}) + std::string(word) + redOnWhite() + " ";
}

std::string colourPlaceRow(int place, std::string_view columns) {
  return margin() + " \xB3 " + red() + placeText(place) + ". " +
         (columns.empty() ? blanks(50) : std::string(columns)) + cyan() + "  \xB3 ";
}

std::vector<std::string> colourBox(std::string title, std::string champion,
                                   const std::vector<std::string>& rows) {
  const std::string boxTee = margin() + " \xC3" + boxRule() + "\xB4 ";
  std::vector<std::string> lines = {
      std::string(ansi::eraseDisplay) + ansi::cursorRight(9) +
          sgr({reset, bold, foreground(kCyan), background(kBlue)}) + " \xDA" + boxRule() + "\xBF ",
      std::move(title),
      margin() + " \xB3" + blanks(26) + red() + "Top 10" + blanks(24) + borderEnd(),
      boxTee,
      margin() + " \xB3" + blanks(17) + red() + "* " + yellow() + "Last Months Champion " + red() +
          "*" + blanks(15) + borderEnd(),
      std::move(champion),
      boxTee,
  };
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.push_back(margin() + " \xC0" + boxRule() + "\xD9 ");
  lines.push_back(sgr({background(kBlue)}) + ansi::cursorRight(7) +
                  sgr({foreground(kBlue), background(kBlack)}) + std::string(62, '\xB2') +
                  sgr({reset}));
  return lines;
}

std::string monoChampionLine(std::string_view text) {
  const long long gap =
      roundHalfEven(static_cast<double>(40 - static_cast<long long>(text.size())) / 2.0 - 1.0);
  return blanks(gap) + std::string(text);
}

std::string monoPlaceRow(int place, std::string_view columns) {
  return placeText(place) + ". " + (columns.empty() ? blanks(36) : std::string(columns));
}

std::vector<std::string> monoBox(std::string title, std::string champion,
                                 const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {
      std::move(title),     "                Top 10",
      std::string(40, '='), "       * Last Months Champion *",
      std::move(champion),  std::string(40, '-'),
  };
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.push_back(std::string(40, '='));
  return lines;
}

}  // namespace nox::bulletin
