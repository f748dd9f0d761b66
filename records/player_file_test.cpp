#include <gtest/gtest.h>

#include <random>

#include "records/player_file.h"
#include "records/records_fixture.h"

namespace nox {
namespace {

using LoadTest = RecordsTest;

TEST_F(LoadTest, ChampionAloneGivesAnEmptyTable) {
  givenFile({{"CHAMP ONE", "03-01-1990", " 5250"}});
  loadPlayerFile(r);
  EXPECT_EQ(r.table.lastSlot, 1);
  EXPECT_FALSE(r.table.tableFull);
  EXPECT_EQ(r.table.slot(1).name, "CHAMP ONE");
  EXPECT_EQ(r.table.slot(1).scoreText, " 5250");
  EXPECT_TRUE(r.player.name.empty());
  EXPECT_EQ(r.player.slot, 0);
}

TEST_F(LoadTest, FindsTheCallerIgnoringCaseAndKeepsTheStoredForm) {
  givenPlayers({{"MARY", "03-10-1990", " 700"}, {"John Smith", "03-12-1990", " 1250.5"}});
  r.state.userName = "john smith";
  loadPlayerFile(r);
  EXPECT_EQ(r.player.name, "John Smith");
  EXPECT_EQ(r.player.previousDate, "03-12-1990");
  EXPECT_EQ(r.player.score, 1250);
  EXPECT_EQ(r.player.slot, 3);
  EXPECT_EQ(r.table.slot(3).lastPlayed, "03-15-1990");
  EXPECT_EQ(r.table.slot(2).lastPlayed, "03-10-1990");
}

TEST_F(LoadTest, LastMatchingRowWinsAndAllTakeToday) {
  givenPlayers({{"JOHN SMITH", "03-01-1990", " 100"},
                {"x", "03-02-1990", " 5"},
                {"john smith", "03-03-1990", "-40"}});
  loadPlayerFile(r);
  EXPECT_EQ(r.player.slot, 4);
  EXPECT_EQ(r.player.score, -40);
  EXPECT_EQ(r.player.previousDate, "03-03-1990");
  EXPECT_EQ(r.table.slot(2).lastPlayed, "03-15-1990");
  EXPECT_EQ(r.table.slot(4).lastPlayed, "03-15-1990");
}

TEST_F(LoadTest, ChampionRowIsNeverTheCaller) {
  givenFile({{"JOHN SMITH", "03-01-1990", " 5250"}});
  loadPlayerFile(r);
  EXPECT_TRUE(r.player.name.empty());
  EXPECT_EQ(r.table.slot(1).lastPlayed, "03-01-1990");
}

TEST_F(LoadTest, UnquotedFieldsAreReadByPosition) {
  // Hand-written: no quotes, blanks after commas, two records on one line and
  // one record spread over three lines, blank lines and a DOS end mark.
  writeBytes("nox.dat",
             "CHAMP,03-01-1990, 5250\r\n\r\nANN,03-02-1990,-20,BOB, 03-03-1990 ,7\n"
             "CARL\n03-04-1990\n 9\r\n\r\n\x1a junk after the end mark");
  loadPlayerFile(r);
  ASSERT_EQ(r.table.lastSlot, 4);
  EXPECT_EQ(r.table.slot(1).name, "CHAMP");
  EXPECT_EQ(r.table.slot(2).scoreText, "-20");
  EXPECT_EQ(r.table.slot(3).name, "BOB");
  EXPECT_EQ(r.table.slot(3).lastPlayed, "03-03-1990");
  EXPECT_EQ(r.table.slot(3).scoreText, "7");
  EXPECT_EQ(r.table.slot(4).name, "CARL");
  EXPECT_EQ(r.table.slot(4).scoreText, "9");
}

TEST_F(LoadTest, EmptyFieldsStayEmpty) {
  writeBytes("nox.dat", "\"\",\"\",\"\"\r\n\"ANN\",,\r\n");
  loadPlayerFile(r);
  ASSERT_EQ(r.table.lastSlot, 2);
  EXPECT_EQ(r.table.slot(1).name, "");
  EXPECT_EQ(r.table.slot(2).name, "ANN");
  EXPECT_EQ(r.table.slot(2).lastPlayed, "");
  EXPECT_EQ(r.table.slot(2).scoreText, "");
}

TEST_F(LoadTest, FullnessAndTheFiftyOneSlotLimit) {
  struct Case {
    int players;
    int lastSlot;
    bool full;
  };
  // More than 50 player records: the ones after the 50th are not taken.
  for (const Case c : {Case{49, 50, false}, Case{50, 51, true}, Case{60, 51, true}}) {
    givenPlayers(numberedPlayers(c.players));
    r.state.userName = "P55";
    loadPlayerFile(r);
    EXPECT_EQ(r.table.lastSlot, c.lastSlot) << c.players;
    EXPECT_EQ(r.table.tableFull, c.full) << c.players;
    EXPECT_EQ(r.table.slot(51).name, c.players >= 50 ? "P50" : "") << c.players;
    EXPECT_TRUE(r.player.name.empty());
  }
}

TEST_F(LoadTest, NamesAndFieldsAreMadeSafe) {
  writeBytes("nox.dat",
             "\"CHAMP\x1b[2J\",\"03-01-1990\",\" 5\"\r\n"
             "JO\"HN\x07 SMITH,03-0\x1b"
             "2-1990,\x1b[31m 77\r\n");
  r.state.userName = "jo'hn smith";
  loadPlayerFile(r);
  EXPECT_EQ(r.table.slot(1).name, "CHAMP[2J");
  EXPECT_EQ(r.table.slot(2).name, "JO'HN SMITH");
  EXPECT_EQ(r.table.slot(2).scoreText, " 0");  // the value of "[31m 77" is 0
  EXPECT_EQ(r.player.previousDate, "03-02-1990");
  EXPECT_EQ(r.player.slot, 2);
}

TEST_F(LoadTest, BadFilesFailWithTheirNumbers) {
  struct Case {
    const char* what;
    const char* bytes;  // nullptr: no file at all
    int number;
  };
  const Case cases[] = {
      {"missing", nullptr, 53},
      {"empty", "", 62},
      {"blank lines only", "\r\n  \r\n", 62},
      {"end mark only", "\x1a", 62},
      {"the champion's line cut after a comma", "\"C\",\"03-01-1990\",", 62},
      {"the champion's line cut inside a quote", "\"C\",\"03-01-1990\",\" 5", 62},
  };
  for (const Case& c : cases) {
    std::remove("nox.dat");
    if (c.bytes != nullptr) writeBytes("nox.dat", c.bytes);
    EXPECT_EQ(failureOf([&] { loadPlayerFile(r); }), c.number) << c.what;
  }
  // NUL bytes over the champion's line leave nothing that says which month it is.
  writeBytes("nox.dat", std::string(40, '\0') + "\r\n\"ANN\",\"03-01-1990\",\" 10\"\r\n");
  EXPECT_EQ(failureOf([&] { loadPlayerFile(r); }), 62);
}

// What a save stopped in the middle of its write, a crash or an older door
// left: every whole row is kept, the rest is told, never lost in silence.
TEST_F(LoadTest, ADamagedFileKeepsEveryWholeRowAndSaysWhat) {
  const std::string champion = "\"C\",\"03-01-1990\",\" 5\"\r\n";
  const std::string ann = "\"ANN\",\"03-02-1990\",\" 20\"\r\n";
  const std::string bob = "\"BOB\",\"03-03-1990\",\" 7\"\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;  // the rows read, champion first
    const char* told;
  };
  const Case cases[] = {
      {"room claimed with NUL bytes and never written",
       champion + ann + bob + std::string(300, '\0'),
       {"C", "ANN", "BOB"},
       "3 whole rows kept, 1 line left out"},
      {"the last row cut after its date",
       champion + ann + "\"BOB\",\"03-03-1990\"",
       {"C", "ANN"},
       "2 whole rows kept, 1 line left out"},
      {"the last row cut inside its score",
       champion + ann + "\"BOB\",\"03-03-1990\",\" 1",
       {"C", "ANN"},
       "2 whole rows kept, 1 line left out"},
      {"a new row's start over an old row's end",
       champion + "\"ANN\",\"03-15-1990\",\" 9" + "0\",\" 20\"\r\n" + bob,
       {"C", "BOB"},
       "2 whole rows kept, 1 line left out"},
      {"a block of NUL bytes inside a row",
       champion + "\"ANN\",\"03-0" + std::string(9, '\0') + "\r\n" + bob,
       {"C", "BOB"},
       "2 whole rows kept, 1 line left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes("nox.dat", c.bytes);
    std::vector<std::string> told;
    r.tellSysop = [&](const std::string& line) { told.push_back(line); };
    r.table = PlayerTable{};
    ASSERT_EQ(failureOf([&] { loadPlayerFile(r); }), 0);
    std::vector<std::string> names;
    for (int s = 1; s <= r.table.lastSlot; ++s) names.push_back(r.table.slot(s).name);
    EXPECT_EQ(names, c.names);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0],
              std::string("nox.dat read after a repair: ") + c.told + " (cut off, or NUL bytes)");
    EXPECT_EQ(bytesOf("nox.dat"), c.bytes) << "a reader shares the lock and writes nothing";
  }
}

