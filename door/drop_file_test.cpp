#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/door_failure.h"
#include "door/refusal.h"
#include "tests/support/door_fixture.h"
#include "tests/support/failure_of.h"
#include "tests/support/fakes.h"

namespace nox {
namespace {

using LineSet = std::map<int, std::string>;
using testing::joinedLines;

// A text drop file of count lines, the given ones filled, every other empty.
std::string textFile(const LineSet& set, int count, const char* lineEnd = "\r\n") {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    const auto it = set.find(n);
    text += (it == set.end() ? std::string() : it->second) + lineEnd;
  }
  return text;
}

struct Expect {
  std::string name;
  int minutes;
  std::string graphics;
  std::string port;
  bool local;
};

struct Case {
  const char* what;
  std::string file;
  Expect expect;
};

class DropFileTest : public ::testing::Test {
 protected:
  // The file is gone again afterwards, also when the read throws.
  DoorState read(const std::string& bbsType, const std::string& fileName, const std::string& bytes,
                 const std::string& askedName = "", const std::string& node = "") {
    dir.write(fileName, bytes);
    struct Gone {
      std::string name;
      ~Gone() { std::filesystem::remove(name); }
    } gone{fileName};
    DoorState s;
    setBoardType(s, bbsType);
    s.dropFilePath = askedName.empty() ? fileName : askedName;
    s.nodeOption = node;
    readDropFile(s);
    return s;
  }

  void check(const std::string& bbsType, const char* fileName, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const DoorState s = read(bbsType, fileName, c.file);
      const Expect& e = c.expect;
      EXPECT_EQ(s.userName, e.name) << c.what;
      EXPECT_EQ(s.minutesLeft, e.minutes) << c.what;
      EXPECT_EQ(s.graphicsMode, e.graphics) << c.what;
      EXPECT_EQ(s.portText, e.local ? "0" : e.port) << c.what;
      EXPECT_EQ(s.localMode, e.local) << c.what;
      EXPECT_EQ(s.connectLabel, e.local ? "Local" : "Current") << c.what;
    }
  }

  testing::TempDir dir;
};

LineSet callinfo(const char* graphics, const char* local, const char* port, const char* time) {
  return {{1, "  John Smith  "}, {5, time}, {6, graphics}, {28, local}, {29, port}};
}

TEST_F(DropFileTest, Callinfo) {
  const Expect remote2{"John Smith", 43, "COLOR", "2", false};
  check("WILDCAT", "CALLINFO.BBS",
        {
            {"COM1",
             textFile(callinfo("COLOR", "REMOTE", "COM1", "45"), 40),
             {"John Smith", 43, "COLOR", "1", false}},
            {"COM2", textFile(callinfo("COLOR", "REMOTE", "COM2", "45"), 29), remote2},
            {"COM3",
             textFile(callinfo("MONO", "", "COM3", "45"), 29),
             {"John Smith", 43, "MONO", "3", false}},
            {"COM4",
             textFile(callinfo("COLOR", "", "COM4", "45"), 29),
             {"John Smith", 43, "COLOR", "4", false}},
            {"local logon",
             textFile(callinfo("COLOR", "LOCAL", "COM1", "45"), 29),
             {"John Smith", 43, "COLOR", "", true}},
            {"local in small letters is remote",
             textFile(callinfo("COLOR", "local", "COM2", "45"), 29), remote2},
            {"colour word kept as written",
             textFile(callinfo("color", "", "COM2", "45"), 29),
             {"John Smith", 43, "color", "2", false}},
            {"plain digit port", textFile(callinfo("COLOR", "", "2", "45"), 29), remote2},
            {"unknown port kept",
             textFile(callinfo("COLOR", "", "COM5", "45"), 29),
             {"John Smith", 43, "COLOR", "COM5", false}},
            {"bare LF", textFile(callinfo("COLOR", "", "COM2", "45"), 29, "\n"), remote2},
            {"no line end after line 29",
             textFile(callinfo("COLOR", "", "COM2", "45"), 28) + "COM2", remote2},
            {"time of 1",
             textFile(callinfo("COLOR", "", "COM2", "1"), 29),
             {"John Smith", -1, "COLOR", "2", false}},
            {"time with a fraction",
             textFile(callinfo("COLOR", "", "COM2", " 44.5 min"), 29),
             {"John Smith", 42, "COLOR", "2", false}},
            {"time beyond 16 bits",
             textFile(callinfo("COLOR", "", "COM2", "99999"), 29),
             {"John Smith", 32767, "COLOR", "2", false}},
            {"time far below",
             textFile(callinfo("COLOR", "", "COM2", "-40000"), 29),
             {"John Smith", -32768, "COLOR", "2", false}},
            {"short file", textFile({{1, "Ann"}}, 3), {"Ann", -2, "", "", false}},
            {"hundreds of lines", textFile(callinfo("COLOR", "", "COM2", "45"), 500), remote2},
        });
}

