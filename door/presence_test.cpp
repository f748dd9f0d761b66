// The records of the visits running now, and a second visit of a caller
// who is playing on another node.
#include "door/presence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "door/run.h"
#include "tests/support/door_fixture.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::DoorFixture;
using testing::FakeClock;
using testing::TempDir;

TEST(VisitRecord, ReadsBackWhatItWroteAndRefusesWhatIsNoRecord) {
  const VisitRecord record{"12", "Grace Hopper", 58, 4'000'000, "03-15-1990 21:05:07", 4711, 3};
  const std::optional<VisitRecord> back = parseRecord(recordText(record));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->node, "12");
  EXPECT_EQ(back->name, "Grace Hopper");
  EXPECT_EQ(back->minutesLeft, 58);
  EXPECT_EQ(back->nextTickMs, 4'000'000);
  EXPECT_EQ(back->since, "03-15-1990 21:05:07");
  EXPECT_EQ(back->pid, 4711);
  EXPECT_EQ(back->watchers, 3);

  struct Case {
    const char* text;
    bool record;
  };
  const Case cases[] = {
      {"node \nname \nminutes 0\nnext-tick 0\nsince \npid 9\n", true},
      {"pid 9\nwatch /run/nox/9.sock\n", true},  // a key of a later door
      {"", false},
      {"node 1\nname A\nminutes 5\n", false},  // cut off before its pid
      {"pid 0\n", false},
      {"pid -3\n", false},
      {"pid 9x\n", false},
      {"minutes five\npid 9\n", false},
      {"pid 9\nwatchers many\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parseRecord(c.text).has_value(), c.record) << c.text;
}

TEST(VisitRecord, MinutesLeftCountAsTheVisitsTimerCounts) {
  const VisitRecord record{"1", "A", 10, 60'000, "", 1};
  struct Case {
    std::int64_t nowMs;
    int left;
  };
  const Case cases[] = {{0, 10},      {59'999, 10}, {60'000, 9},
                        {119'999, 9}, {180'000, 7}, {60'000 + 20 * 60'000, 0}};
  for (const Case& c : cases) EXPECT_EQ(minutesLeftAt(record, c.nowMs), c.left) << c.nowMs;
}

TEST(VisitRecord, TheNodeIsTheDropFilesOrLocal) {
  DoorState s;
  takeCommandLine(s, "NOX.CFG");
  EXPECT_EQ(visitNode(s), "");
  EXPECT_EQ(nodeWords(visitNode(s)), "another node");
  s.nodeText = "3";
  EXPECT_EQ(nodeWords(visitNode(s)), "node 3");
  takeCommandLine(s, "LOCAL");
  EXPECT_EQ(visitNode(s), "LOCAL");
}

// Another node's visit, as its door would record it.
// Records of one caller on several nodes (doors started at once): the lowest
// node is the one named, neither the first nor the last file listed.
TEST(PlayingElsewhere, TheCallersRecordOnTheLowestNodeIsFound) {
  TempDir dir;
  FakeClock clock;
  const Presence presence(true, patientWait(clock, 0));
  std::vector<LiveFile> held;
  held.push_back(presence.enter(VisitRecord{"1", "Jane Doe", 30, 0, "", 100}));
  for (const long pid : {101L, 102L, 103L, 104L, 105L, 106L, 107L, 108L}) {
    const std::string node = pid == 104 ? "2" : std::to_string(pid - 90);
    held.push_back(presence.enter(VisitRecord{node, "John Smith", 30, 0, "", pid}));
  }
  const std::optional<VisitRecord> found = presence.playing("john smith");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->node, "2");
  EXPECT_EQ(found->pid, 104);
  EXPECT_EQ(found->file, "104");
  EXPECT_FALSE(presence.playing("Ada Lovelace").has_value());
}

struct OtherNode {
  const char* what;
  const char* name;
  bool alive;  // held by a running process, or left by a killed one
  const char* playLimit;
  std::optional<ExitReason> refused;
  const char* refusal;  // what the caller is told before the closing text
};

TEST(PlayingElsewhere, ASecondVisitOfTheSameCallerIsRefusedBeforeTheTitle) {
  const std::string players =
      "\"CHAMP\",\"03-01-1990\",\" 4000\"\r\n"
      "\"JOHN SMITH\",\"03-14-1990\",\" 2500\"\r\n";
  const OtherNode cases[] = {
      {"once a day", "john smith", true, "O", exitOncePerDay,
       "                        You can only play this NOX door\r\n"
       "\x1b[1;37;40m                        once a day...\r\n"},
      {"unlimited plays", "John Smith", true, "U", exitPlayingElsewhere,
       "\r\n\x1b[1;37;40m                        You are already playing on node 2.\r\n"},
      {"another caller", "JANE DOE", true, "O", std::nullopt, ""},
      {"a killed door's record", "JOHN SMITH", false, "O", std::nullopt, ""},
  };
  for (const OtherNode& c : cases) {
    TempDir dir;
    testing::writeCaveDoor(dir, "45");
    std::string config = dir.read("Nox.cfg");
    config.replace(config.rfind("O\r\n"), 1, c.playLimit);
    dir.write("Nox.cfg", config);
    dir.write("nox.dat", players);

    FakeClock clock;
    const VisitRecord other{"2", c.name, 30, 0, "03-15-1990 20:00:00", 99};
    std::optional<LiveFile> held;
    if (c.alive) {
      held.emplace(Presence(true, patientWait(clock, 0)).enter(other));
    } else {
      fs::create_directory(kPresenceDirName);
      dir.write(std::string(kPresenceDirName) + "/99", recordText(other));
    }

    DoorFixture f;
    f.serial.arriveKeys("\r\r\r\r4");  // if admitted: the titles, the statistics, then quit
    EXPECT_EQ(runDoor(f.door, "nox.cfg"), statusVisitEnded) << c.what;
    const std::string& sent = f.serial.sent;
    const std::size_t closing = sent.find("Closing the ");
    ASSERT_NE(closing, std::string::npos) << c.what;
    if (c.refused) {
      EXPECT_EQ(f.door.session.exitReason, *c.refused) << c.what;
      EXPECT_EQ(sent.find("V e r s i o n"), std::string::npos) << c.what << ": the title was shown";
      const std::size_t told = sent.find(c.refusal);
      EXPECT_LT(told, closing) << c.what << '\n' << sent;
      EXPECT_EQ(dir.read("nox.dat"), players) << c.what;
      EXPECT_NE(dir.read("nox.log").find("refused: \"" + std::string(c.name) +
                                         "\" is playing on node 2 now (process 99)"),
                std::string::npos)
          << dir.read("nox.log");
    } else {
      EXPECT_EQ(f.door.session.exitReason, exitQuit) << c.what;
      EXPECT_NE(dir.read("nox.dat").find("\"JOHN SMITH\",\"03-15-1990\",\" 2500\""),
                std::string::npos)
          << c.what;
    }
    // The visit's own record went with it; the other node's stays while it runs.
    const Presence look(false, patientWait(clock, 0));
    EXPECT_EQ(look.running().size(), c.alive ? 1u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace nox
