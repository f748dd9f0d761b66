#pragma once
// The frame the board's bulletins and the league's are both drawn in: the
// same box, widths and colours around each one's own title, champion and
// rows, so that a caller reads the two alike.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nox::bulletin {

inline constexpr int kPlaces = 10;

std::string blanks(long long count);
// The two gaps around a text of used columns in width, the odd one right.
std::pair<long long, long long> gaps(long long width, long long used);

// Colour: a box line begins with margin() and " \xB3" and ends with
// borderEnd(), 62 columns between the two shadows.
const std::string& margin();
const std::string& borderEnd();
const std::string& white();
const std::string& red();
const std::string& yellow();

// The champion's line: its words, as linked() joins them, red on white
// between left and right blanks.
std::string championLine(long long left, std::string_view words, long long right);
// A linking word ("with", "of") in bold blue between two of the champion's.
std::string linked(std::string_view word);

// One of the ten rows: its columns, or 50 blanks where the place is empty.
std::string colourPlaceRow(int place, std::string_view columns);
// The whole colour bulletin around its title line, champion line and rows.
std::vector<std::string> colourBox(std::string title, std::string champion,
                                   const std::vector<std::string>& rows);

// Mono: forty columns wide.
// The champion's text centred as both bulletins have always placed it.
std::string monoChampionLine(std::string_view text);
// One of the ten rows: its columns, or 36 blanks where the place is empty.
std::string monoPlaceRow(int place, std::string_view columns);
std::vector<std::string> monoBox(std::string title, std::string champion,
                                 const std::vector<std::string>& rows);

}  // namespace nox::bulletin