TEST_F(DropFileTest, CallinfoMixedLineEnds) {
  std::string bytes = textFile({{1, "Mixed Ends"}, {5, "45"}, {6, "MONO"}}, 10, "\n");
  bytes += textFile({{18, "LOCAL"}}, 19, "\r\n");  // lines 11 to 29
  const DoorState s = read("ANYTHING", "callinfo.bbs", bytes);
  EXPECT_EQ(s.userName, "Mixed Ends");
  EXPECT_EQ(s.minutesLeft, 43);
  EXPECT_TRUE(s.localMode);
}

LineSet doorSys(const char* port, const char* graphics, const char* time = "45") {
  return {{1, port}, {10, " Mary Jones "}, {19, time}, {20, graphics}};
}

TEST_F(DropFileTest, DoorSys) {
  check(
      "GAP", "DOOR.SYS",
      {
          {"COM1:", textFile(doorSys("COM1:", "GR"), 52), {"Mary Jones", 43, "COLOR", "1", false}},
          {"COM2:",
           textFile(doorSys("COM2:", " gr "), 20),
           {"Mary Jones", 43, "COLOR", "2", false}},
          {"COM3:", textFile(doorSys("COM3:", "NG"), 20), {"Mary Jones", 43, "MONO", "3", false}},
          {"COM4:", textFile(doorSys("COM4:", "7E"), 20), {"Mary Jones", 43, "MONO", "4", false}},
          {"local logon",
           textFile(doorSys("COM0:", "GR"), 20),
           {"Mary Jones", 43, "COLOR", "", true}},
          {"COM0 without colon is not local",
           textFile(doorSys("COM0", "GR"), 20),
           {"Mary Jones", 43, "COLOR", "COM0", false}},
          {"COM1 without colon",
           textFile(doorSys("COM1", "GR"), 20),
           {"Mary Jones", 43, "COLOR", "1", false}},
          {"COM4 without colon",
           textFile(doorSys("COM4", "GR"), 20),
           {"Mary Jones", 43, "COLOR", "4", false}},
          {"COM5 kept",
           textFile(doorSys("COM5", "GR"), 20),
           {"Mary Jones", 43, "COLOR", "COM5", false}},
          {"missing time",
           textFile(doorSys("COM1:", "GR", ""), 20),
           {"Mary Jones", -2, "COLOR", "1", false}},
          {"short file", textFile({{1, "COM2:"}}, 10), {"", -2, "MONO", "2", false}},
      });
}

LineSet sfdoors(const char* local, const char* port, const char* graphics) {
  return {{2, "Bob  Lee "}, {5, local}, {6, port}, {7, "45"}, {10, graphics}};
}

TEST_F(DropFileTest, Sfdoors) {
  check(
      "SPITFIRE", "SFDOORS.DAT",
      {
          {"COM1",
           textFile(sfdoors("2400", "1", "TRUE"), 12),
           {"Bob  Lee", 43, "COLOR", "1", false}},
          {"COM2", textFile(sfdoors("1", "2", "TRUE"), 10), {"Bob  Lee", 43, "COLOR", "2", false}},
          {"COM3", textFile(sfdoors("1", "3", "FALSE"), 10), {"Bob  Lee", 43, "MONO", "3", false}},
          {"COM4", textFile(sfdoors("1", " 4", "TRUE"), 10), {"Bob  Lee", 43, "COLOR", "4", false}},
          {"True is not TRUE",
           textFile(sfdoors("1", "2", "True"), 10),
           {"Bob  Lee", 43, "MONO", "2", false}},
          {"port 5 leaves it empty",
           textFile(sfdoors("9600", "5", "TRUE"), 10),
           {"Bob  Lee", 43, "COLOR", "", false}},
          {"local logon",
           textFile(sfdoors("0", "1", "TRUE"), 10),
           {"Bob  Lee", 43, "COLOR", "", true}},
          {"short file reads as local", textFile({{2, "Bob"}}, 2), {"Bob", -2, "MONO", "", true}},
      });
}

