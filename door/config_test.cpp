#include "door/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/door_failure.h"
#include "base/text_rules.h"
#include "tests/support/door_fixture.h"
#include "tests/support/failure_of.h"

namespace nox {
namespace {

using testing::failureOf;

const char* const kNineLines =
    "  Nox Board BBS \r\n"
    "Jim\r\n"
    "Sysop\r\n"
    "C:\\Wildcat\\Callinfo.bbs\r\n"
    "/bbs/Color.SCR\r\n"
    "/bbs/Mono.BBS\r\n"
    "NO\r\n"
    "N\r\n";

class ConfigTest : public ::testing::Test {
 protected:
  // A path typed in capitals still finds the file.
  DoorState stateFor(const std::string& name) {
    DoorState s;
    s.configPath = upperCase((dir.path() / name).string());
    return s;
  }
  testing::TempDir dir;
};

// What follows the ninth line is ignored, and the ninth needs no line end.
TEST_F(ConfigTest, NineLinesAreTakenAsTyped) {
  struct Case {
    const char* tail;  // the ninth line and what follows it
    const char* limit;
    PlayLimit plays;
  };
  const Case cases[] = {
      {"U\r\n", "U", PlayLimit::unlimited},          {"u\r\n", "u", PlayLimit::unlimited},
      {"O\r\n", "O", PlayLimit::oncePerDay},         {"U \r\n", "U ", PlayLimit::oncePerDay},
      {"\r\n", "", PlayLimit::oncePerDay},           {"O", "O", PlayLimit::oncePerDay},
      {"U\nextra\nmore", "U", PlayLimit::unlimited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    dir.write("Nox.cfg", std::string(kNineLines) + c.tail);
    DoorState s = stateFor("Nox.cfg");
    EXPECT_EQ(readConfigurationLines(s.configPath).back(), c.limit);
    readConfiguration(s);
    EXPECT_EQ(s.playLimit, c.plays);
    EXPECT_EQ(s.bbsName, "  Nox Board BBS ");
    EXPECT_EQ(s.sysopFirstName, "Jim");
    EXPECT_EQ(s.sysopLastName, "Sysop");
    EXPECT_EQ(s.dropFilePath, "C:\\Wildcat\\Callinfo.bbs");
    EXPECT_EQ(s.colorBulletinPath, "/bbs/Color.SCR");
    EXPECT_EQ(s.monoBulletinPath, "/bbs/Mono.BBS");
    EXPECT_EQ(s.dteLockRate, "NO");
    EXPECT_EQ(s.userLogOption, "N");
  }
}

TEST_F(ConfigTest, ShortOrMissingFileFails) {
  dir.write("Nox.cfg", kNineLines);
  DoorState s = stateFor("Nox.cfg");
  EXPECT_EQ(failureOf([&] { readConfiguration(s); }), 62);
  EXPECT_EQ(s.bbsName, "") << "nothing is taken from a short file";
  dir.write("Nox.cfg", "");
  EXPECT_EQ(failureOf([&] { readConfiguration(s); }), 62);
  DoorState missing = stateFor("Other.cfg");
  EXPECT_EQ(failureOf([&] { readConfiguration(missing); }), 53);
  DoorState blankAfter;
  blankAfter.configPath = "LOCAL ";
  EXPECT_EQ(failureOf([&] { readConfiguration(blankAfter); }), 53);
}

// One configuration for every node: the drop file comes from --dropfile,
// or from line 4 with {node} standing for the node --node names.
TEST_F(ConfigTest, DropFilePathFromTheOptionOrLineFourWithTheNode) {
  struct Case {
    const char* line4;
    const char* node;
    const char* dropFileOption;
    const char* path;
  };
  const Case cases[] = {
      {"/srv/bbs/node{node}/door32.sys", "2", "", "/srv/bbs/node2/door32.sys"},
      {"/bbs/{node}/DOOR{node}.SYS", "14", "", "/bbs/14/DOOR14.SYS"},
      {"/bbs/node1/DOOR.SYS", "2", "", "/bbs/node1/DOOR.SYS"},
      {"/bbs/{NODE}/DOOR.SYS", "", "", "/bbs/{NODE}/DOOR.SYS"},
      {"/srv/bbs/node{node}/door32.sys", "3", "/tmp/x/door32.sys", "/tmp/x/door32.sys"},
      {"", "", "relative/DOOR.SYS", "relative/DOOR.SYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line4);
    dir.write("Nox.cfg",
              "BBS\r\nJ\r\nS\r\n" + std::string(c.line4) + "\r\nc\r\nm\r\nNO\r\nN\r\nU\r\n");
    DoorState s = stateFor("Nox.cfg");
    s.nodeOption = c.node;
    s.dropFileOption = c.dropFileOption;
    readConfiguration(s);
    EXPECT_EQ(s.dropFilePath, c.path);
    EXPECT_EQ(s.bbsName, "BBS");
  }
}

TEST_F(ConfigTest, NodeMarkWithoutANodeIsABadFileNameThatSaysSo) {
  dir.write("Nox.cfg", "BBS\r\nJ\r\nS\r\n/bbs/node{node}/DOOR.SYS\r\nc\r\nm\r\nNO\r\nN\r\nU\r\n");
  DoorState s = stateFor("Nox.cfg");
  const DoorFailure failure = testing::failureFrom([&] { readConfiguration(s); });
  EXPECT_EQ(failure.errorNumber, 64);
  EXPECT_EQ(failure.path, (dir.path() / "Nox.cfg").string()) << "as the file is named";
  EXPECT_NE(failure.operation.find("line 4"), std::string::npos) << failure.operation;
  EXPECT_NE(failure.systemText.find("--node"), std::string::npos) << failure.systemText;
}

TEST_F(ConfigTest, BoardTypeWord) {
  struct Case {
    const char* contents;  // nullptr: no file
    const char* bbsType;
    DropLayout layout;
  };
  const Case cases[] = {
      {nullptr, "WILDCAT", DropLayout::callinfo},
      {"gap\r\n", "GAP", DropLayout::doorSys},
      {" GAP\r\n", " GAP", DropLayout::callinfo},
      {"GAP \r\n", "GAP ", DropLayout::callinfo},
      {"PCBOARD\r\n", "PCBOARD", DropLayout::callinfo},
      {"qbbs\r\n", "QBBS", DropLayout::dorinfo},
      {"", "", DropLayout::callinfo},
      {"\r\nPCB\r\n", "", DropLayout::callinfo},
      {"Spitfire\nGAP\n", "SPITFIRE", DropLayout::sfdoors},
      {"pcb", "PCB", DropLayout::pcboard},
      {"door32\r\n", "DOOR32", DropLayout::door32},
  };
  for (const Case& c : cases) {
    std::remove("board.txt");
    if (c.contents != nullptr) dir.write("board.txt", c.contents);
    DoorState s;
    readBoardType(s);
    EXPECT_EQ(s.bbsType, c.bbsType) << (c.contents ? c.contents : "(no file)");
    EXPECT_EQ(s.dropLayout, c.layout) << (c.contents ? c.contents : "(no file)");
  }
}

struct PortCase {
  const char* what;
  const char* portText;
  const char* port3;  // nullptr: no file
  const char* port4;
  const char* expectText;
  int expectNumber;
  int expectIrq;
};

TEST_F(ConfigTest, PortFilesOverrideInTurn) {
  const PortCase cases[] = {
      {"no files", "3", nullptr, nullptr, "3", 3, 0},
      {"port 3 moved", "3", "1000\r\n5\r\n", nullptr, "1000", 1000, 5},
      {"3 becomes 4, PORT4 last", "3", "4\r\n3\r\n", "760\r\n7\r\n", "760", 760, 7},
      {"3 becomes 4, no PORT4", "3", "4\r\n3\r\n", nullptr, "4", 4, 3},
      {"port 4 only", "4", "1\r\n1\r\n", "2\r\n0\r\n", "2", 2, 0},
      {"port 2 ignores both", "2", "1000\r\n5\r\n", "760\r\n7\r\n", "2", 2, 0},
      {"port 3 off", "3", "0\r\n0\r\n", nullptr, "0", 0, 0},
      {"texts without numbers", "3", "IRQ\r\nnone\r\n", nullptr, "IRQ", 0, 0},
      {"no number at all", "COM5", "4\r\n4\r\n", nullptr, "COM5", 0, 0},
      {"empty", "", "4\r\n4\r\n", nullptr, "", 0, 0},
      {"huge address", "3", "99999\r\n4\r\n", nullptr, "99999", 32767, 4},
  };
  for (const PortCase& c : cases) {
    std::remove("PORT3.TXT");
    std::remove("port4.txt");
    if (c.port3 != nullptr) dir.write("PORT3.TXT", c.port3);
    if (c.port4 != nullptr) dir.write("port4.txt", c.port4);
    DoorState s;
    s.portText = c.portText;
    s.portIrq = 9;
    applyPortFiles(s);
    EXPECT_EQ(s.portText, c.expectText) << c.what;
    EXPECT_EQ(s.portNumber, c.expectNumber) << c.what;
    EXPECT_EQ(s.portIrq, c.expectIrq) << c.what;
  }
}

TEST_F(ConfigTest, PortFileWithOneLineFails) {
  dir.write("PORT3.TXT", "1000\r\n");
  DoorState s;
  s.portText = "3";
  EXPECT_EQ(failureOf([&] { applyPortFiles(s); }), 62);
  dir.write("PORT3.TXT", "4\r\n0\r\n");
  dir.write("PORT4.TXT", "");
  EXPECT_EQ(failureOf([&] { applyPortFiles(s); }), 62);
}

}  // namespace
}  // namespace nox
