#include "setup/setup_dialogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/door_failure.h"
#include "tests/support/occurrences.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;

struct SetupRun {
  int status;
  std::string out;
  std::string err;
};

SetupRun runWith(const std::string& input, bool ansi = false) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = runSetup({in, out, err, ansi});
  return {status, out.str(), err.str()};
}

using testing::bytesOf;
using testing::joinedLines;
using testing::occurrences;
using testing::writeBytes;

const std::vector<std::string> kNine = {"Gotham Nights BBS",
                                        "Ada",
                                        "Lovelace",
                                        "/bbs/node1/callinfo.bbs",
                                        "/bbs/bull/color.scr",
                                        "/bbs/bull/mono.bbs",
                                        "NO",
                                        "LOG",
                                        "U"};

// The first screen, as the sysop reads it when output is not a terminal.
const std::string kTypeScreenText =
    " \n"
    "                      NOXMAN SETUP PROGRAM\n"
    "                  ---------------------------\n"
    " \n"
    " \n"
    "              Answer all Questions to setup NoxMan\n"
    " \n"
    " \n"
    "                Choose BBS software type your running.\n"
    " \n"
    "               1. Wildcat prior to Ver. 3.0 (or callinfo.bbs compatible)\n"
    "               2. Spitfire (or SFDoors.dat compatible)\n"
    "               3. GAP or WILDCAT 3.0+ (or Door.sys compatible)\n"
    "               4. PCBoard (or PCBoard.sys compatible)\n"
    "               5. QuickBBS (or Dorinfox.def compatible)\n"
    "               6. DOOR32.SYS (most BBS packages today)\n"
    "                 ==>";

const std::string kConfigScreenText =
    " \n"
    "                   Configuration File Setup\n"
    "                   ------------------------\n"
    " \n"
    "Enter name of BBS : "
    "Your first name : "
    "Your Last name : "
    "Board Information File Path and Name \n"
    "This is the path to the following depending on BBS Software\n"
    "Wildcat prior to 3.0 --> Callinfo.bbs       Spitfire --> SFDoors.dat\n"
    "GAP or Wildcat 3.0+  --> Door.sys           PCBoard ---> PCBoard.sys\n"
    "QuickBBS -> DorinfoX.def (the X is 1 or 2 for whichever node)\n"
    "Most BBS packages today --> door32.sys\n"
    " \n"
    "A proper example would be: C:\\Wildcat\\Callinfo.bbs\n"
    "File Path and Name =>"
    "Path to color bulletin (Ex: C:\\bulletin\\Color.SCR) : \n"
    "=>"
    "Path to mono Bulletin (Ex: C:\\Bulletin\\Mono.BBS) : \n"
    "=>"
    "Baud Rate to Lock DTE or NO for no lock : "
    "Enter LOG for user Log or N for None : "
    "Enter U for Unlimited plays or O for Once per Day : ";

const std::string kDoneText = " \nYour Nox.Cfg File Was Created!\n";

class SetupDialogue : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(SetupDialogue, EachChoiceWritesItsBoardFile) {
  struct Case {
    std::string choice;
    std::string boardFile;  // empty: no board.txt
  };
  const Case cases[] = {
      {"1", ""},        {"2", "SPITFIRE\r\n"}, {"3", "GAP\r\n"},
      {"4", "PCB\r\n"}, {"5", "QBBS\r\n"},     {"6", "DOOR32\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("choice " + c.choice);
    testing::TempDir fresh;
    const SetupRun run = runWith(c.choice + "\n" + joinedLines(kNine, "\n"));
    ASSERT_EQ(run.status, setupWritten) << run.err;
    EXPECT_EQ(run.err, "");

    EXPECT_EQ(bytesOf("Nox.cfg"),
              "Gotham Nights BBS\r\nAda\r\nLovelace\r\n/bbs/node1/callinfo.bbs\r\n"
              "/bbs/bull/color.scr\r\n/bbs/bull/mono.bbs\r\nNO\r\nLOG\r\nU\r\n");
    EXPECT_EQ(fs::exists("board.txt"), !c.boardFile.empty());
    if (!c.boardFile.empty()) {
      EXPECT_EQ(bytesOf("board.txt"), c.boardFile);
    }
    // Nothing else is left behind, such as a half-written temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
              c.boardFile.empty() ? 1 : 2);
  }
}