LineSet dorinfo(const char* port, const char* graphics, const char* last = "Smith") {
  return {{4, port}, {7, "  Ann "}, {8, last}, {10, graphics}, {12, "45"}};
}

TEST_F(DropFileTest, Dorinfo) {
  check(
      "QBBS", "DORINFO1.DEF",
      {
          {"COM1", textFile(dorinfo("COM1", "1"), 13), {"Ann Smith", 43, "COLOR", "1", false}},
          {"COM2", textFile(dorinfo("COM2", "2"), 12), {"Ann Smith", 43, "COLOR", "2", false}},
          {"COM3", textFile(dorinfo("COM3", "0"), 12), {"Ann Smith", 43, "MONO", "3", false}},
          {"COM4", textFile(dorinfo("COM4", "   0"), 12), {"Ann Smith", 43, "MONO", "4", false}},
          {"zero with a blank after",
           textFile(dorinfo("COM4", "0 "), 12),
           {"Ann Smith", 43, "COLOR", "4", false}},
          {"local logon", textFile(dorinfo("COM0", "1"), 12), {"Ann Smith", 43, "COLOR", "", true}},
          {"COM1: with colon kept",
           textFile(dorinfo("COM1:", "1"), 12),
           {"Ann Smith", 43, "COLOR", "COM1:", false}},
          {"empty last name ends in the joining blank",
           textFile(dorinfo("COM1", "1", ""), 12),
           {"Ann ", 43, "COLOR", "1", false}},
          {"short file", textFile({{4, "COM2"}}, 8), {"", -2, "COLOR", "2", false}},
      });
}

// A text drop file that ends before the layout's name line is no caller's
// drop file: 62, as a short PCBOARD.SYS, never a nameless visit.
TEST_F(DropFileTest, TextFileEndingBeforeTheNameLineIsInputPastEnd) {
  struct Short {
    const char* bbsType;
    const char* fileName;
    int nameLine;
    const char* firstLine;  // what the layout must begin with
  };
  for (const Short& c :
       {Short{"WILDCAT", "CALLINFO.BBS", 1, ""}, Short{"GAP", "DOOR.SYS", 10, "COM1:"},
        Short{"SPITFIRE", "SFDOORS.DAT", 2, ""}, Short{"QBBS", "DORINFO1.DEF", 8, ""},
        Short{"DOOR32", "DOOR32.SYS", 6, "2"}}) {
    for (const std::string& bytes :
         {std::string(), textFile({{1, "COM1:"}}, c.nameLine - 1), std::string("\x1a")}) {
      int number = 0;
      try {
        read(c.bbsType, c.fileName, bytes);
      } catch (const DoorFailure& failure) {
        number = failure.errorNumber;
        EXPECT_EQ(failure.path, (std::filesystem::current_path() / c.fileName).string());
      }
      EXPECT_EQ(number, kInputPastEnd) << c.fileName << ::testing::PrintToString(bytes);
    }
    EXPECT_NO_THROW(read(c.bbsType, c.fileName, textFile({{1, c.firstLine}}, c.nameLine)))
        << c.fileName;
  }
}

