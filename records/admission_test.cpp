#include <gtest/gtest.h>

#include "records/records_fixture.h"

namespace nox {
namespace {

using AdmitTest = RecordsTest;

// The screens of a refusal are the game's: here only the answer and the
// file are checked.
TEST_F(AdmitTest, FullTableTurnsAwayANewCaller) {
  givenPlayers(numberedPlayers(50));
  const std::string before = fileBytes();
  r.load();
  EXPECT_EQ(r.admit(), Admission::noRoom);
  EXPECT_TRUE(r.player.name.empty());
  EXPECT_EQ(r.player.slot, 0);
  EXPECT_FALSE(r.file.reservedRow());
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(AdmitTest, FullTableStillAdmitsAListedPlayer) {
  givenPlayers(numberedPlayers(50));
  r.userName = "p50";
  r.load();
  EXPECT_EQ(r.admit(), Admission::admitted);
  EXPECT_EQ(r.player.name, "P50");
  EXPECT_EQ(r.player.slot, 51);
}

TEST_F(AdmitTest, NewPlayerTakesTheNextSlotAsNamed) {
  for (int players : {0, 3, 49}) {
    givenPlayers(numberedPlayers(players));
    r.player = CurrentPlayer{};
    r.userName = "John Smith";
    r.load();
    EXPECT_EQ(r.admit(), Admission::created);
    const int slot = players + 2;
    EXPECT_EQ(r.player.slot, slot);
    EXPECT_EQ(r.table.lastSlot, slot);
    EXPECT_EQ(r.player.name, "John Smith");
    EXPECT_EQ(r.player.score, 1000);
    EXPECT_EQ(r.player.previousDate, "");
    EXPECT_EQ(r.table.slot(slot).name, "John Smith");
    EXPECT_EQ(r.table.slot(slot).lastPlayed, "03-15-1990");
    EXPECT_EQ(r.table.slot(slot).score, 1000);
  }
}

TEST_F(AdmitTest, NewPlayerIsNeitherRefusedNorResetOnTheDayOfCreation) {
  givenPlayers({});
  r.load();
  EXPECT_EQ(r.admit(), Admission::created);
  EXPECT_EQ(r.player.previousDate, "");
  EXPECT_EQ(r.player.score, 1000);
}

// Another node's admission is seen through the file: the row reserved there
// is the room taken and today's entry for the once-a-day rule.
TEST_F(AdmitTest, TheRowIsReservedInTheFileAtOnce) {
  givenPlayers(numberedPlayers(48));
  r.load();
  r.admit();
  const std::string reserved = fileBytes();
  EXPECT_NE(reserved.find("\"JOHN SMITH\",\"03-15-1990\",\" 1000\"\r\n"), std::string::npos);

  struct Node {
    const char* name;
    PlayLimit limit;
    Admission admission;
  };
  const Node others[] = {
      // the same caller on a second node
      {"john smith", PlayLimit::oncePerDay, Admission::oncePerDay},
      // ... where the sysop allows it
      {"john smith", PlayLimit::unlimited, Admission::admitted},
  };
  for (const Node& n : others) {
    VisitRecords node = visit();
    node.userName = n.name;
    node.limit = n.limit;
    node.load();
    EXPECT_EQ(node.admit(), n.admission) << static_cast<int>(n.limit);
    EXPECT_EQ(fileBytes(), reserved) << "no second row";
  }

  // Two callers loaded the table with one free row; the first takes it.
  VisitRecords first = visit(), second = visit();
  first.userName = "FIRST";
  second.userName = "SECOND";
  first.load();
  second.load();
  EXPECT_EQ(first.admit(), Admission::created);
  EXPECT_EQ(second.admit(), Admission::noRoom);
  EXPECT_NE(fileBytes().find("\"FIRST\""), std::string::npos);
  EXPECT_EQ(fileBytes().find("\"SECOND\""), std::string::npos);
}

const std::string kCaller = "\"JOHN SMITH\",\"03-15-1990\",\" 1000\"\r\n";

std::string replaced(std::string text, const std::string& old, const std::string& now) {
  const std::size_t at = text.find(old);
  if (at != std::string::npos) text.replace(at, old.size(), now);
  return text;
}

// What nox.dat holds once the row is given back.
enum class Left {
  asBefore,          // byte for byte the file before the admission
  withoutTheCaller,  // what stood there at the end, less the caller's row
  asItWas,           // what stood there at the end
};

// What another node may have done between this visit's admission and its
// end without a save.
struct Since {
  const char* what;
  std::string before;  // nox.dat before the visit
  std::string (*meanwhile)(const std::string& reserved);
  RowRelease release;
  Left left;
};

TEST_F(AdmitTest, AVisitThatSavesNothingGivesItsRowBack) {
  const std::string players = playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"},
                                              {"P1", "03-02-1990", " 900"},
                                              {"P2", "03-03-1990", " 80"}});
  const auto nothing = [](const std::string& reserved) { return reserved; };
  const Since cases[] = {
      {"nobody wrote", players, nothing, RowRelease::restored, Left::asBefore},
      // Fields without quotes read as well; the file comes back as it was written.
      {"a file written by hand", "CHAMP ONE,03-01-1990, 5250\r\nP1 , 03-02-1990 , 900\r\n", nothing,
       RowRelease::restored, Left::asBefore},
      // Text that is not CR LF lines cannot be written back as it was: the
      // rows are, without the caller's.
      {"bare line feeds",
       "\"CHAMP ONE\",\"03-01-1990\",\" 5250\"\n\"P1\",\"03-02-1990\",\" 900\"\n", nothing,
       RowRelease::removed, Left::withoutTheCaller},
      {"another player saved", players,
       [](const std::string& reserved) {
         return replaced(reserved, "\"P2\",\"03-03-1990\",\" 80\"",
                         "\"P2\",\"03-15-1990\",\" 7000\"");
       },
       RowRelease::removed, Left::withoutTheCaller},
      {"the same caller saved on another node", players,
       [](const std::string& reserved) {
         return replaced(reserved, kCaller, "\"JOHN SMITH\",\"03-15-1990\",\" 1300\"\r\n");
       },
       RowRelease::leftAlone, Left::asItWas},
      {"the sysop removed the caller", players,
       [](const std::string& reserved) { return replaced(reserved, kCaller, ""); },
       RowRelease::leftAlone, Left::asItWas},
  };
  for (const Since& c : cases) {
    writeFile(c.before);
    VisitRecords node = visit();
    node.load();
    node.admit();
    const std::string reserved = fileBytes();
    ASSERT_NE(reserved.find(kCaller), std::string::npos) << c.what;
    const std::string meanwhile = c.meanwhile(reserved);
    writeFile(meanwhile);
    EXPECT_EQ(node.file.releaseReservedRow(), c.release) << c.what;
    const std::string left = c.left == Left::asBefore           ? c.before
                             : c.left == Left::withoutTheCaller ? replaced(meanwhile, kCaller, "")
                                                                : meanwhile;
    EXPECT_EQ(fileBytes(), left) << c.what;
    EXPECT_EQ(node.file.releaseReservedRow(), RowRelease::nothingReserved) << "given back once";
  }
}

// Once saved, the row is the player's: nothing is given back any more, even
// when the visit ends through a path that would give it back.
TEST_F(AdmitTest, TheSaveTakesUpTheReservedRow) {
  givenPlayers({});
  r.load();
  ASSERT_EQ(r.admit(), Admission::created);
  ASSERT_TRUE(r.file.reservedRow());
  r.player.score = 1300;
  r.save();
  EXPECT_FALSE(r.file.reservedRow());
  EXPECT_TRUE(r.file.saved());
  const std::string saved = fileBytes();
  EXPECT_EQ(r.file.releaseReservedRow(), RowRelease::nothingReserved);
  EXPECT_EQ(fileBytes(), saved);
  EXPECT_NE(saved.find("\"JOHN SMITH\",\"03-15-1990\",\" 1300\""), std::string::npos);
}

TEST_F(AdmitTest, OnlyANewCallerHasARowToGiveBackAndItIsRoomAgain) {
  givenPlayers(numberedPlayers(49));
  r.userName = "p7";
  r.load();
  r.admit();
  EXPECT_EQ(r.file.releaseReservedRow(), RowRelease::nothingReserved);

  VisitRecords first = visit(), second = visit();
  first.userName = "FIRST";
  second.userName = "SECOND";
  const std::string before = fileBytes();
  first.load();
  first.admit();
  EXPECT_EQ(first.file.releaseReservedRow(), RowRelease::restored);
  EXPECT_EQ(fileBytes(), before);
  second.load();
  EXPECT_EQ(second.admit(), Admission::created) << "the given back row is free for the next caller";
  EXPECT_EQ(second.player.slot, 51);
}

// A visit on another node that ended after this one loaded the table.
TEST_F(AdmitTest, ASaveOnAnotherNodeSinceTheLoadCountsForOnceADay) {
  givenPlayers({{"JOHN SMITH", "03-14-1990", " 800"}});
  r.load();
  givenPlayers({{"JOHN SMITH", "03-15-1990", " 950"}});
  EXPECT_EQ(r.admit(), Admission::oncePerDay);
}

TEST_F(AdmitTest, OnceADayUnlessTheLimitIsExactlyU) {
  struct Case {
    const char* limit;
    bool unlimited;
  };
  const Case cases[] = {{"U", true}, {"u", true},   {"O", false}, {"o", false},
                        {"", false}, {"U ", false}, {"X", false}};
  for (const Case& c : cases) {
    givenPlayers({{"JOHN SMITH", "03-15-1990", " 800"}});
    r.player = CurrentPlayer{};
    r.limit = playLimitOf(c.limit);
    r.load();
    EXPECT_EQ(r.admit(), c.unlimited ? Admission::admitted : Admission::oncePerDay) << c.limit;
    EXPECT_EQ(r.player.score, 800) << c.limit;
  }
}

TEST_F(AdmitTest, OnceADayComparesWholeDates) {
  givenPlayers({{"JOHN SMITH", "03-14-1990", " 800"}});
  r.load();
  EXPECT_EQ(r.admit(), Admission::admitted);
  EXPECT_EQ(r.player.score, 800);
}

TEST_F(AdmitTest, BeatenLastTimeStartsAgain) {
  for (const char* score : {" 0", "-250"}) {
    givenPlayers({{"X", "03-02-1990", " 50"}, {"JOHN SMITH", "03-14-1990", score}});
    r.player = CurrentPlayer{};
    r.load();
    EXPECT_EQ(r.admit(), Admission::beatenLastTime) << score;
    EXPECT_EQ(r.player.score, 1000) << score;
    EXPECT_EQ(r.table.slot(3).score, 1000) << score;
    EXPECT_EQ(r.table.slot(2).score, 50);
  }
}

TEST_F(AdmitTest, BeatenPlayerWhoPlayedTodayIsRefusedFirst) {
  givenPlayers({{"JOHN SMITH", "03-15-1990", "-10"}});
  r.load();
  EXPECT_EQ(r.admit(), Admission::oncePerDay);
  EXPECT_EQ(r.table.slot(2).score, -10);
}

// The drop file already hands over a safe name; a raw one must still land
// safe (its blanks are the layout's to trim), and the same caller must find
// that row on the next visit.
TEST_F(AdmitTest, AnUnsafeNameIsStoredSafeAndFoundAgain) {
  givenPlayers({});
  r.userName = " Bob \"The\x1b[2J Bat\" ";
  r.load();
  r.admit();
  EXPECT_EQ(r.table.slot(2).name, " Bob 'The[2J Bat' ");
  r.save();

  VisitRecords next = visit();
  next.userName = r.userName;
  next.load();
  EXPECT_EQ(next.player.slot, 2);
  EXPECT_EQ(next.player.name, " Bob 'The[2J Bat' ");
}

TEST_F(AdmitTest, CallerWithoutANamePlaysWithoutARow) {
  givenPlayers({{"", "03-01-1990", " 9"}});
  r.userName = "\x01\x02 ";
  r.load();
  EXPECT_EQ(r.player.slot, 0) << "an empty row is nobody's";
  EXPECT_EQ(r.admit(), Admission::created);
  EXPECT_EQ(r.player.score, 1000);
  EXPECT_EQ(r.table.lastSlot, 2);
  r.save();
  EXPECT_EQ(fileBytes(),
            playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"}, {"", "03-01-1990", " 9"}}));
}

}  // namespace
}  // namespace nox
