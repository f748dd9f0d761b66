#include <gtest/gtest.h>

#include <optional>

#include "records/records_fixture.h"

namespace nox {
namespace {

using AdmitTest = RecordsTest;

// How admitting node's caller ended the visit; nothing when admitted.
std::optional<ExitReason> refusalOf(Records& node) {
  try {
    admitPlayer(node);
  } catch (const VisitEnded&) {
    return static_cast<ExitReason>(node.state.exitReason);
  }
  return std::nullopt;
}

TEST_F(AdmitTest, FullTableTurnsAwayANewCaller) {
  givenPlayers(numberedPlayers(50));
  const std::string before = bytesOf("nox.dat");
  openLine();
  loadPlayerFile(r);
  EXPECT_THROW(admitPlayer(r), VisitEnded);
  EXPECT_EQ(r.state.exitReason, exitNoRoom);
  EXPECT_EQ(console.row(2),
            "                    Sorry, there is no room available inthis game at the time.");
  EXPECT_EQ(console.row(4), "                    Try again later...");
  const std::string cyan = "\x1b[1;36;40m";
  EXPECT_EQ(serial.sent, "\r\n" + cyan +
                             "                    Sorry, there is no room available in" + cyan +
                             "this game at the time.\r\n\r\n\x1b[1;33;40m" +
                             "                    Try again later...\r\n");
  EXPECT_EQ(bytesOf("nox.dat"), before);
}

TEST_F(AdmitTest, FullTableStillAdmitsAListedPlayer) {
  givenPlayers(numberedPlayers(50));
  r.state.userName = "p50";
  loadPlayerFile(r);
  admitPlayer(r);
  EXPECT_EQ(r.player.name, "P50");
  EXPECT_EQ(r.player.slot, 51);
}

TEST_F(AdmitTest, NewPlayerTakesTheNextSlotAsNamed) {
  for (int players : {0, 3, 49}) {
    givenPlayers(numberedPlayers(players));
    r.player = CurrentPlayer{};
    r.state.userName = "John Smith";
    loadPlayerFile(r);
    admitPlayer(r);
    const int slot = players + 2;
    EXPECT_EQ(r.player.slot, slot);
    EXPECT_EQ(r.table.lastSlot, slot);
    EXPECT_EQ(r.player.name, "John Smith");
    EXPECT_EQ(r.player.score, 1000);
    EXPECT_EQ(r.player.previousDate, "");
    EXPECT_EQ(r.table.slot(slot).name, "John Smith");
    EXPECT_EQ(r.table.slot(slot).lastPlayed, "03-15-1990");
    EXPECT_EQ(r.table.slot(slot).scoreText, " 1000");
  }
}

TEST_F(AdmitTest, NewPlayerIsNeitherRefusedNorResetOnTheDayOfCreation) {
  givenPlayers({});
  openLine();
  loadPlayerFile(r);
  admitPlayer(r);
  EXPECT_EQ(serial.sent, "\r\n");  // one empty line, nothing else
  EXPECT_EQ(r.player.previousDate, "");
  EXPECT_EQ(r.player.score, 1000);
}

// Another node's admission is seen through the file: the row reserved there
// is the room taken and today's entry for the once-a-day rule.
TEST_F(AdmitTest, TheRowIsReservedInTheFileAtOnce) {
  givenPlayers(numberedPlayers(48));
  loadPlayerFile(r);
  admitPlayer(r);
  const std::string reserved = bytesOf("nox.dat");
  EXPECT_NE(reserved.find("\"JOHN SMITH\",\"03-15-1990\",\" 1000\"\r\n"), std::string::npos);

  struct Node {
    const char* name;
    const char* limit;
    std::optional<ExitReason> refused;
  };
  const Node others[] = {
      {"john smith", "O", exitOncePerDay},  // the same caller on a second node
      {"john smith", "U", std::nullopt},    // ... where the sysop allows it
  };
  for (const Node& n : others) {
    Records node(console, serial, clock);
    node.state.userName = n.name;
    node.state.playLimit = n.limit;
    loadPlayerFile(node);
    EXPECT_EQ(refusalOf(node), n.refused) << n.limit;
    EXPECT_EQ(bytesOf("nox.dat"), reserved) << "no second row";
  }

  // Two callers loaded the table with one free row; the first takes it.
  Records first(console, serial, clock), second(console, serial, clock);
  first.state.userName = "FIRST";
  second.state.userName = "SECOND";
  loadPlayerFile(first);
  loadPlayerFile(second);
  admitPlayer(first);
  EXPECT_EQ(refusalOf(second), exitNoRoom);
  EXPECT_NE(console.text().find("Sorry, there is no room available in"), std::string::npos);
  EXPECT_NE(bytesOf("nox.dat").find("\"FIRST\""), std::string::npos);
  EXPECT_EQ(bytesOf("nox.dat").find("\"SECOND\""), std::string::npos);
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
    writeBytes("nox.dat", c.before);
    Records node(console, serial, clock);
    node.state.userName = "JOHN SMITH";
    loadPlayerFile(node);
    admitPlayer(node);
    const std::string reserved = bytesOf("nox.dat");
    ASSERT_NE(reserved.find(kCaller), std::string::npos) << c.what;
    const std::string meanwhile = c.meanwhile(reserved);
    writeBytes("nox.dat", meanwhile);
    EXPECT_EQ(releaseReservedRow(node), c.release) << c.what;
    const std::string left = c.left == Left::asBefore           ? c.before
                             : c.left == Left::withoutTheCaller ? replaced(meanwhile, kCaller, "")
                                                                : meanwhile;
    EXPECT_EQ(bytesOf("nox.dat"), left) << c.what;
    EXPECT_EQ(releaseReservedRow(node), RowRelease::nothingReserved) << "given back once";
  }
}

TEST_F(AdmitTest, OnlyANewCallerHasARowToGiveBackAndItIsRoomAgain) {
  givenPlayers(numberedPlayers(49));
  r.state.userName = "p7";
  loadPlayerFile(r);
  admitPlayer(r);
  EXPECT_EQ(releaseReservedRow(r), RowRelease::nothingReserved);

  Records first(console, serial, clock), second(console, serial, clock);
  first.state.userName = "FIRST";
  second.state.userName = "SECOND";
  const std::string before = bytesOf("nox.dat");
  loadPlayerFile(first);
  admitPlayer(first);
  EXPECT_EQ(releaseReservedRow(first), RowRelease::restored);
  EXPECT_EQ(bytesOf("nox.dat"), before);
  loadPlayerFile(second);
  EXPECT_EQ(refusalOf(second), std::nullopt) << "the given back row is free for the next caller";
  EXPECT_EQ(second.player.slot, 51);
}

// A visit on another node that ended after this one loaded the table.
TEST_F(AdmitTest, ASaveOnAnotherNodeSinceTheLoadCountsForOnceADay) {
  givenPlayers({{"JOHN SMITH", "03-14-1990", " 800"}});
  loadPlayerFile(r);
  givenPlayers({{"JOHN SMITH", "03-15-1990", " 950"}});
  EXPECT_EQ(refusalOf(r), exitOncePerDay);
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
    r.state.playLimit = c.limit;
    r.state.exitReason = exitFailure;
    loadPlayerFile(r);
    if (c.unlimited) {
      EXPECT_NO_THROW(admitPlayer(r)) << c.limit;
    } else {
      EXPECT_THROW(admitPlayer(r), VisitEnded) << c.limit;
      EXPECT_EQ(r.state.exitReason, exitOncePerDay) << c.limit;
    }
  }
  EXPECT_NE(console.text().find("                        You can only play this NOX door\n"
                                "                        once a day..."),
            std::string::npos);
}