// A file of another layout, or of another node, would put somebody else's
// caller into the game: it is refused with its place and what was expected,
// and the caller is told why in a line of their own.
TEST_F(DropFileTest, DropFileThatDoesNotBelongIsRefusedWithItsPlace) {
  const std::string door32 = joinedLines(
      {"2", "4", "38400", "BBS", "1", "Ann Lee", "Annie", "10", "30", "1", "3"}, "\r\n");
  const std::string doorSysFile = textFile(
      {{1, "COM1:"}, {2, "38400"}, {4, "1"}, {10, "Mary Jones"}, {19, "45"}, {20, "GR"}}, 20);
  const std::string dorinfo = textFile({{4, "COM1"}, {7, "Ann"}, {8, "Lee"}, {12, "30"}}, 12);
  struct RefusedCase {
    const char* what;
    const char* bbsType;
    const char* fileName;
    std::string bytes;
    const char* node;  // --node, "" for none
    Refusal why;
    const char* operation;
    const char* reason;  // how the reason begins
  };
  constexpr Refusal kMisfit = Refusal::dropFileMisfit;
  constexpr Refusal kOtherNode = Refusal::otherNodesDropFile;
  const RefusedCase cases[] = {
      {"DOOR.SYS as DOOR32.SYS", "DOOR32", "DOOR.SYS", doorSysFile, "", kMisfit, "read line 1 of",
       "the comm type \"COM1:\" is not 0, 1 or 2, so this is no DOOR32.SYS - does BOARD.TXT "
       "(\"DOOR32\") name this file's BBS type?"},
      {"DOOR32.SYS as DOOR.SYS", "GAP", "door32.sys", door32, "", kMisfit, "read line 1 of",
       "\"2\" is no port (COM0: to COMn:), so this is no DOOR.SYS"},
      {"DOOR32.SYS as CALLINFO.BBS", "WILDCAT", "door32.sys", door32, "", kMisfit,
       "read the caller's name from line 1 of", "\"2\" is a number, not a name"},
      {"DOOR.SYS as CALLINFO.BBS", "WILDCAT", "DOOR.SYS", doorSysFile, "", kMisfit,
       "read the caller's name from line 1 of", "\"COM1:\" is a port, not a name"},
      {"DOOR.SYS as SFDOORS.DAT", "SPITFIRE", "DOOR.SYS", doorSysFile, "", kMisfit,
       "read the caller's name from line 2 of", "\"38400\" is a number, not a name"},
      {"DOOR32.SYS whose comm type is a word", "DOOR32", "door32.sys",
       "telnet\r\n" + door32.substr(3), "", kMisfit, "read line 1 of",
       "the comm type \"telnet\" is not 0, 1 or 2"},
      {"node 1's DOOR.SYS on node 2", "GAP", "DOOR.SYS", doorSysFile, "2", kOtherNode,
       "read the node from line 4 of",
       "the file is node 1's, and this door runs as node 2 (--node)"},
      {"node 3's DOOR32.SYS on node 12", "DOOR32", "door32.sys", door32, "12", kOtherNode,
       "read the node from line 11 of", "the file is node 3's, and this door runs as node 12"},
      {"DORINFO1.DEF on node 2", "QBBS", "DORINFO1.DEF", dorinfo, "2", kOtherNode,
       "read the node from the name of", "the file is node 1's"},
  };
  for (const RefusedCase& c : cases) {
    const DoorFailure failure =
        testing::failureFrom([&] { read(c.bbsType, c.fileName, c.bytes, "", c.node); });
    EXPECT_EQ(failure.errorNumber, kBadFileMode) << c.what;
    EXPECT_EQ(failure.callerText, refusalCallerText(c.why)) << c.what;
    EXPECT_EQ(failure.path, (dir.path() / c.fileName).string()) << c.what;
    EXPECT_EQ(failure.operation, c.operation) << c.what;
    EXPECT_TRUE(failure.systemText.starts_with(c.reason)) << c.what << ": " << failure.systemText;
  }
}

TEST_F(DropFileTest, NodesAgreeByNumberAndAFileWithoutANodeIsNobodysElse) {
  struct Agreeing {
    const char* bbsType;
    const char* fileName;
    std::string bytes;
    const char* node;
  };
  const Agreeing cases[] = {
      {"GAP", "DOOR.SYS", textFile({{1, "COM1:"}, {4, "02"}, {10, "Mary"}}, 20), "2"},
      {"GAP", "DOOR.SYS", textFile({{1, "COM1:"}, {4, "2"}, {10, "Mary"}}, 20), "002"},
      {"GAP", "DOOR.SYS", textFile({{1, "COM1:"}, {10, "Mary"}}, 20), "5"},
      {"QBBS", "DORINFO.DEF", textFile({{4, "COM1"}, {7, "Ann"}}, 12), "5"},
      {"WILDCAT", "CALLINFO.BBS", textFile({{1, "John"}}, 29), "5"},
  };
  for (const Agreeing& c : cases) {
    EXPECT_NO_THROW(read(c.bbsType, c.fileName, c.bytes, "", c.node))
        << c.fileName << " on node " << c.node;
  }
}

