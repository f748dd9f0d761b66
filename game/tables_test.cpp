// Constraints over the game's fixed texts: the intros, the outcome tables and
// the action menu's keys.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <regex>
#include <set>
#include <string>

#include "game/encounters.h"
#include "game/outcomes.h"

namespace nox {
namespace {

TEST(EncounterIntros, FortyOneLineTextsWithinTheirLimits) {
  const auto intros = encounterIntros();
  ASSERT_EQ(intros.size(), 40u);
  int namingHero = 0;
  std::set<std::string_view> distinct;
  for (std::string_view intro : intros) {
    SCOPED_TRACE(std::string(intro));
    EXPECT_GE(intro.size(), 43u);
    EXPECT_LE(intro.size(), 78u);
    EXPECT_EQ(intro.find('?'), std::string_view::npos) << "no question expecting an answer";
    EXPECT_EQ(intro.find("Noxbucks"), std::string_view::npos) << "no amount";
    EXPECT_EQ(intro.find_first_of("\r\n"), std::string_view::npos);
    if (intro.find("NOXMAN") != std::string_view::npos) ++namingHero;
    distinct.insert(intro);
  }
  EXPECT_EQ(namingHero, 19);
  EXPECT_EQ(distinct.size(), 40u);
  EXPECT_EQ(intros[7], "There he goes Robin, lets chase that dastardly villan!");
  EXPECT_EQ(intros[17], "The Joker confronts you in a dark Gotham alley!");
}

struct HeaderCase {
  ActionKind kind;
  char key;
  std::string_view header;
  int underline;
};

constexpr std::array<HeaderCase, 7> kHeaders = {{
    {ActionKind::getInNoxmobile, 'G',
     "Holy Cow NOXMAN! You jump into the infamous Noxmobile to combat the joker!", 74},
    {ActionKind::sendInRobin, 'S', "You thrust your Nox Buddy Robin into the fight! Can he do it?",
     61},
    {ActionKind::climbWall, 'C', "You dig your Nox boots into the wall and begin to climb!", 57},
    {ActionKind::noxCopter, 'N',
     "You jump into the trusty Noxcopter in an attempt to catch the Joker!", 68},
    {ActionKind::fightWithNoxfists, 'F', "You put up your Nox dukes and prepare to do battle!", 52},
    {ActionKind::pursueOnNoxfoot, 'P',
     "You take to your NOX feet in an attempt to out run the Joker!", 62},
    {ActionKind::useNoxBazooka, 'U', "You whip out the Nox Bazooka and try to blast the Joker!",
     56},
}};

// The outcome amounts are kept once, in the tables; these are what they add
// up to, column by column (G S C N F P U).
constexpr std::array<int, 7> kSums = {2300, 3300, 1050, 1500, 550, 2300, 1000};

TEST(ActionTables, HeadersKeysAndUnderlines) {
  const auto tables = actionTables();
  ASSERT_EQ(tables.size(), 7u);
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const ActionTable& t = tables[k];
    SCOPED_TRACE(t.key);
    EXPECT_EQ(t.kind, kHeaders[k].kind);
    EXPECT_EQ(&actionTable(t.kind), &t);
    EXPECT_EQ(t.key, kHeaders[k].key);
    EXPECT_EQ(t.header, kHeaders[k].header);
    EXPECT_EQ(t.underlineLength, kHeaders[k].underline);
  }
}

TEST(ActionTables, ColoursSumsAndWinsAsGiven) {
  const auto tables = actionTables();
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const ActionTable& t = tables[k];
    int sum = 0;
    int wins = 0;
    for (std::size_t r = 0; r < 20; ++r) {
      SCOPED_TRACE(std::string(1, t.key) + " row " + std::to_string(r + 1));
      const OutcomeRow& row = t.rows[r];
      sum += row.amount;
      if (row.amount > 0) ++wins;
      const bool cyanLoss = t.key == 'G' && (r + 1 == 3 || r + 1 == 16);
      const Colour expected =
          row.amount > 0 ? Colour::red : (cyanLoss ? Colour::cyan : Colour::yellow);
      EXPECT_EQ(row.colour, expected);
    }
    EXPECT_EQ(sum, kSums[k]) << t.key;
    EXPECT_EQ(wins, t.key == 'S' ? 11 : 10) << t.key;
  }
}