// The first visit to hold the lock for writing writes the repaired file
// back, so the next ones read it as it stands and nothing is told twice.
TEST_F(LoadTest, TheAdmissionWritesARepairedFileBack) {
  writeBytes("nox.dat",
             playerFileText({{"C", "03-01-1990", " 5"}, {"JOHN SMITH", "03-02-1990", " 20"}}) +
                 std::string(100, '\0'));
  std::vector<std::string> told;
  r.tellSysop = [&](const std::string& line) { told.push_back(line); };
  loadPlayerFile(r);
  admitPlayer(r);
  EXPECT_EQ(bytesOf("nox.dat"),
            playerFileText({{"C", "03-01-1990", " 5"}, {"JOHN SMITH", "03-02-1990", " 20"}}));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].starts_with("nox.dat repaired and written back: 2 whole rows kept"))
      << told[1];
  loadPlayerFile(r);
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(LoadTest, GarbageNeverCrashes) {
  std::mt19937 gen(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(gen() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() % 256);
    writeBytes("nox.dat", bytes);
    r.table = PlayerTable{};
    r.player = CurrentPlayer{};
    const int number = failureOf([&] { loadPlayerFile(r); });
    if (number != 0) {
      EXPECT_EQ(number, 62);
      continue;
    }
    ASSERT_GE(r.table.lastSlot, 1);
    ASSERT_LE(r.table.lastSlot, 51);
    for (int s = 1; s <= r.table.lastSlot; ++s) {
      for (const std::string* f :
           {&r.table.slot(s).name, &r.table.slot(s).lastPlayed, &r.table.slot(s).scoreText}) {
        for (char c : *f) {
          const auto byte = static_cast<unsigned char>(c);
          ASSERT_TRUE(byte >= 32 && byte != 127 && c != '"') << "round " << round;
        }
      }
    }
  }
}