std::string pcboard(char graphics, const std::string& field18, const std::string& name,
                    std::int16_t minutes, char port) {
  std::string record(128, ' ');
  record[11] = graphics;
  record.replace(18, field18.size(), field18);
  record.replace(84, name.size(), name);
  const auto bits = static_cast<std::uint16_t>(minutes);
  record[109] = static_cast<char>(bits & 0xff);
  record[110] = static_cast<char>(bits >> 8);
  record[125] = port;
  return record;
}

TEST_F(DropFileTest, Pcboard) {
  check("PCB", "PCBOARD.SYS",
        {
            {"COM1 colour",
             pcboard('Y', "REMOT", "  Joe Bloggs", 45, '1'),
             {"Joe Bloggs", 43, "COLOR", "1", false}},
            {"COM2 small y",
             pcboard('y', "-1   ", "Joe Bloggs", 45, '2'),
             {"Joe Bloggs", 43, "COLOR", "2", false}},
            {"COM3 N",
             pcboard('N', "     ", "Joe Bloggs", 45, '3'),
             {"Joe Bloggs", 43, "MONO", "3", false}},
            {"COM4 7",
             pcboard('7', "     ", "Joe Bloggs", 45, '4'),
             {"Joe Bloggs", 43, "MONO", "4", false}},
            {"other port",
             pcboard('Y', "     ", "Joe Bloggs", 45, '0'),
             {"Joe Bloggs", 43, "COLOR", "", false}},
            {"Local",
             pcboard('Y', "Local", "Joe Bloggs", 45, '1'),
             {"Joe Bloggs", 43, "COLOR", "", true}},
            {"LOCAL",
             pcboard('N', "LOCAL", "Joe Bloggs", 1, '2'),
             {"Joe Bloggs", -1, "MONO", "", true}},
            {"high byte of time",
             pcboard('Y', "     ", "Joe Bloggs", 300, '1'),
             {"Joe Bloggs", 298, "COLOR", "1", false}},
            {"lowest time held",
             pcboard('Y', "     ", "Joe Bloggs", -32768, '1'),
             {"Joe Bloggs", -32768, "COLOR", "1", false}},
            {"longer file",
             pcboard('Y', "     ", "Joe Bloggs", 45, '1') + "more",
             {"Joe Bloggs", 43, "COLOR", "1", false}},
            {"full-width name",
             pcboard('Y', "     ", std::string(25, 'Z'), 45, '1'),
             {std::string(25, 'Z'), 43, "COLOR", "1", false}},
        });
}

struct Door32Case {
  const char* what;
  std::string file;
  Expect expect;
  int commType;
  int handle;
  const char* node;
};

