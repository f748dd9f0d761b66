#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "records/player_file_text.h"
#include "records/records_fixture.h"

namespace nox {
namespace {

using LoadTest = RecordsTest;

TEST_F(LoadTest, ChampionAloneGivesAnEmptyTable) {
  givenFile({{"CHAMP ONE", "03-01-1990", " 5250"}});
  r.load();
  EXPECT_EQ(r.table.lastSlot, 1);
  EXPECT_FALSE(r.table.tableFull);
  EXPECT_EQ(r.table.slot(1).name, "CHAMP ONE");
  EXPECT_EQ(r.table.slot(1).score, 5250);
  EXPECT_TRUE(r.player.name.empty());
  EXPECT_EQ(r.player.slot, 0);
}

TEST_F(LoadTest, FindsTheCallerIgnoringCaseAndKeepsTheStoredForm) {
  givenPlayers({{"MARY", "03-10-1990", " 700"}, {"John Smith", "03-12-1990", " 1250.5"}});
  r.userName = "john smith";
  r.load();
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
  r.load();
  EXPECT_EQ(r.player.slot, 4);
  EXPECT_EQ(r.player.score, -40);
  EXPECT_EQ(r.player.previousDate, "03-03-1990");
  EXPECT_EQ(r.table.slot(2).lastPlayed, "03-15-1990");
  EXPECT_EQ(r.table.slot(4).lastPlayed, "03-15-1990");
}

TEST_F(LoadTest, ChampionRowIsNeverTheCaller) {
  givenFile({{"JOHN SMITH", "03-01-1990", " 5250"}});
  r.load();
  EXPECT_TRUE(r.player.name.empty());
  EXPECT_EQ(r.table.slot(1).lastPlayed, "03-01-1990");
}

TEST_F(LoadTest, UnquotedFieldsAreReadByPosition) {
  // Hand-written: no quotes, blanks after commas, two records on one line and
  // one record spread over three lines, blank lines and a DOS end mark.
  writeFile(
      "CHAMP,03-01-1990, 5250\r\n\r\nANN,03-02-1990,-20,BOB, 03-03-1990 ,7\n"
      "CARL\n03-04-1990\n 9\r\n\r\n\x1a junk after the end mark");
  r.load();
  ASSERT_EQ(r.table.lastSlot, 4);
  EXPECT_EQ(r.table.slot(1).name, "CHAMP");
  EXPECT_EQ(r.table.slot(2).score, -20);
  EXPECT_EQ(r.table.slot(3).name, "BOB");
  EXPECT_EQ(r.table.slot(3).lastPlayed, "03-03-1990");
  EXPECT_EQ(r.table.slot(3).score, 7);
  EXPECT_EQ(r.table.slot(4).name, "CARL");
  EXPECT_EQ(r.table.slot(4).score, 9);
}

TEST_F(LoadTest, EmptyFieldsStayEmpty) {
  writeFile("\"\",\"\",\"\"\r\n\"ANN\",,\r\n");
  r.load();
  ASSERT_EQ(r.table.lastSlot, 2);
  EXPECT_EQ(r.table.slot(1).name, "");
  EXPECT_EQ(r.table.slot(2).name, "ANN");
  EXPECT_EQ(r.table.slot(2).lastPlayed, "");
  EXPECT_EQ(r.table.slot(2).score, std::nullopt);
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
    r.userName = "P55";
    r.load();
    EXPECT_EQ(r.table.lastSlot, c.lastSlot) << c.players;
    EXPECT_EQ(r.table.tableFull, c.full) << c.players;
    EXPECT_EQ(r.table.slot(51).name, c.players >= 50 ? "P50" : "") << c.players;
    EXPECT_TRUE(r.player.name.empty());
  }
}

TEST_F(LoadTest, NamesAndFieldsAreMadeSafe) {
  writeFile(
      "\"CHAMP\x1b[2J\",\"03-01-1990\",\" 5\"\r\n"
      "JO\"HN\x07 SMITH,03-0\x1b"
      "2-1990,\x1b[31m 77\r\n");
  r.userName = "jo'hn smith";
  r.load();
  EXPECT_EQ(r.table.slot(1).name, "CHAMP[2J");
  EXPECT_EQ(r.table.slot(2).name, "JO'HN SMITH");
  EXPECT_EQ(r.table.slot(2).score, 0);  // the value of "[31m 77" is 0
  EXPECT_EQ(r.player.previousDate, "03-02-1990");
  EXPECT_EQ(r.player.slot, 2);
}

// Each failure names the file, and for a row that does not read, its line
// and what is wrong with it.
TEST_F(LoadTest, BadFilesFailWithTheirNumbersAndSayWhere) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // none: no file at all
    int number;
    const char* operation;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", std::nullopt, 53, "open for reading", "No such file or directory"},
      {"empty", "", 62, "read the champion's row of", "the file holds no row"},
      {"blank lines only", "\r\n  \r\n", 62, "read the champion's row of", "the file holds no row"},
      {"end mark only", "\x1a", 62, "read the champion's row of", "the file holds no row"},
      {"the champion's line cut after a comma", "\"C\",\"03-01-1990\",", 62,
       "read the champion's row, line 1, of", "cut off before its line end"},
      {"the champion's line cut inside a quote", "\"C\",\"03-01-1990\",\" 5", 62,
       "read the champion's row, line 1, of", "a quote not closed"},
      {"a quote left open on the champion's line, rows after it",
       "\r\n\"C\",\"03-01-1990,\" 5\"\r\n\"ANN\",\"03-01-1990\",\" 10\"\r\n", 62,
       "read the champion's row, line 2, of", "a quote not closed"},
      // NUL bytes over the champion's line leave nothing that says which month it is.
      {"NUL bytes over the champion's line",
       std::string(40, '\0') + "\r\n\"ANN\",\"03-01-1990\",\" 10\"\r\n", 62,
       "read the champion's row, line 1, of", "a NUL byte in it"},
  };
  for (const Case& c : cases) {
    std::remove(path(kPlayerFileName).c_str());
    if (c.bytes) writeFile(*c.bytes);
    const DoorFailure failure = testing::failureFrom([&] { r.load(); });
    EXPECT_EQ(failure.errorNumber, c.number) << c.what;
    EXPECT_EQ(failure.path, r.file.path()) << c.what;
    EXPECT_EQ(failure.operation, c.operation) << c.what;
    EXPECT_EQ(failure.systemText, c.reason) << c.what;
  }
}

