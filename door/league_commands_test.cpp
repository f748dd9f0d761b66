#include "door/league_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "door/check.h"
#include "league/league_config.h"
#include "league/league_state.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::bytesOf;

struct Ran {
  int status;
  std::string out, err;
};

// On a fake clock the commands' whole patience passes at once.
Ran run(int (*command)(const MaintenanceCall&), std::vector<std::string> args = {}) {
  testing::FakeClock clock;
  std::ostringstream out, err;
  const int status = command(MaintenanceCall{std::move(args), out, err, clock});
  return {status, out.str(), err.str()};
}

// A member board's door directory, as the sysop sets it up: the door's own
// files, league.cfg without the hub's key, the mailer's folders.
class LeagueCommandsTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir.write("Nox.cfg",
              "The Batcave\r\nSy\r\nOp\r\nDOOR.SYS\r\nc.ans\r\nm.asc\r\nNO\r\nN\r\nU\r\n");
    dir.write("nox.dat",
              "\"JOKER\",\"03-01-1990\",\" 5000\"\r\n\"ROBIN\",\"03-14-1990\",\" 1250\"\r\n");
    for (const char* sub : {"out", "in", "insecure"}) fs::create_directory(sub);
    dir.write("league.cfg", kMember);
  }
  void addHubKey() {
    dir.write("league.cfg", kMember + "hub key = " + std::string(43, 'A') + "\n");
  }
  std::string checkOutput() {
    testing::FakeClock clock;
    std::ostringstream out;
    checkSetUp("Nox.cfg", {}, clock, out, out);
    return out.str();
  }

  const std::string kMember =
      "league = Test League\naddress = 2:250/1\nhub = 2:250/0\noutbound = out\ninbound = in\n"
      "insecure inbound = insecure\ncolour bulletin = league.ans\nmono bulletin = league.asc\n";
  testing::TempDir dir;
};

