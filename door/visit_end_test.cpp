// Visits ended by a guard (F10, a carrier loss) and then closed: what the
// caller was sent and what was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/run.h"
#include "session/input.h"
#include "session/output.h"
#include "tests/support/door_fixture.h"

namespace nox {
namespace {

using testing::DoorFixture;
using testing::occurrences;
using testing::TempDir;

constexpr std::uint8_t kLightRed = 0x0C;

const std::string kRed = "\x1b[1;31;40m";
const std::string kYellow = "\x1b[1;33;40m";
const std::string kWhite = "\x1b[1;37;40m";

const std::string kPlayerFile = "\"\",\"\",\"\"\r\n\"JOHN SMITH\",\"03-01-1990\",\" 1000\"\r\n";

// The cave's caller with a score of 2500 earned on this visit.
void prepareCaller(DoorFixture& f) {
  testing::caveCaller(f.door.state, f.door.session, f.serial);
  f.door.player = CurrentPlayer{"JOHN SMITH", "03-01-1990", 2500, 2};
}

class VisitEndTest : public ::testing::Test, protected DoorFixture {
 protected:
  void SetUp() override {
    dir.write("nox.dat", kPlayerFile);
    prepareCaller(*this);
  }

  void startVisit() { testing::startVisit(door.session, serial); }