// A score with no number in it counts as 0; the read says which row holds
// one, so the sysop can mend it.
TEST(PlayerFileTextTest, ScoresThatAreNoNumberAreNamedByTheirRow) {
  struct Case {
    const char* score;
    bool named;
  };
  const Case cases[] = {{" 5", false}, {"+5", false},  {"-12", false}, {"12.6", false},
                        {"", false},   {"   ", false}, {"abc", true},  {"-", true},
                        {"x5", true},  {"+-5", true}};
  for (const Case& c : cases) {
    const PlayerFileRead read =
        readPlayerText("\"C\",\"03-01-1990\",\" 5\"\r\n\"BOB\",\"03-02-1990\",\"" +
                       std::string(c.score) + "\"\r\n");
    const std::vector<std::string> named =
        c.named ? std::vector<std::string>{"row 2 (BOB): the score \"" + std::string(c.score) +
                                           "\" is no number"}
                : std::vector<std::string>{};
    EXPECT_EQ(read.scoresNotNumbers, named) << c.score;
  }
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
       "3 whole rows kept, 1 line left out: line 4 (a NUL byte in it)"},
      {"the last row cut after its date",
       champion + ann + "\"BOB\",\"03-03-1990\"",
       {"C", "ANN"},
       "2 whole rows kept, 1 line left out: line 3 (2 fields, and a row has 3)"},
      {"the last row cut inside its score",
       champion + ann + "\"BOB\",\"03-03-1990\",\" 1",
       {"C", "ANN"},
       "2 whole rows kept, 1 line left out: line 3 (a quote not closed)"},
      {"a new row's start over an old row's end",
       champion + "\"ANN\",\"03-15-1990\",\" 9" + "0\",\" 20\"\r\n" + bob,
       {"C", "BOB"},
       "2 whole rows kept, 1 line left out: line 2 (more than the 3 fields of a row)"},
      {"a block of NUL bytes inside a row",
       champion + "\"ANN\",\"03-0" + std::string(9, '\0') + "\r\n" + bob,
       {"C", "BOB"},
       "2 whole rows kept, 1 line left out: line 2 (a NUL byte in it)"},
      {"many lines left out, three named",
       champion + "x\r\n\"y\r\n" + ann + "z,1\r\n\"w\",\"\",\"\",\"\"\r\n",
       {"C", "ANN"},
       "2 whole rows kept, 4 lines left out: line 2 (1 field, and a row has 3), line 3 (a quote "
       "not closed), line 5 (2 fields, and a row has 3), and more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(c.bytes);
    std::vector<std::string> told;
    tellSysop = [&](const std::string& line) { told.push_back(line); };
    r.table = PlayerTable{};
    ASSERT_EQ(failureOf([&] { r.load(); }), 0);
    std::vector<std::string> names;
    for (int s = 1; s <= r.table.lastSlot; ++s) names.push_back(r.table.slot(s).name);
    EXPECT_EQ(names, c.names);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], r.file.path() + " read after a repair: " + c.told);
    EXPECT_EQ(fileBytes(), c.bytes) << "a reader shares the lock and writes nothing";
  }
}