TEST(ScoreValue, BlanksASignAndDigitsOnly) {
  const std::pair<std::string_view, long long> cases[] = {
      {" 1000", 1000}, {"-250", -250}, {" 12.6", 12}, {"-3.9", -3},  {"+7", 7},
      {"   45x", 45},  {"", 0},        {"abc", 0},    {"-", 0},      {"- 4", 0},
      {".5", 0},       {"\t5", 0},     {" 1e3", 1},   {"12 34", 12},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(scoreValue(text), value) << '"' << text << '"';
  const std::string digits(400, '9');
  EXPECT_GT(scoreValue(digits), 1'000'000'000'000LL) << "saturates, never wraps";
  EXPECT_LT(scoreValue("-" + digits), -1'000'000'000'000LL);
}

TEST_F(LoadTest, ADecimalPointEndsTheStoredScore) {
  givenPlayers({{"JOHN SMITH", "03-12-1990", " 12.6"}, {"HUGE", "03-12-1990", "99999999999"}});
  loadPlayerFile(r);
  EXPECT_EQ(r.player.score, 12);
  r.state.userName = "HUGE";
  loadPlayerFile(r);
  EXPECT_EQ(r.player.score, 2147483647) << "a score beyond 32 bits is held at the limit";
}

TEST(RecordLine, QuotesEveryField) {
  EXPECT_EQ(recordLine({"JOHN SMITH", "01-15-1990", " 1250"}),
            "\"JOHN SMITH\",\"01-15-1990\",\" 1250\"");
  EXPECT_EQ(recordLine({}), "\"\",\"\",\"\"");
}

}  // namespace
}  // namespace nox
