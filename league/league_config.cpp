#include "league/league_config.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "base/text_rules.h"
#include "files/text_file.h"
#include "league/league_error.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

struct Reading {
  const fs::path& doorDirectory;
  LeagueSetup& setup;
  LeagueSetting& setting;
};

using KeyReader = std::function<std::string(Reading&)>;

std::string nameOf(Reading& r, std::string& into) {
  into = makeNameSafe(r.setting.value);
  return into.empty() ? "empty" : "";
}

std::string addressOf(Reading& r, FtnAddress& into) {
  const auto address = parseFtnAddress(r.setting.value);
  if (!address) return "not an FTN address zone:net/node";
  into = *address;
  return {};
}

std::string pathOf(Reading& r, fs::path& into) {
  if (r.setting.value.empty()) return "empty";
  into = r.doorDirectory / r.setting.value;
  return {};
}

// ADDRESS KEY NAME: the name is the rest of the line, blanks and all.
std::string memberOf(Reading& r) {
  const std::string& value = r.setting.value;
  const std::size_t first = value.find(' ');
  const std::size_t second = first == std::string::npos ? first : value.find(' ', first + 1);
  if (second == std::string::npos) return "not ADDRESS KEY NAME";
  LeagueMember member;
  const auto address = parseFtnAddress(value.substr(0, first));
  if (!address) return "not an FTN address zone:net/node: " + value.substr(0, first);
  const auto key = parsePublicKey(value.substr(first + 1, second - first - 1));
  if (!key) return "not a key --league-key printed";
  member.address = *address;
  member.key = *key;
  member.name = makeNameSafe(value.substr(second + 1));
  if (member.name.empty()) return "the board's name is empty";
  if (r.setup.config.member(member.address) != nullptr) {
    return ftnAddressText(member.address) + " is in the roster twice";
  }
  r.setup.config.members.push_back(std::move(member));
  return {};
}

std::string hubKeyOf(Reading& r) {
  const auto key = parsePublicKey(r.setting.value);
  if (!key) return "not a key --league-key printed";
  r.setup.config.hubKey = *key;
  return {};
}

struct KeyRow {
  std::string_view key;
  bool required;
  bool repeats;
  KeyReader read;
};

const KeyRow kKeys[] = {
    {"league", true, false, [](Reading& r) { return nameOf(r, r.setup.config.league); }},
    {"board", false, false, [](Reading& r) { return nameOf(r, r.setup.config.board); }},
    {"address", true, false, [](Reading& r) { return addressOf(r, r.setup.config.address); }},
    {"hub", true, false, [](Reading& r) { return addressOf(r, r.setup.config.hub); }},
    {"outbound", true, false, [](Reading& r) { return pathOf(r, r.setup.config.outbound); }},
    {"inbound", true, false, [](Reading& r) { return pathOf(r, r.setup.config.inbound); }},
    {"insecure inbound", false, false,
     [](Reading& r) { return pathOf(r, r.setup.config.insecureInbound); }},
    {"colour bulletin", true, false,
     [](Reading& r) { return pathOf(r, r.setup.config.colourBulletin); }},
    {"mono bulletin", true, false,
     [](Reading& r) { return pathOf(r, r.setup.config.monoBulletin); }},
    {"member", false, true, memberOf},
    {"hub key", false, false, hubKeyOf},
};

const KeyRow* keyRow(std::string_view key) {
  for (const KeyRow& row : kKeys) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// Lower case and single blanks, so "Colour  Bulletin" is the key it means.
std::string keyWords(std::string_view text) {
  std::string key;
  for (const char c : trimBlanks(text)) {
    if (c == ' ' && (key.empty() || key.back() == ' ')) continue;
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

void readLine(const fs::path& doorDirectory, LeagueSetup& setup, int number,
              const std::string& line, std::vector<std::string_view>& seen) {
  const std::string text = trimBlanks(line);
  if (text.empty() || text.front() == '#' || text.front() == ';') return;
  LeagueSetting setting;
  setting.line = number;
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    setting.value = text;
    setting.problem = "no \"key = value\"";
  } else {
    setting.key = keyWords(text.substr(0, equals));
    setting.value = trimBlanks(text.substr(equals + 1));
    const KeyRow* row = keyRow(setting.key);
    if (row == nullptr) {
      setting.problem = "no such key";
    } else if (!row->repeats && std::find(seen.begin(), seen.end(), row->key) != seen.end()) {
      setting.problem = "given twice";
    } else {
      seen.push_back(row->key);
      Reading reading{doorDirectory, setup, setting};
      setting.problem = row->read(reading);
    }
  }
  if (!setting.problem.empty()) {
    setup.problems.push_back("line " + std::to_string(number) + ", " +
                             (setting.key.empty() ? std::string("?") : setting.key) + ": " +
                             setting.problem);
  }
  setup.settings.push_back(std::move(setting));
}

void checkRoles(LeagueSetup& setup, const std::vector<std::string_view>& seen) {
  const auto given = [&](std::string_view key) {
    return std::find(seen.begin(), seen.end(), key) != seen.end();
  };
  for (const KeyRow& row : kKeys) {
    if (row.required && !given(row.key)) {
      setup.problems.push_back("no \"" + std::string(row.key) + " = ...\" line");
    }
  }
  const LeagueConfig& c = setup.config;
  if (!given("address") || !given("hub")) return;
  if (c.isHub()) {
    if (given("hub key")) setup.problems.push_back("a \"hub key\" line belongs on a member");
    if (c.members.empty()) setup.problems.push_back("the hub has no \"member = \" line");
    if (c.member(c.address) != nullptr) {
      setup.problems.push_back("the hub's own address is in its roster");
    }
  } else {
    if (given("member")) setup.problems.push_back("\"member\" lines belong on the hub");
    if (!given("hub key")) setup.problems.push_back("no \"hub key = ...\" line");
  }
}

}  // namespace

const LeagueMember* LeagueConfig::member(const FtnAddress& wanted) const {
  for (const LeagueMember& m : members) {
    if (m.address == wanted) return &m;
  }
  return nullptr;
}

LeagueSetup readLeagueSetup(const fs::path& doorDirectory, const std::string& boardFallback) {
  LeagueSetup setup;
  const std::vector<std::string> lines = readLines((doorDirectory / kLeagueConfigName).string());
  std::vector<std::string_view> seen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    readLine(doorDirectory, setup, static_cast<int>(i + 1), lines[i], seen);
  }
  if (setup.config.board.empty()) setup.config.board = makeNameSafe(boardFallback);
  if (setup.config.board.empty()) setup.problems.push_back("the board has no name");
  checkRoles(setup, seen);
  return setup;
}

LeagueConfig usableConfig(const LeagueSetup& setup) {
  if (!setup.usable()) throw LeagueError{"league.cfg: " + setup.problems.front()};
  return setup.config;
}

bool leagueConfigured(const fs::path& doorDirectory) {
  return fileExists((doorDirectory / kLeagueConfigName).string());
}

}  // namespace nox