TEST_F(DropFileTest, Door32AsThePackagesWriteIt) {
  const Door32Case cases[] = {
      {"Envy: comm type 0 with a handle, CR LF",
       joinedLines({"0", "4", "38400", "Envy 0.1-6c10b02", "12", "Test Kate", "kate", "10", "120",
                    "1", "1"},
                   "\r\n"),
       {"kate", 118, "COLOR", "1", false},
       0,
       4,
       "1"},
      {"WWIV: comm type 0 with a handle, bare LF",
       joinedLines({"0", "6", "38400", "WWIV 5.9.0", "14", "Test Wtimethree", "WTIMETHREE", "10",
                    "480", "1", "1"},
                   "\n"),
       {"WTIMETHREE", 478, "COLOR", "1", false},
       0,
       6,
       "1"},
      {"Magicka: telnet socket",
       joinedLines(
           {"2", "4", "38400", "Magicka 0.15", "1", "Test Alice", "alice", "10", "240", "1", "1"},
           "\r\n"),
       {"alice", 238, "COLOR", "1", false},
       2,
       4,
       "1"},
      {"empty alias takes the real name",
       joinedLines({"2", "5", "0", "BBS", "3", "  Ann Lee  ", "   ", "10", "45", "1", "7"}, "\r\n"),
       {"Ann Lee", 43, "COLOR", "1", false},
       2,
       5,
       "7"},
      {"alias trimmed; emulation 0 is mono",
       joinedLines({"1", "3", "0", "BBS", "3", "Ann Lee", " annie ", "10", "45", " 0 ", " 12 "},
                   "\n"),
       {"annie", 43, "MONO", "1", false},
       1,
       3,
       "12"},
      {"other emulations are colour",
       joinedLines({"2", "4", "0", "BBS", "3", "Ann", "", "10", "45", "2", "1"}, "\r\n"),
       {"Ann", 43, "COLOR", "1", false},
       2,
       4,
       "1"},
      {"a handle that is no plain number names none",
       joinedLines({"2", "COM1", "0", "BBS", "3", "Ann", "", "10", "45", "1", "1"}, "\r\n"),
       {"Ann", 43, "COLOR", "1", false},
       2,
       -1,
       "1"},
      {"negative handle names none",
       joinedLines({"2", "-1", "0", "BBS", "3", "Ann", "", "10", "45", "1", "1"}, "\r\n"),
       {"Ann", 43, "COLOR", "1", false},
       2,
       -1,
       "1"},
      {"ends after the time: colour, no node",
       joinedLines({"2", "4", "0", "BBS", "3", "Ann", "ann", "10", "45"}, "\r\n"),
       {"ann", 43, "COLOR", "1", false},
       2,
       4,
       ""},
      {"last line without a line end",
       joinedLines({"0", "4", "0", "BBS", "3", "Ann", "ann", "10", "45", "0"}, "\r\n") + "3",
       {"ann", 43, "MONO", "1", false},
       0,
       4,
       "3"},
  };
  for (const Door32Case& c : cases) {
    const DoorState s = read("DOOR32", "DOOR32.SYS", c.file);
    const Expect& e = c.expect;
    EXPECT_EQ(s.userName, e.name) << c.what;
    EXPECT_EQ(s.minutesLeft, e.minutes) << c.what;
    EXPECT_EQ(s.graphicsMode, e.graphics) << c.what;
    EXPECT_EQ(s.portText, e.port) << c.what;
    EXPECT_FALSE(s.localMode) << c.what;
    EXPECT_EQ(s.connectLabel, "Current") << c.what;
    EXPECT_EQ(s.commType, c.commType) << c.what;
    EXPECT_EQ(s.commHandle, c.handle) << c.what;
    EXPECT_EQ(s.nodeText, c.node) << c.what;
  }
}

TEST_F(DropFileTest, OtherLayoutsTellNoCommTypeOrHandle) {
  const DoorState s = read("GAP", "DOOR.SYS", textFile(doorSys("COM1:", "GR"), 20));
  EXPECT_EQ(s.commType, -1);
  EXPECT_EQ(s.commHandle, -1);
}

TEST_F(DropFileTest, NodeWhereTheLayoutHasOne) {
  LineSet withNode = doorSys("COM1:", "GR");
  withNode[4] = " 3 ";
  const std::string dorinfoText = textFile(dorinfo("COM1", "1"), 13);
  struct NodeCase {
    const char* bbsType;
    const char* fileName;
    std::string bytes;
    const char* node;
  };
  const NodeCase cases[] = {
      {"GAP", "DOOR.SYS", textFile(withNode, 20), "3"},
      {"GAP", "DOOR.SYS", textFile(doorSys("COM1:", "GR"), 20), ""},
      {"QBBS", "DORINFO12.DEF", dorinfoText, "12"},
      {"QBBS", "dorinfo2.def", dorinfoText, "2"},
      {"QBBS", "DORINFO.DEF", dorinfoText, ""},
      {"WILDCAT", "CALLINFO.BBS", textFile(callinfo("COLOR", "", "COM1", "45"), 29), ""},
  };
  for (const NodeCase& c : cases) {
    EXPECT_EQ(read(c.bbsType, c.fileName, c.bytes).nodeText, c.node) << c.fileName;
  }
}

