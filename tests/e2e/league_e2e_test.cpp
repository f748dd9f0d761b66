// The league as sysops run it: a hub and three member boards, each its own
// door directory, binkd configuration, session password and port, talking
// over loopback through real binkd processes. Every noxman runs on
// libfaketime's clock, from the middle of a month, so that no month ends
// while the boards play. Skipped without binkd or libfaketime.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty_door.h"
#include "tests/support/run_command.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::bytesOf;
using testing::PtyDoor;
using testing::shellQuoted;
using testing::writeBytes;

constexpr int kBoundMs = 10'000;

fs::path binkdProgram() {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
    if (fs::exists(fs::path(dir) / "binkd")) return fs::path(dir) / "binkd";
  }
  return {};
}

// A port nothing listens on now, from the kernel's own choice.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  ::close(s);
  if (!bound) throw std::runtime_error("no free port on the loopback");
  return ntohs(a.sin_port);
}

bool accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Waits, bounded, for a condition of the file system.
template <typename Condition>
bool eventually(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

constexpr const char* kFakeStart = "@2026-03-15 12:00:00";
constexpr const char* kToday = "03-15-2026";

struct Node {
  std::string name;
  std::string address;
  std::string password;
  int port = 0;
  fs::path dir;
};

class LeagueEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    binkd = binkdProgram();
    if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (package binkd)";
    fakeTime = testing::fakeTimeEnvironment(kFakeStart);
    if (fakeTime.empty()) GTEST_SKIP() << "libfaketime is not installed (package faketime)";
    int n = 0;
    for (Node* node : all()) {
      node->dir = temp.path() / node->name;
      node->port = freePort();
      node->password = "pw" + std::to_string(++n) + "-" + std::to_string(::getpid());
      for (const char* sub : {"out", "in", "insecure"}) fs::create_directories(node->dir / sub);
    }
    writeBinkdConfigs();
  }

  void TearDown() override {
    if (hubServer > 0) {
      ::kill(hubServer, SIGTERM);
      ::waitpid(hubServer, nullptr, 0);
    }
  }

  std::vector<Node*> all() { return {&hub, &members[0], &members[1], &members[2], &stranger}; }

  void writeBinkdConfigs() {
    for (Node* node : all()) {
      const std::string d = node->dir.string();
      std::string text = "domain fidonet " + d + "/out 2\naddress " + node->address +
                         "@fidonet\nsysname \"" + node->name +
                         "\"\nsysop \"Sysop\"\nlocation \"Loopback\"\nnodeinfo TCP,BINKP\n"
                         "iport " +
                         std::to_string(node->port) +
                         "\nbindaddr 127.0.0.1\n"
                         "pid-file " +
                         d + "/binkd.pid\nlog " + d +
                         "/binkd.log\nloglevel 4\n"
                         "conlog 0\ninbound " +
                         d + "/in\ninbound-nonsecure " + d + "/insecure\n";
      if (node == &hub) {
        for (const Node& m : members) {
          text += "node " + m.address + "@fidonet - " + m.password + "\n";
        }
      } else {
        // The stranger is in no roster and has no password: an insecure session.
        text += "node " + hub.address + "@fidonet 127.0.0.1:" + std::to_string(hub.port) + " " +
                (node == &stranger ? std::string("-") : node->password) + "\n";
      }
      writeBytes(node->dir / "binkd.cfg", text);
    }
  }

  // Door directory, nox.dat (the champion line alone unless players has the
  // board's) and league.cfg; keys exchanged the way sysops do.
  void setUpBoards(const std::map<std::string, std::string>& players) {
    for (Node* node : {&hub, &members[0], &members[1], &members[2]}) {
      testing::writeGapDoor(node->dir, "NOBODY", 60, fs::path(NOX_SOURCE_DIR) / "data/nox.dat");
      fs::copy_file(fs::path(NOX_SOURCE_DIR) / "data/nox.txt", node->dir / "nox.txt");
      const auto saved = players.find(node->name);
      writeBytes(node->dir / "nox.dat",
                 saved != players.end() ? saved->second
                                        : "\"JOKER\",\"" + std::string(kToday) + "\",\" 100\"\r\n");
      writeBytes(node->dir / "league.cfg",
                 "league = Loopback League\nboard = " + node->name +
                     "\naddress = " + node->address + "\nhub = " + hub.address +
                     "\noutbound = out\ninbound = in\ninsecure inbound = insecure\n"
                     "colour bulletin = league.ans\nmono bulletin = league.asc\n");
    }
    const std::string hubLine = noxman(hub, "--league-key");
    for (Node& m : members) {
      appendTo(hub, noxman(m, "--league-key"));
      appendTo(m, hubLine);
    }
  }

  static void appendTo(const Node& node, const std::string& line) {
    writeBytes(node.dir / "league.cfg", bytesOf(node.dir / "league.cfg") + line);
  }

  // The command's standard output; its status must be 0.
  std::string noxman(const Node& node, const std::string& args) {
    std::string env;
    for (const std::string& entry : fakeTime) env += " " + shellQuoted(entry);
    const testing::CommandResult r = testing::runCommand(
        "cd " + shellQuoted(node.dir) + " && env" + env + " " + shellQuoted(NOXMAN_BINARY) + " " +
        args + " 2>>" + shellQuoted(node.dir / "err.txt"));
    EXPECT_EQ(r.status, 0) << node.name << " " << args << ": " << r.output
                           << bytesOf(node.dir / "err.txt");
    return r.output;
  }

  void startHub() {
    hubServer = ::fork();
    if (hubServer == 0) {
      const std::string cfg = (hub.dir / "binkd.cfg").string();
      const std::string out = (hub.dir / "binkd.out").string();
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(out.c_str(), "a", stderr);
      ::execl(binkd.c_str(), "binkd", "-s", cfg.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(eventually([&] { return accepts(hub.port); })) << bytesOf(hub.dir / "binkd.log");
  }

  // One poll of the hub, as the BBS's event scheduler runs it.
  void poll(const Node& node) {
    const testing::CommandResult r =
        testing::runCommand("timeout 30 " + shellQuoted(binkd) + " -p -P " + hub.address + " " +
                            shellQuoted(node.dir / "binkd.cfg") + " >/dev/null 2>&1; echo $?");
    EXPECT_EQ(r.output, "0\n") << node.name << ": " << bytesOf(node.dir / "binkd.log");
  }

  // A visit that quits at the main menu: saved, so the door sends by itself.
  void visit(const Node& node, const std::string& caller) {
    testing::writeGapDoor(node.dir, caller, 60, fs::path(NOX_SOURCE_DIR) / "data/nox.dat");
    writeBytes(node.dir / "nox.dat", savedPlayers[node.name]);
    testing::PtyDoorOptions options;
    options.program = NOXMAN_BINARY;
    options.args = {(node.dir / "Nox.cfg").string()};
    options.env = fakeTime;
    PtyDoor door(node.dir, options);
    ASSERT_TRUE(testing::reachMainMenu(door)) << door.received();
    door.type("4");
    ASSERT_TRUE(door.waitExit(kBoundMs).has_value()) << node.name;
  }

  static std::vector<fs::path> packets(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() == ".nxl") found.push_back(e.path());
    }
    return found;
  }

  // Puts a file into a member's outbound for the hub, as a file attach.
  static void attach(const Node& from, const std::string& name, const std::string& bytes) {
    writeBytes(from.dir / "out" / name, bytes);
    const fs::path flow = from.dir / "out/00fa0000.flo";
    writeBytes(flow, bytesOf(flow) + "^" + (from.dir / "out" / name).string() + "\r\n");
  }

  // The player rows of a mono league bulletin, their blanks closed up.
  static std::string ranking(const Node& node) {
    const std::string bulletin = bytesOf(node.dir / "league.asc");
    std::string out;
    for (std::size_t at = 0; (at = bulletin.find(". ", at)) != std::string::npos; at += 2) {
      const std::string row = bulletin.substr(at + 2, bulletin.find("\r\n", at) - at - 2);
      std::string closed;
      for (const char c : row) {
        if (c != ' ' || (!closed.empty() && closed.back() != ' ')) closed += c;
      }
      while (!closed.empty() && closed.back() == ' ') closed.pop_back();
      if (!closed.empty()) out += closed + "\n";
    }
    return out;
  }

  testing::FreshDir temp;
  fs::path binkd;
  std::vector<std::string> fakeTime;
  pid_t hubServer = -1;
  Node hub{"hub", "2:250/0", "", 0, {}};
  std::vector<Node> members = {{"batcave", "2:250/1", "", 0, {}},
                               {"gotham", "2:250/2", "", 0, {}},
                               {"arkham", "2:250/3", "", 0, {}}};
  Node stranger{"stranger", "2:250/9", "", 0, {}};
  std::map<std::string, std::string> savedPlayers;
};

