#include "league/league_config.h"

#include <gtest/gtest.h>

#include "league/league_error.h"
#include "league/league_fixture.h"

namespace nox {
namespace {

using testing::writeBytes;

class LeagueConfigTest : public testing::LeagueTest {
 protected:
  LeagueSetup setupWith(const testing::Board& board, const std::string& text) {
    writeBytes(board.dir / kLeagueConfigName, text);
    return readLeagueSetup(board.dir, "Nox.cfg's board");
  }
  std::string hubKey() const { return publicKeyText(keys.at(hub.name).publicKey()); }
};

TEST_F(LeagueConfigTest, ReadsTheHubAndItsRoster) {
  const LeagueConfig c = config(hub);
  EXPECT_TRUE(c.isHub());
  EXPECT_EQ(c.league, "Test League");
  EXPECT_EQ(c.board, "Hub");
  EXPECT_EQ(c.outbound, hub.dir / "out");
  EXPECT_EQ(c.insecureInbound, hub.dir / "insecure");
  ASSERT_EQ(c.members.size(), 2u);
  EXPECT_EQ(c.members[1].address, members[1].address);
  EXPECT_EQ(c.members[1].name, "Gotham");
  EXPECT_EQ(c.members[1].key, keys.at("Gotham").publicKey());
  EXPECT_EQ(c.member({2, 250, 9, 0}), nullptr);
}

TEST_F(LeagueConfigTest, TakesKeysInAnyCaseAndSpacingAndSkipsComments) {
  const LeagueSetup s =
      setupWith(members[0],
                "# a comment\n; another\n\nLEAGUE=Test League\r\n  Address =  2:250/1  \n"
                "hub = 2:250/0\nOutBound = /abs/out\ninbound = in\nColour  Bulletin = l.ans\n"
                "mono bulletin = l.asc\nhub key = " +
                    hubKey() + "\n");
  ASSERT_TRUE(s.usable()) << s.problems.front();
  EXPECT_EQ(s.config.board, "Nox.cfg's board");
  EXPECT_EQ(s.config.outbound, "/abs/out");
  EXPECT_EQ(s.config.colourBulletin, members[0].dir / "l.ans");
  EXPECT_TRUE(s.config.insecureInbound.empty());
  EXPECT_EQ(s.config.hubKey, keys.at(hub.name).publicKey());
}

struct ConfigCase {
  const char* name;
  bool onHub;
  std::string replace;  // a text of the good file (every time it stands), or empty to add a line
  std::string with;
  std::string problem;  // a part of the first problem
};

class BadConfigs : public LeagueConfigTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(BadConfigs, SayWhatIsWrong) {
  const ConfigCase& c = GetParam();
  const testing::Board& board = c.onHub ? hub : members[0];
  std::string text = configText(board);
  if (c.replace.empty()) {
    text += c.with;
  } else {
    ASSERT_NE(text.find(c.replace), std::string::npos) << c.name;
    for (std::size_t at = text.find(c.replace); at != std::string::npos;
         at = text.find(c.replace, at + c.with.size())) {
      text.replace(at, c.replace.size(), c.with);
    }
  }
  const LeagueSetup s = setupWith(board, text);
  ASSERT_FALSE(s.usable()) << c.name;
  EXPECT_NE(s.problems.front().find(c.problem), std::string::npos)
      << c.name << ": " << s.problems.front();
  try {
    usableConfig(s);
    ADD_FAILURE() << c.name << " was usable";
  } catch (const LeagueError& error) {
    EXPECT_NE(error.text.find(c.problem), std::string::npos) << error.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadConfigs,
    ::testing::Values(
        ConfigCase{"unknownKey", false, "", "colour bulletins = x\n",
                   "line 11, colour bulletins: no such key"},
        ConfigCase{"noEquals", false, "", "address 2:250/1\n", "no \"key = value\""},
        ConfigCase{"twice", false, "", "league = Other\n", "league: given twice"},
        ConfigCase{"badAddress", false, "address = 2:250/1", "address = 250/1",
                   "not an FTN address"},
        ConfigCase{"badHub", false, "hub = 2:250/0", "hub = hub.example", "not an FTN address"},
        ConfigCase{"emptyPath", false, "inbound = in", "inbound =", "inbound: empty"},
        ConfigCase{"noOutbound", false, "outbound = out\n", "", "no \"outbound = ...\" line"},
        ConfigCase{"noMono", false, "mono bulletin = league.asc\n", "", "no \"mono bulletin"},
        ConfigCase{"memberWithoutHubKey", false, "hub key", "# hub key",
                   "no \"hub key = ...\" line"},
        ConfigCase{"memberWithRoster", false, "",
                   "member = 2:250/5 " + std::string(43, 'A') + " X\n",
                   "\"member\" lines belong on the hub"},
        ConfigCase{"badHubKey", false, "hub key = ", "hub key = x",
                   "not a key --league-key printed"},
        ConfigCase{"hubWithHubKey", true, "", "hub key = " + std::string(43, 'A') + "\n",
                   "belongs on a member"},
        ConfigCase{"hubWithoutMembers", true, "member = ", "# member = ", "no \"member = \" line"},
        ConfigCase{"memberTwice", true, "", "member = 2:250/1 " + std::string(43, 'A') + " Again\n",
                   "2:250/1 is in the roster twice"},
        ConfigCase{"memberWithoutName", true, "", "member = 2:250/7 " + std::string(43, 'A') + "\n",
                   "not ADDRESS KEY NAME"},
        ConfigCase{"memberBadKey", true, "", "member = 2:250/7 abc Seventh\n",
                   "not a key --league-key printed"},
        ConfigCase{"memberBadAddress", true, "", "member = 2:250 " + std::string(43, 'A') + " S\n",
                   "not an FTN address"},
        ConfigCase{"hubInOwnRoster", true, "", "member = 2:250/0 " + std::string(43, 'A') + " Me\n",
                   "the hub's own address is in its roster"}),
    [](const ::testing::TestParamInfo<ConfigCase>& p) { return std::string(p.param.name); });

TEST_F(LeagueConfigTest, ABoardWithoutAnyNameIsAProblem) {
  std::string text = configText(members[0]);
  text.erase(text.find("board = "), std::string("board = Batcave\n").size());
  writeBytes(members[0].dir / kLeagueConfigName, text);
  const LeagueSetup s = readLeagueSetup(members[0].dir, "");
  ASSERT_FALSE(s.usable());
  EXPECT_EQ(s.problems.front(), "the board has no name");
}

TEST_F(LeagueConfigTest, AMissingFileIsNoLeague) {
  std::filesystem::remove(members[0].dir / kLeagueConfigName);
  EXPECT_FALSE(leagueConfigured(members[0].dir));
  EXPECT_TRUE(leagueConfigured(hub.dir));
  EXPECT_ANY_THROW(readLeagueSetup(members[0].dir, "x"));
}

}  // namespace
}  // namespace nox