TEST_F(LeagueCommandsTest, TheKeyIsMadeOnceAndItsRosterLinePrinted) {
  const Ran made = run(leagueKeyCommand);
  EXPECT_EQ(made.status, 0) << made.err;
  ASSERT_TRUE(made.out.starts_with("member = 2:250/1 ")) << made.out;
  EXPECT_TRUE(made.out.ends_with(" The Batcave\n")) << made.out;  // Nox.cfg's first line
  EXPECT_EQ(made.out.find('\n'), made.out.size() - 1);
  struct stat st {};
  ASSERT_EQ(::stat("league.key", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string secret = bytesOf("league.key");
  const Ran again = run(leagueKeyCommand);
  EXPECT_EQ(again.out, made.out);
  EXPECT_EQ(bytesOf("league.key"), secret);
  // The secret appears in nothing the door prints or logs.
  const std::string seed = secret.substr(secret.find('\n') + 1, 43);
  EXPECT_EQ((made.out + made.err + again.err + bytesOf("nox.log")).find(seed), std::string::npos);
  EXPECT_NE(bytesOf("nox.log").find("league key: made"), std::string::npos);
  // On the hub the line is the one every member takes.
  dir.write("league.cfg", "address = 2:250/0\nhub = 2:250/0\n");
  EXPECT_TRUE(run(leagueKeyCommand).out.starts_with("hub key = ")) << run(leagueKeyCommand).err;
}

TEST_F(LeagueCommandsTest, ASendQueuesThePacketAndTellsTheLog) {
  run(leagueKeyCommand);
  addHubKey();
  const Ran sent = run(leagueSendCommand);
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_TRUE(sent.out.starts_with("Queued for the hub: sequence ")) << sent.out;
  EXPECT_NE(sent.out.find(", 1 players, "), std::string::npos) << sent.out;
  const std::string flow = bytesOf("out/00fa0000.flo");
  ASSERT_TRUE(flow.starts_with("^" + (dir.path() / "out/noxlg-2-250-1-").string())) << flow;
  EXPECT_NE(bytesOf("nox.log").find("league send: queued for the hub: sequence"),
            std::string::npos);
  EXPECT_GT(readLeagueState(dir.path()).sent, 0u);
}

struct Refusal {
  const char* name;
  std::function<void(LeagueCommandsTest&)> arrange;
  std::vector<std::string> args;
  int status;
  std::string err;  // a part of standard error
};

class Refusals : public LeagueCommandsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, SayWhyAndSendNothing) {
  const Refusal& c = GetParam();
  c.arrange(*this);
  testing::FakeClock clock;
  std::optional<LeagueLock> held;
  if (c.status == kPlayerFileLocked) held.emplace(fs::current_path(), patientWait(clock, 0));
  const Ran r = run(leagueSendCommand, c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists("out/00fa0000.flo"));
}

void keyAndHubKey(LeagueCommandsTest& t) {
  run(leagueKeyCommand);
  t.addHubKey();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        Refusal{"twoWords",
                [](LeagueCommandsTest&) {},
                {"Nox.cfg", "more"},
                2,
                "usage: noxman --league-send [CFG]\nTry 'noxman --help'\n"},
        Refusal{"noLeagueCfg",
                [](LeagueCommandsTest&) { fs::remove("league.cfg"); },
                {},
                1,
                "no league.cfg in "},
        Refusal{
            "noHubKey", [](LeagueCommandsTest&) {}, {}, 1, "league.cfg: no \"hub key = ...\" line"},
        Refusal{"noKeyFile",
                [](LeagueCommandsTest& f) { f.addHubKey(); },
                {},
                1,
                "open the key file \""},
        Refusal{"aKeyOthersMayRead",
                [](LeagueCommandsTest& f) {
                  keyAndHubKey(f);
                  ::chmod("league.key", 0644);
                },
                {},
                1,
                "league.key: its mode 0644 lets others in; chmod 600 it"},
        Refusal{"onTheHub",
                [](LeagueCommandsTest& f) {
                  f.dir.write("league.cfg",
                              "league = L\naddress = 2:250/0\nhub = 2:250/0\noutbound = out\n"
                              "inbound = in\ncolour bulletin = a\nmono bulletin = b\n"
                              "member = 2:250/1 " +
                                  std::string(43, 'A') + " B\n");
                },
                {},
                1,
                "this board is the hub: --league-toss sends its table"},
        Refusal{"mailerBusyWithTheHub",
                [](LeagueCommandsTest& f) {
                  keyAndHubKey(f);
                  testing::writeBytes("out/00fa0000.bsy", "");
                },
                {},
                kMailerBusy,
                "the mailer kept the hub's node busy"},
        Refusal{"anotherNoxmanAtWork",
                keyAndHubKey,
                {},
                kPlayerFileLocked,
                "league.cfg stayed locked by another noxman"}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

TEST_F(LeagueCommandsTest, BeforeAnyTableTheCommandsSaySoPlainly) {
  addHubKey();
  const Ran none = run(leagueShowCommand);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "No league table yet: league.dat is written by --league-toss\n");
  const Ran tossed = run(leagueTossCommand);
  EXPECT_EQ(tossed.status, 0) << tossed.err;
  EXPECT_EQ(tossed.out, "Taken 0, rejected 0; the league table is as it was\n");
}

TEST_F(LeagueCommandsTest, TheCheckTellsTheLeaguesSetUp) {
  EXPECT_NE(checkOutput().find("FAIL  league: league.cfg: no \"hub key = ...\" line\n"),
            std::string::npos)
      << checkOutput();
  addHubKey();
  EXPECT_NE(checkOutput().find("FAIL  league: league.key: none - noxman --league-key makes it\n"),
            std::string::npos)
      << checkOutput();
  run(leagueKeyCommand);
  const std::string good = checkOutput();
  for (const char* line :
       {"ok    league: league.cfg line 2, address: \"2:250/1\"\n",
        "ok    league: a member of \"Test League\" as 2:250/1, its hub 2:250/0 with key ",
        "ok    league: outbound \"", "ok    league: insecure inbound \"",
        "ok    league: league.key: mode 0600, public key ",
        "ok    league: league.state: last sequence sent 0\n",
        "ok    league: league.dat: none yet\n"}) {
    EXPECT_NE(good.find(line), std::string::npos) << line << "\n" << good;
  }
  EXPECT_EQ(good.find("FAIL  league"), std::string::npos) << good;
  ::chmod("league.key", 0640);
  fs::remove("out");
  std::string text = bytesOf("league.cfg");
  text.replace(text.find("insecure inbound = insecure"), 27, "insecure inbound = in");
  dir.write("league.cfg", text);
  const std::string worse = checkOutput();
  for (const char* line :
       {"FAIL  league: outbound \"", "FAIL  league: the insecure inbound is the inbound"}) {
    EXPECT_NE(worse.find(line), std::string::npos) << line << "\n" << worse;
  }
  EXPECT_NE(worse.find("league.key: its mode 0640 lets others in"), std::string::npos) << worse;
  fs::remove("league.cfg");
  EXPECT_NE(checkOutput().find("ok    league: no league.cfg - this board plays in no league\n"),
            std::string::npos);
}

}  // namespace
}  // namespace nox