TEST_F(LeagueEndToEnd, BoardsPlayTogetherThroughBinkdAndBadPacketsAreRefused) {
  const std::string day = kToday;
  savedPlayers = {
      {"batcave", "\"JOKER\",\"" + day + "\",\" 100\"\r\n\"ROBIN\",\"" + day + "\",\" 2500\"\r\n"},
      {"gotham", "\"JOKER\",\"" + day + "\",\" 100\"\r\n\"BANE\",\"" + day +
                     "\",\" 1500\"\r\n"
                     "\"BOB\",\"" +
                     day + "\",\" 700\"\r\n"},
      {"arkham", "\"JOKER\",\"" + day + "\",\" 100\"\r\n\"ALFRED\",\"" + day + "\",\" 3000\"\r\n"},
  };
  setUpBoards(savedPlayers);
  Node& batcave = members[0];
  Node& gotham = members[1];
  Node& arkham = members[2];
  startHub();

  // Visits on two boards: each door queues its standings once the caller is gone.
  visit(batcave, "ALICE");
  visit(gotham, "BOB");
  for (const Node* m : {&batcave, &gotham}) {
    ASSERT_TRUE(eventually([&] { return packets(m->dir / "out").size() == 1; })) << m->name;
  }
  const std::string visitPacket = bytesOf(packets(batcave.dir / "out").front());
  EXPECT_NE(visitPacket.find("player \"ALICE\",\"" + day + "\",\" 1000\""), std::string::npos);
  // The sysop's send replaces the one not yet sent.
  for (Node* m : {&batcave, &gotham, &arkham}) noxman(*m, "--league-send");
  EXPECT_EQ(packets(batcave.dir / "out").size(), 1u);
  EXPECT_EQ(bytesOf(batcave.dir / "out/00fa0000.flo").find('^'),
            bytesOf(batcave.dir / "out/00fa0000.flo").rfind('^'));
  const std::string batcavePacket = bytesOf(packets(batcave.dir / "out").front());
  const std::string gothamPacket = bytesOf(packets(gotham.dir / "out").front());

  // Poll one: arkham is offline now and for the next two polls.
  poll(batcave);
  poll(gotham);
  EXPECT_EQ(packets(hub.dir / "in").size(), 2u);
  EXPECT_NE(noxman(hub, "--league-toss").find("Taken 2, rejected 0"), std::string::npos);
  poll(batcave);
  poll(gotham);
  for (Node* m : {&batcave, &gotham}) {
    EXPECT_NE(noxman(*m, "--league-toss").find("Taken 1, rejected 0"), std::string::npos);
  }
  const std::string firstOrder =
      "ROBIN batcave $2,500\nBANE gotham $1,500\nALICE batcave $1,000\nBOB gotham $700\n";
  for (const Node* b : {&hub, &batcave, &gotham}) EXPECT_EQ(ranking(*b), firstOrder) << b->name;

  // Poll two brings four bad packets: one byte changed, one signed by a key
  // not in the roster, one sent twice, one by a session without password.
  std::string changed = batcavePacket;
  changed[changed.find("2500")] = '9';
  attach(batcave, "changed.nxl", changed);
  const Node impostor{"impostor", batcave.address, "", 0, temp.path() / "impostor"};
  fs::create_directories(impostor.dir / "out");
  writeBytes(impostor.dir / "league.cfg", bytesOf(batcave.dir / "league.cfg"));
  fs::copy_file(batcave.dir / "nox.dat", impostor.dir / "nox.dat");
  noxman(impostor, "--league-key");
  noxman(impostor, "--league-send");
  attach(batcave, "impostor.nxl", bytesOf(packets(impostor.dir / "out").front()));
  attach(batcave, "again.nxl", batcavePacket);
  writeBytes(stranger.dir / "out/stranger.nxl", gothamPacket);
  writeBytes(stranger.dir / "out/00fa0000.flo",
             "^" + (stranger.dir / "out/stranger.nxl").string() + "\r\n");
  poll(batcave);
  poll(stranger);
  EXPECT_EQ(packets(hub.dir / "insecure").size(), 1u);
  const std::string refused = noxman(hub, "--league-toss");
  EXPECT_NE(refused.find("Taken 0, rejected 4; the league table is as it was"), std::string::npos)
      << refused;
  const std::string log = bytesOf(hub.dir / "nox.log");
  for (const char* told : {"\"changed.nxl\" rejected: the signature is not 2:250/1's",
                           "\"impostor.nxl\" rejected: the signature is not 2:250/1's",
                           "\"again.nxl\" rejected: sequence",
                           "\"stranger.nxl\" rejected: it came through the "
                           "insecure inbound"}) {
    EXPECT_NE(log.find(told), std::string::npos) << told << "\n" << log;
  }
  EXPECT_EQ(bytesOf(hub.dir / "league.rejects/changed.nxl"), changed);
  EXPECT_EQ(bytesOf(hub.dir / "league.rejects/again.nxl"), batcavePacket);
  EXPECT_EQ(bytesOf(hub.dir / "league.rejects/stranger.nxl"), gothamPacket);
  for (const Node* b : {&hub, &batcave, &gotham}) EXPECT_EQ(ranking(*b), firstOrder) << b->name;

  // Poll three: gotham's BOB played again; the hub's new table replaces the
  // one arkham has not fetched.
  savedPlayers["gotham"] = "\"JOKER\",\"" + day + "\",\" 100\"\r\n\"BANE\",\"" + day +
                           "\",\" 1500\"\r\n\"BOB\",\"" + day + "\",\" 2000\"\r\n";
  writeBytes(gotham.dir / "nox.dat", savedPlayers["gotham"]);
  noxman(gotham, "--league-send");
  poll(gotham);
  EXPECT_NE(noxman(hub, "--league-toss").find("Taken 1, rejected 0"), std::string::npos);
  EXPECT_EQ(bytesOf(hub.dir / "out/00fa0003.flo").find('^'),
            bytesOf(hub.dir / "out/00fa0003.flo").rfind('^'));

  // Arkham is back: its packet goes, the newest table comes; a second round
  // brings the table with arkham's own players to everyone.
  poll(arkham);
  EXPECT_NE(noxman(arkham, "--league-toss").find("Taken 1, rejected 0"), std::string::npos);
  EXPECT_EQ(ranking(arkham),
            "ROBIN batcave $2,500\nBOB gotham $2,000\nBANE gotham $1,500\nALICE batcave $1,000\n");
  EXPECT_NE(noxman(hub, "--league-toss").find("Taken 1, rejected 0"), std::string::npos);
  const std::string finalOrder =
      "ALFRED arkham $3,000\nROBIN batcave $2,500\nBOB gotham $2,000\nBANE gotham $1,500\n"
      "ALICE batcave $1,000\n";
  for (Node* m : {&batcave, &gotham, &arkham}) {
    poll(*m);
    noxman(*m, "--league-toss");
    EXPECT_EQ(ranking(*m), finalOrder) << m->name;
    EXPECT_EQ(bytesOf(m->dir / "league.ans"), bytesOf(hub.dir / "league.ans")) << m->name;
  }
  EXPECT_EQ(ranking(hub), finalOrder);
  EXPECT_NE(noxman(arkham, "--league").find("   1. ALFRED"), std::string::npos);
}

}  // namespace
}  // namespace nox