TEST_F(SetupDialogue, PlainOutputHoldsTheExactScreensAndNoCodes) {
  const SetupRun run = runWith("3\n" + joinedLines(kNine, "\n"));
  ASSERT_EQ(run.status, setupWritten);
  EXPECT_EQ(run.out, kTypeScreenText + kConfigScreenText + kDoneText);
}

TEST_F(SetupDialogue, TerminalOutputClearsAndColoursEachPart) {
  const std::string yellow = "\x1b[1;33;40m", white = "\x1b[1;37;40m";
  const std::string cyan = "\x1b[0;36;40m", magenta = "\x1b[0;35;40m";
  const std::string clear = "\x1b[2J\x1b[H";
  const SetupRun run = runWith("4\n" + joinedLines(kNine, "\n"), true);
  ASSERT_EQ(run.status, setupWritten);

  const std::string typeScreen =
      clear + yellow + " \n                      NOXMAN SETUP PROGRAM\n" + white +
      "                  ---------------------------\n \n \n" + white +
      "              Answer all Questions to setup NoxMan\n" + yellow + " \n \n";
  EXPECT_EQ(run.out.substr(0, typeScreen.size()), typeScreen);
  EXPECT_NE(run.out.find("packages today)\n" + white + "                 ==>" + clear + " \n" +
                         yellow + "                   Configuration File Setup\n" + white +
                         "                   ------------------------\n \n" + cyan +
                         "Enter name of BBS : Your first name : "),
            std::string::npos);
  EXPECT_NE(run.out.find("(the X is 1 or 2 for whichever node)\nMost BBS packages today --> "
                         "door32.sys\n \n" +
                         cyan + "A proper example would be: C:\\Wildcat\\Callinfo.bbs\n" + white +
                         "File Path and Name =>" + cyan + "Path to color bulletin"),
            std::string::npos);
  // The terminal gets its own colours back at the end.
  EXPECT_TRUE(run.out.ends_with(" \n" + magenta + "Your Nox.Cfg File Was Created!\n\x1b[0m"));
  EXPECT_EQ(occurrences(run.out, clear), 2u);
}

TEST_F(SetupDialogue, OnlyAnExactDigitIsAChoice) {
  const std::string invalid[] = {" 2", "2 ", "", "7", "0", "02", "2\t", "SPITFIRE", "1.", "\x1b[A"};
  for (const std::string& answer : invalid) {
    SCOPED_TRACE("answer \"" + answer + "\"");
    testing::TempDir fresh;
    const SetupRun run = runWith(answer + "\n2\n" + joinedLines(kNine, "\n"), true);
    ASSERT_EQ(run.status, setupWritten);
    EXPECT_EQ(occurrences(run.out, "NOXMAN SETUP PROGRAM"), 2u);
    // The redraw starts from a cleared screen: two first screens and the second.
    EXPECT_EQ(occurrences(run.out, "\x1b[2J\x1b[H"), 3u);
    EXPECT_EQ(bytesOf("board.txt"), "SPITFIRE\r\n");
  }
}

TEST_F(SetupDialogue, ChoiceOneKeepsAnEarlierBoardType) {
  ASSERT_EQ(runWith("5\n" + joinedLines(kNine, "\n")).status, setupWritten);
  const SetupRun again = runWith("1\n" + joinedLines(kNine, "\n"));
  ASSERT_EQ(again.status, setupWritten);
  EXPECT_EQ(bytesOf("board.txt"), "QBBS\r\n");
}

TEST_F(SetupDialogue, AnswersAreWrittenAsTyped) {
  const std::string longAnswer(300, 'x');
  const std::vector<std::string> typed = {"", "  Ada ", "", longAnswer, "", "", "", "", "u "};
  const SetupRun run = runWith("1\n" + joinedLines(typed, "\n"));
  ASSERT_EQ(run.status, setupWritten);
  EXPECT_EQ(bytesOf("Nox.cfg"),
            "\r\n  Ada \r\n\r\n" + std::string(255, 'x') + "\r\n\r\n\r\n\r\n\r\nu \r\n");
}