  TempDir dir;
};

TEST_F(VisitEndTest, F10DuringAPromptRecallsTheCallerAndSavesNothing) {
  startVisit();
  send(door.session, Colour::white, "Your choice: ");
  serial.sent.clear();
  console.pressF10();
  EXPECT_THROW(readKey(door.session), VisitEnded);
  EXPECT_EQ(door.session.exitReason, exitSysopRecall);
  EXPECT_EQ(serial.sent, "\r\n\r\n" + kRed + "Sysop has requested that you return to " + kYellow +
                             "THE CAVE\r\n\r\n\r\n" + kWhite + "Closing the " + kWhite +
                             "Door and Returning to " + kWhite + "THE CAVE\r\n" + kWhite +
                             "Please Wait...\r\n" + kWhite + "\r\n");

  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_EQ(dir.read("nox.dat"), kPlayerFile);
  EXPECT_FALSE(dir.exists("color.ans"));
  EXPECT_FALSE(dir.exists("mono.asc"));
  EXPECT_EQ(occurrences(serial.sent, "Closing the "), 2u);  // the recall's, then the door's
  EXPECT_EQ(serial.closeCount, 1);
}

TEST_F(VisitEndTest, F10AtTheScoreBoardQuestionClosesWithoutAskingAgain) {
  startVisit();
  door.session.exitReason = exitEndOfDay;
  console.pressF10();
  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_EQ(door.session.exitReason, exitSysopRecall);
  const std::string question = "Do you wish to see the score's (Y) / N : ";
  ASSERT_EQ(occurrences(serial.sent, question), 1u);
  const std::string afterQuestion =
      serial.sent.substr(serial.sent.find(question) + question.size());
  EXPECT_EQ(afterQuestion.rfind("\r\n\r\n" + kRed + "Sysop has requested that you return to ", 0),
            0u);
  EXPECT_EQ(occurrences(afterQuestion, "Closing the "), 2u);
  // The end of the day had saved before the question.
  EXPECT_NE(dir.read("nox.dat").find("\"JOHN SMITH\",\"03-15-1990\",\" 2500\""), std::string::npos);
}

TEST_F(VisitEndTest, F10WithTheCarrierAlreadyGoneEndsAsACarrierLossThatSaves) {
  startVisit();
  serial.dropCarrier();
  console.pressF10();
  EXPECT_THROW(readKey(door.session), VisitEnded);
  EXPECT_EQ(door.session.exitReason, exitCarrierLost);
  EXPECT_EQ(closeVisit(door), statusVisitEnded);
  EXPECT_EQ(door.session.exitReason, exitCarrierLost);
  EXPECT_EQ(serial.sent, "");
  EXPECT_NE(dir.read("nox.dat").find("\" 2500\""), std::string::npos);
  EXPECT_TRUE(dir.exists("color.ans"));
  EXPECT_EQ(serial.closeCount, 1);
}

TEST_F(VisitEndTest, CarrierLossClearsTheScreenSendsNothingMoreAndSaves) {
  struct Case {
    const char* what;
    void (*drop)(DoorFixture&);
  };
  const Case cases[] = {
      {"while waiting",
       [](DoorFixture& f) {
         f.serial.dropCarrier();
         readKey(f.door.session);
       }},
      {"while sending",
       [](DoorFixture& f) {
         f.serial.dropCarrierAfterSent(f.serial.sent.size() + 10);
         for (int line = 0; line < 5; ++line) {
           sendLineIn(f.door.session, Colour::green, "The Joker laughs from the rooftop.");
         }
       }},
  };
  for (const Case& c : cases) {
    dir.write("nox.dat", kPlayerFile);
    std::filesystem::remove(dir.path() / "color.ans");
    DoorFixture f;
    prepareCaller(f);
    testing::startVisit(f.door.session, f.serial);

    EXPECT_THROW(c.drop(f), VisitEnded) << c.what;
    const std::string sentAtTheDrop = f.serial.sent;
    EXPECT_EQ(f.door.session.exitReason, exitCarrierLost) << c.what;
    EXPECT_FALSE(lineInUse(f.door.session));
    EXPECT_EQ(f.serial.closeCount, 1);
    EXPECT_EQ(f.console.row(2), "Carrier Dropped !!!") << c.what;
    EXPECT_EQ(f.console.screen().attributeAt(2, 1), kLightRed);
    for (int row = 1; row <= kScreenRows; ++row) {
      if (row != 2) {
        EXPECT_EQ(f.console.row(row), "") << c.what << " row " << row;
      }
    }

    EXPECT_EQ(closeVisit(f.door), statusVisitEnded);
    EXPECT_EQ(f.serial.sent, sentAtTheDrop) << c.what;
    EXPECT_EQ(f.serial.closeCount, 1);
    EXPECT_EQ(f.console.row(2), "Carrier Dropped !!!");
    EXPECT_NE(f.console.text().find("Closing the Door and Returning to THE CAVE"),
              std::string::npos);
    EXPECT_NE(dir.read("nox.dat").find("\"JOHN SMITH\",\"03-15-1990\",\" 2500\""),
              std::string::npos)
        << c.what;
    EXPECT_TRUE(dir.exists("color.ans")) << c.what;
  }
}

// A new caller whose visit fails saves nothing: the row the admission
// reserved is gone again, and under once a day the caller may come back.
TEST(VisitWithoutASave, AFailureAtTheInstructionsLeavesNoRowAndNoRefusal) {
  TempDir dir;
  testing::writeCaveDoor(dir, "45");
  const std::string players =
      "\"CHAMP\",\"03-01-1990\",\" 4000\"\r\n\"P1\",\"03-02-1990\",\" 900\"\r\n";
  dir.write("nox.dat", players);
  {
    DoorFixture failing;
    failing.serial.arriveKeys("\r\r\r\r3");  // titles and statistics, then the instructions
    EXPECT_EQ(runDoor(failing.door, "nox.cfg"), statusFailure);
    EXPECT_NE(failing.serial.sent.find("File not found"), std::string::npos);
  }
  EXPECT_EQ(dir.read("nox.dat"), players);
  EXPECT_NE(
      dir.read("nox.log").find("the row reserved for \"JOHN SMITH\" taken out again; the file "
                               "is as it was before the visit"),
      std::string::npos)
      << dir.read("nox.log");

  DoorFixture later;
  later.serial.arriveKeys("\r\r\r\r4");  // the same day: admitted, then quits
  EXPECT_EQ(runDoor(later.door, "nox.cfg"), statusVisitEnded);
  EXPECT_EQ(later.door.session.exitReason, exitQuit);
  EXPECT_EQ(later.serial.sent.find("once a day..."), std::string::npos);
  EXPECT_NE(dir.read("nox.dat").find("\"JOHN SMITH\",\"03-15-1990\",\" 1000\"\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace nox