TEST(ActionTables, EveryTextAnnouncesItsOwnAmount) {
  const std::regex announcement(R"((^|.* )(Win|win|Lose|lose) ([0-9]+) Noxbucks!$)");
  std::set<std::string_view> distinct;
  for (const ActionTable& t : actionTables()) {
    for (const OutcomeRow& row : t.rows) {
      const std::string text(row.text);
      SCOPED_TRACE(text);
      EXPECT_LE(text.size(), 78u);
      EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
      std::smatch m;
      ASSERT_TRUE(std::regex_match(text, m, announcement));
      const bool win = m[2] == "Win" || m[2] == "win";
      EXPECT_EQ(win, row.amount > 0);
      EXPECT_EQ(std::stoi(m[3]), row.amount > 0 ? row.amount : -row.amount);
      distinct.insert(row.text);
    }
  }
  EXPECT_EQ(distinct.size(), 140u);
}

TEST(ActionTables, QuotedSamplesStandAtTheirRows) {
  struct Sample {
    ActionKind kind;
    int row;
    std::string_view text;
  };
  const std::array<Sample, 14> samples = {{
      {ActionKind::getInNoxmobile, 9, "The new Nox octane fuel burns rubber! Win 100 Noxbucks!"},
      {ActionKind::getInNoxmobile, 20, "Uh oh! Forgot your Noxkeys! Lose 300 Noxbucks!"},
      {ActionKind::sendInRobin, 12, "Holy Nox apprentice! Great work Robin! Win 300 Noxbucks!"},
      {ActionKind::sendInRobin, 17, "Give me a break Bird Brain! You lost him! Lose 200 Noxbucks!"},
      {ActionKind::climbWall, 14, "Time to get a new rope! That one broke! Lose 50 Noxbucks!"},
      {ActionKind::climbWall, 15, "You ought to join the circus! What a show! Win 400 Noxbucks!"},
      {ActionKind::noxCopter, 2, "You Rev the ole copter up and chase him down! Win 500 Noxbucks!"},
      {ActionKind::noxCopter, 3, "What no Nox fuel in the copter! EGAD! Lose 400 Noxbucks!"},
      {ActionKind::fightWithNoxfists, 10,
       "You swing but miss and hit Robin! What a klutz! Lose 50 Noxbucks!"},
      {ActionKind::fightWithNoxfists, 14,
       "What footwork! You can dance and deck him too! Win 400 Noxbucks!"},
      {ActionKind::pursueOnNoxfoot, 11,
       "Joker slips on a Nox bananna peel! Got Him! Win 400 Noxbucks!"},
      {ActionKind::pursueOnNoxfoot, 16,
       "You and Robin collide! What a Dumb Duo! Lose 200 Noxbucks!"},
      {ActionKind::useNoxBazooka, 11,
       "You narrowly miss him but he faints to the floor! Win 50 Noxbucks!"},
      {ActionKind::useNoxBazooka, 15,
       "Well you hit two pigeons and a duck! Poor shot! Lose 200 Noxbucks!"},
  }};
  for (const Sample& s : samples) {
    EXPECT_EQ(actionTable(s.kind).rows[static_cast<std::size_t>(s.row - 1)].text, s.text);
  }
}

TEST(ActionMenuKeys, ComparedInTheirOrderAndLeadWhereTheTableSays) {
  const auto keys = actionMenuKeys();
  std::string order;
  for (const MenuKey& k : keys) {
    order += k.key;
    if (k.choice == MenuChoice::action) {
      EXPECT_EQ(actionTable(k.kind).key, k.key);
    }
  }
  EXPECT_EQ(order, "QGYSCNFWPU");
  EXPECT_EQ(keys[0].choice, MenuChoice::quit);
  EXPECT_EQ(keys[2].choice, MenuChoice::score);
  EXPECT_EQ(keys[7].choice, MenuChoice::wager);
}

}  // namespace
}  // namespace nox