TEST_F(AdmitTest, OnceADayComparesWholeDates) {
  givenPlayers({{"JOHN SMITH", "03-14-1990", " 800"}});
  loadPlayerFile(r);
  EXPECT_NO_THROW(admitPlayer(r));
  EXPECT_EQ(r.player.score, 800);
}

TEST_F(AdmitTest, BeatenLastTimeStartsAgainAfterTheScreen) {
  for (const char* score : {" 0", "-250"}) {
    givenPlayers({{"X", "03-02-1990", " 50"}, {"JOHN SMITH", "03-14-1990", score}});
    r.player = CurrentPlayer{};
    loadPlayerFile(r);
    console.pressKeys("\r");
    admitPlayer(r);
    EXPECT_EQ(r.player.score, 1000) << score;
    EXPECT_EQ(r.table.slot(3).scoreText, " 1000") << score;
    EXPECT_EQ(r.table.slot(2).scoreText, " 50");
    EXPECT_TRUE(console.scriptDone()) << "the prompt waited for its key";
    EXPECT_EQ(console.row(2), "                    Last time on you  got whipped by the Joker!");
    EXPECT_EQ(console.row(4), "                    Better luck this time!.");
    EXPECT_NE(console.row(8).find("Press [ENTER] to continue..."), std::string::npos);
  }
}

TEST_F(AdmitTest, BeatenPlayerWhoPlayedTodayIsRefusedFirst) {
  givenPlayers({{"JOHN SMITH", "03-15-1990", "-10"}});
  loadPlayerFile(r);
  EXPECT_THROW(admitPlayer(r), VisitEnded);
  EXPECT_EQ(r.state.exitReason, exitOncePerDay);
  EXPECT_EQ(r.table.slot(2).scoreText, "-10");
}

// The drop file already hands over a safe name; a raw one must still land
// safe (its blanks are the layout's to trim), and the same caller must find
// that row on the next visit.
TEST_F(AdmitTest, AnUnsafeNameIsStoredSafeAndFoundAgain) {
  givenPlayers({});
  r.state.userName = " Bob \"The\x1b[2J Bat\" ";
  loadPlayerFile(r);
  admitPlayer(r);
  EXPECT_EQ(r.table.slot(2).name, " Bob 'The[2J Bat' ");
  saveRecords(r);

  Records next(console, serial, clock);
  next.state.userName = r.state.userName;
  loadPlayerFile(next);
  EXPECT_EQ(next.player.slot, 2);
  EXPECT_EQ(next.player.name, " Bob 'The[2J Bat' ");
}

TEST_F(AdmitTest, CallerWithoutANamePlaysWithoutARow) {
  givenPlayers({{"", "03-01-1990", " 9"}});
  r.state.userName = "\x01\x02 ";
  loadPlayerFile(r);
  EXPECT_EQ(r.player.slot, 0) << "an empty row is nobody's";
  admitPlayer(r);
  EXPECT_EQ(r.player.score, 1000);
  EXPECT_EQ(r.table.lastSlot, 2);
  saveRecords(r);
  EXPECT_EQ(bytesOf("nox.dat"),
            playerFileText({{"CHAMP ONE", "03-01-1990", " 5250"}, {"", "03-01-1990", " 9"}}));
}

}  // namespace
}  // namespace nox