// The descriptor is offered for comm types 1 and 2 only; every comm type
// makes the driver insist on a live standard line. Telnet is comm type 2's
// unless --telnet says otherwise, for any layout.
TEST(PrepareCallerLine, ByCommTypeAndTelnetMode) {
  struct OfferCase {
    const char* bbsType;
    int commType;
    TelnetMode telnet;
    int offers;
    int handle;
    bool telnetOn;
  };
  constexpr auto kAuto = TelnetMode::automatic;
  const OfferCase cases[] = {
      {"DOOR32", 0, kAuto, 1, -1, false},
      {"DOOR32", 1, kAuto, 1, 9, false},
      {"DOOR32", 2, kAuto, 1, 9, true},
      {"DOOR32", 3, kAuto, 1, -1, false},
      {"GAP", 2, kAuto, 0, -2, false},
      {"DOOR32", 2, TelnetMode::off, 1, 9, false},
      {"DOOR32", 1, TelnetMode::on, 1, 9, true},
      {"GAP", -1, TelnetMode::on, 0, -2, true},
      {"GAP", -1, TelnetMode::off, 0, -2, false},
  };
  for (const OfferCase& c : cases) {
    DoorState s;
    setBoardType(s, c.bbsType);
    s.commType = c.commType;
    s.commHandle = 9;
    s.telnet = c.telnet;
    testing::FakeSerial serial;
    prepareCallerLine(s, serial);
    const std::string trace = std::string(c.bbsType) + " " + std::to_string(c.commType) +
                              " telnet " + std::to_string(static_cast<int>(c.telnet));
    EXPECT_EQ(serial.offerCount, c.offers) << trace;
    EXPECT_EQ(serial.offeredHandle, c.handle) << trace;
    EXPECT_EQ(serial.offeredTelnet, c.telnetOn) << trace;
  }
}

TEST_F(DropFileTest, PcboardMissingOrShortFailsAndIsNeverCreated) {
  DoorState s;
  setBoardType(s, "PCB");
  s.dropFilePath = "PCBOARD.SYS";
  try {
    readDropFile(s);
    ADD_FAILURE() << "a missing record was accepted";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.errorNumber, 53);
  }
  EXPECT_FALSE(std::filesystem::exists("PCBOARD.SYS"));
  dir.write("PCBOARD.SYS", pcboard('Y', "     ", "Joe", 45, '1').substr(0, 127));
  try {
    readDropFile(s);
    ADD_FAILURE() << "a short record was accepted";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.errorNumber, 62);
  }
  EXPECT_EQ(s.userName, "") << "nothing is taken from a short record";
}

TEST_F(DropFileTest, MissingTextFileIsFileNotFound) {
  for (const char* type : {"WILDCAT", "GAP", "SPITFIRE", "QBBS", "DOOR32"}) {
    DoorState s;
    setBoardType(s, type);
    s.dropFilePath = "absent.bbs";
    try {
      readDropFile(s);
      ADD_FAILURE() << type;
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.errorNumber, 53) << type;
    }
  }
}

TEST_F(DropFileTest, NamesAreMadeSafe) {
  const std::pair<std::string, std::string> names[] = {
      {"  Ann  Lee  ", "Ann  Lee"},
      {"Jo\"e\" Q", "Jo'e' Q"},
      {std::string("\x1b[2J\x01"
                   "Eve\x7f\t",
                   10),
       "[2JEve"},
  };
  for (const auto& [raw, safe] : names) {
    EXPECT_EQ(read("GAP", "DOOR.SYS", textFile({{1, "COM1:"}, {10, raw}}, 20)).userName, safe);
    EXPECT_EQ(read("PCB", "PCBOARD.SYS", pcboard('Y', "     ", raw, 45, '1')).userName, safe);
  }
}

TEST_F(DropFileTest, FileNameInAnyLetterCase) {
  const DoorState s = read("GAP", "door.sys", textFile(doorSys("COM2:", "GR"), 20), "DOOR.SYS");
  EXPECT_EQ(s.userName, "Mary Jones");
  EXPECT_EQ(s.portText, "2");
}

TEST_F(DropFileTest, RemoteLogonLeavesLocalModeAlone) {
  dir.write("DOOR.SYS", textFile(doorSys("COM1:", "GR"), 20));
  DoorState s;
  setBoardType(s, "GAP");
  s.dropFilePath = "DOOR.SYS";
  s.localMode = true;
  readDropFile(s);
  EXPECT_TRUE(s.localMode);
  EXPECT_EQ(s.portText, "1");
}

}  // namespace
}  // namespace nox
