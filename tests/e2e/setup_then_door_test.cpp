// What noxsetup writes, the door's own readers take back unchanged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "door/config.h"
#include "setup/setup_dialogue.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

int runSetupWith(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  return runSetup({in, out, err, false});
}

DoorState boardAsTheGameReadsIt() {
  DoorState s;
  readBoardType(s);
  return s;
}

std::vector<std::string> nineFields() {
  const ConfigText lines = readConfigurationLines("Nox.cfg");
  return {lines.begin(), lines.end()};
}

TEST(SetupThenDoor, EveryChoiceAndAnswerReadsBackAsTyped) {
  const std::string longAnswer(300, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> runs;  // whole inputs, one noxsetup run each
    std::string bbsType;
    std::vector<std::string> fields;
  };
  const std::vector<std::string> nine = {"Night Owl BBS",
                                         "Grace",
                                         "Hopper",
                                         "/srv/bbs/DOOR.SYS",
                                         "/srv/bull/nox.ans",
                                         "/srv/bull/nox.asc",
                                         "19200",
                                         "N",
                                         "O"};
  std::string nineLines, nineDos;
  for (const std::string& a : nine) {
    nineLines += a + "\n";
    nineDos += a + "\r\n";
  }
  const std::vector<std::string> asTyped = {"", "  Ada ", "",  std::string(255, 'x'), "", "",
                                            "", "",       "u "};
  const Case cases[] = {
      {"choice 1", {"1\n" + nineLines}, "WILDCAT", nine},
      {"choice 2", {"2\n" + nineLines}, "SPITFIRE", nine},
      {"choice 3", {"3\n" + nineLines}, "GAP", nine},
      {"choice 4", {"4\n" + nineLines}, "PCB", nine},
      {"choice 5", {"5\n" + nineLines}, "QBBS", nine},
      {"choice 6", {"6\n" + nineLines}, "DOOR32", nine},
      {"choice 1 keeps an earlier type", {"5\n" + nineLines, "1\n" + nineLines}, "QBBS", nine},
      {"DOS line ends", {"2\r\n" + nineDos}, "SPITFIRE", nine},
      {"blanks kept, long answer cut",
       {"1\n\n  Ada \n\n" + longAnswer + "\n\n\n\n\nu \n"},
       "WILDCAT",
       asTyped},
      {"partial last line",
       {"1\na\nb\nc\nd\ne\nf\ng\nh\nO"},
       "WILDCAT",
       {"a", "b", "c", "d", "e", "f", "g", "h", "O"}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    for (const std::string& input : c.runs) ASSERT_EQ(runSetupWith(input), setupWritten) << c.what;
    EXPECT_EQ(boardAsTheGameReadsIt().bbsType, c.bbsType) << c.what;
    EXPECT_EQ(nineFields(), c.fields) << c.what;
  }
}

}  // namespace
}  // namespace nox