TEST_F(SetupDialogue, AnswerFileWithDosLineEndsGivesTheSameAnswers) {
  std::string dos;
  for (const std::string& a : kNine) dos += a + "\r\n";
  ASSERT_EQ(runWith("2\r\n" + dos).status, setupWritten);
  EXPECT_EQ(bytesOf("board.txt"), "SPITFIRE\r\n");
  EXPECT_EQ(bytesOf("Nox.cfg"), dos);
}

TEST_F(SetupDialogue, ASecondRunReplacesTheWholeConfiguration) {
  writeBytes("Nox.cfg", std::string(12 * 40, 'z') +
                            "\r\nold\r\nold\r\nold\r\nold\r\nold\r\n"
                            "old\r\nold\r\nold\r\nold\r\nold\r\nold\r\n");
  ASSERT_EQ(
      runWith("1\n" + joinedLines({"a", "b", "c", "d", "e", "f", "g", "h", "i"}, "\n")).status,
      setupWritten);
  EXPECT_EQ(bytesOf("Nox.cfg"), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\n");
}

TEST_F(SetupDialogue, EndOfInputStopsWithoutWritingMore) {
  struct Case {
    std::string input;
    std::size_t firstScreens;
    std::string boardFile;    // expected afterwards
    std::string outEndsWith;  // the last thing written
  };
  const std::string nineMinusOne = joinedLines({"a", "b", "c", "d", "e", "f", "g", "h"}, "\n");
  const Case cases[] = {
      {"", 1, "GAP\r\n", "                 ==>"},
      {"7\n 3\n", 3, "GAP\r\n", "                 ==>"},
      {"1\nBBS\n", 1, "GAP\r\n", "Your first name : "},
      {"4\n" + nineMinusOne, 1, "PCB\r\n", "Enter U for Unlimited plays or O for Once per Day : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    testing::TempDir fresh;
    writeBytes("Nox.cfg", "kept\r\n");
    writeBytes("board.txt", "GAP\r\n");
    const SetupRun run = runWith(c.input);
    EXPECT_EQ(run.status, setupInputEnded);
    EXPECT_EQ(occurrences(run.out, "NOXMAN SETUP PROGRAM"), c.firstScreens);
    EXPECT_TRUE(run.out.ends_with(c.outEndsWith)) << run.out;
    EXPECT_EQ(bytesOf("Nox.cfg"), "kept\r\n");
    EXPECT_EQ(bytesOf("board.txt"), c.boardFile);
  }
}

TEST_F(SetupDialogue, APartialLastLineStillCountsAsTheAnswer) {
  const std::string input =
      "1\n" + joinedLines({"a", "b", "c", "d", "e", "f", "g", "h"}, "\n") + "O";
  ASSERT_EQ(runWith(input).status, setupWritten);
  EXPECT_EQ(bytesOf("Nox.cfg"), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\nO\r\n");
}

TEST_F(SetupDialogue, AFileThatCannotBeWrittenStopsAtOnceWithItsErrorNumber) {
  // A directory in the way fails the rename even for root.
  struct Case {
    std::string blocked;
    std::string notShown;
  };
  const Case cases[] = {
      {"board.txt", "Configuration File Setup"},
      {"Nox.cfg", "Your Nox.Cfg File Was Created!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    testing::TempDir fresh;
    fs::create_directory(c.blocked);
    const SetupRun run = runWith("2\n" + joinedLines(kNine, "\n"), true);
    EXPECT_EQ(run.status, setupFailed);
    EXPECT_NE(run.err.find("error 75"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find(c.notShown), std::string::npos);
    EXPECT_TRUE(run.out.ends_with("\x1b[0m"));
    EXPECT_TRUE(fs::is_directory(c.blocked));
    EXPECT_FALSE(fs::is_regular_file("Nox.cfg"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
              c.blocked == "board.txt" ? 1 : 2);
  }
}

}  // namespace
}  // namespace nox