// The first visit to hold the lock for writing writes the repaired file
// back, so the next ones read it as it stands and nothing is told twice.
TEST_F(LoadTest, TheAdmissionWritesARepairedFileBack) {
  writeFile(playerFileText({{"C", "03-01-1990", " 5"}, {"JOHN SMITH", "03-02-1990", " 20"}}) +
            std::string(100, '\0'));
  std::vector<std::string> told;
  tellSysop = [&](const std::string& line) { told.push_back(line); };
  r.load();
  r.admit();
  EXPECT_EQ(fileBytes(),
            playerFileText({{"C", "03-01-1990", " 5"}, {"JOHN SMITH", "03-02-1990", " 20"}}));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].starts_with(r.file.path() + " repaired and written back: 2 whole rows kept"))
      << told[1];
  r.load();
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(LoadTest, GarbageNeverCrashes) {
  std::mt19937 gen(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(gen() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() % 256);
    writeFile(bytes);
    r.table = PlayerTable{};
    r.player = CurrentPlayer{};
    const int number = failureOf([&] { r.load(); });
    if (number != 0) {
      EXPECT_EQ(number, 62);
      continue;
    }
    ASSERT_GE(r.table.lastSlot, 1);
    ASSERT_LE(r.table.lastSlot, 51);
    for (int s = 1; s <= r.table.lastSlot; ++s) {
      std::string score = scoreText(r.table.slot(s).score);
      for (const std::string* f : {&r.table.slot(s).name, &r.table.slot(s).lastPlayed, &score}) {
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

// The table holds numbers; a text is read once, where the file is read, and
// written as the Number text. Texts the door writes come back byte for byte;
// a hand-edited one is written in that form by the next save.
TEST(ScoreText, TheFileEdgeOfAScore) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> score;
    std::string_view written;
  };
  const Case cases[] = {
      {" 1000", 1000, " 1000"},
      {"-250", -250, "-250"},
      {" 0", 0, " 0"},
      {" 2147483647", 2147483647, " 2147483647"},
      {"-2147483648", -2147483647 - 1, "-2147483648"},
      {"", std::nullopt, ""},
      {"   ", std::nullopt, ""},
      {" 12.6", 12, " 12"},
      {"+5", 5, " 5"},
      {"  7", 7, " 7"},
      {"7", 7, " 7"},
      {"abc", 0, " 0"},
      {"99999999999", 2147483647, " 2147483647"},
      {"-99999999999", -2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scoreOfText(c.text), c.score) << '"' << c.text << '"';
    EXPECT_EQ(scoreText(scoreOfText(c.text)), c.written) << '"' << c.text << '"';
  }
}

TEST_F(LoadTest, ADecimalPointEndsTheStoredScore) {
  givenPlayers({{"JOHN SMITH", "03-12-1990", " 12.6"}, {"HUGE", "03-12-1990", "99999999999"}});
  r.load();
  EXPECT_EQ(r.player.score, 12);
  r.userName = "HUGE";
  r.load();
  EXPECT_EQ(r.player.score, 2147483647) << "a score beyond 32 bits is held at the limit";
}

TEST(RecordLine, QuotesEveryField) {
  EXPECT_EQ(recordLine({"JOHN SMITH", "01-15-1990", 1250}),
            "\"JOHN SMITH\",\"01-15-1990\",\" 1250\"");
  EXPECT_EQ(recordLine({}), "\"\",\"\",\"\"");
}

}  // namespace
}  // namespace nox
