#include <gtest/gtest.h>

#include <functional>

#include "base/door_failure.h"
#include "league/league_fixture.h"
#include "league/league_state.h"
#include "league/league_table.h"
#include "league/outbound.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::bytesOf;
using testing::player;

class TossTest : public testing::LeagueTest {
 public:
  TossReport tossHub(std::optional<Packet> own = std::nullopt) {
    const LeagueConfig c = config(hub);
    return tossAtHub(run(hub, c), [&] { return own; });
  }
  TossReport tossMember(const testing::Board& m) {
    const LeagueConfig c = config(m);
    return tossAtMember(run(m, c));
  }
  std::vector<LeagueRow> tableRows(const testing::Board& b) {
    const std::optional<Packet> table = readLeagueTable(b.dir);
    return table ? table->rows : std::vector<LeagueRow>{};
  }
  std::string goodPacket(std::uint64_t sequence = 7, std::int32_t score = 1250) {
    return signedBy(members[0], standings(members[0], sequence, {player("ROBIN", score)}));
  }
  // The table the hub queued for a member, delivered into its inbound.
  void carryTable(const testing::Board& to) {
    for (const std::string& name : filesIn(hub.dir / "out")) {
      if (name.find("table-" + packetFileStem(to.address) + "-") != std::string::npos) {
        fs::copy_file(hub.dir / "out" / name, to.dir / "in" / name);
      }
    }
  }
  static std::string names(const std::vector<LeagueRow>& rows) {
    std::string text;
    for (const LeagueRow& r : rows) text += r.name + "@" + r.boardName + " ";
    return text;
  }
};

TEST_F(TossTest, TheHubMergesRanksAndSendsTheTableBackToEveryMember) {
  deliver(hub, "a.nxl",
          signedBy(members[0],
                   standings(members[0], 7, {player("ROBIN", 1250), player("ALFRED", 300)})));
  deliver(hub, "b.nxl", signedBy(members[1], standings(members[1], 3, {player("BANE", 900)})));
  const TossReport r = tossHub(standings(hub, 0, {player("SYSOP", 1000)}));
  EXPECT_EQ(r.taken, 2);
  EXPECT_EQ(r.rejected, 0);
  EXPECT_TRUE(r.tableWritten);
  EXPECT_EQ(names(tableRows(hub)), "ROBIN@Batcave SYSOP@Hub BANE@Gotham ALFRED@Batcave ");
  EXPECT_EQ(filesIn(hub.dir / "in"), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(hub.dir / "league.ans"));
  EXPECT_TRUE(fs::exists(hub.dir / "league.asc"));
  for (const testing::Board& m : members) {
    EXPECT_NE(bytesOf(hub.dir / "out" /
                      (ftnAddressText(m.address) == "2:250/1" ? "00fa0001.flo" : "00fa0002.flo"))
                  .find('^'),
              std::string::npos);
    carryTable(m);
    const TossReport taken = tossMember(m);
    EXPECT_EQ(taken.taken, 1) << m.name;
    EXPECT_EQ(bytesOf(m.dir / "league.dat"), bytesOf(hub.dir / "league.dat")) << m.name;
    EXPECT_EQ(bytesOf(m.dir / "league.asc"), bytesOf(hub.dir / "league.asc")) << m.name;
  }
}

TEST_F(TossTest, TheNewestPacketOfABoardReplacesItsRows) {
  deliver(hub, "z-older.nxl",
          signedBy(members[0], standings(members[0], 5, {player("ROBIN", 100)})));
  deliver(hub, "a-newer.nxl",
          signedBy(members[0], standings(members[0], 6, {player("ROBIN", 800), player("NEW", 1)})));
  const TossReport r = tossHub();
  EXPECT_EQ(r.taken, 2);
  EXPECT_EQ(names(tableRows(hub)), "ROBIN@Batcave NEW@Batcave ");
  EXPECT_EQ(tableRows(hub).front().score, 800);
  deliver(hub, "c.nxl", signedBy(members[0], standings(members[0], 9, {player("ONLY", 5)})));
  tossHub();
  EXPECT_EQ(names(tableRows(hub)), "ONLY@Batcave ");
}

// One bad packet each, beside nothing else: it is moved aside with its
// reason, byte for byte, and no row of it reaches the table.
struct BadPacket {
  const char* name;
  std::function<std::string(TossTest&)> bytes;
  std::string reason;
  const char* folder = "in";
};

class BadPackets : public TossTest, public ::testing::WithParamInterface<BadPacket> {};

TEST_P(BadPackets, AreMovedAsideToldAndNeverApplied) {
  const BadPacket& c = GetParam();
  LeagueState state;
  state.taken[members[0].address] = 10;
  writeLeagueState(hub.dir, state);
  const std::string bytes = c.bytes(*this);
  deliver(hub, "bad.nxl", bytes, c.folder);
  const TossReport r = tossHub();
  EXPECT_EQ(r.rejected, 1) << c.name;
  EXPECT_EQ(r.taken, 0) << c.name;
  EXPECT_EQ(tableRows(hub), std::vector<LeagueRow>{}) << c.name;
  EXPECT_FALSE(fs::exists(hub.dir / c.folder / "bad.nxl")) << c.name;
  EXPECT_EQ(bytesOf(hub.dir / kRejectsFolder / "bad.nxl"), bytes) << c.name;
  ASSERT_FALSE(r.events.empty()) << c.name;
  EXPECT_EQ(r.events.front().file, "bad.nxl");
  EXPECT_NE(r.events.front().text.find(c.reason), std::string::npos)
      << c.name << ": " << r.events.front().text;
  EXPECT_NE(r.events.front().text.find("moved to league.rejects/bad.nxl"), std::string::npos);
}

std::string changedByte(TossTest& f) {
  std::string bytes = f.signedBy(f.members[0], f.standings(f.members[0], 11, {player("R", 1250)}));
  bytes[bytes.find(" 1250\"") + 4] = '1';  // still well-formed: 1250 becomes 1251
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadPackets,
    ::testing::Values(
        BadPacket{"changedByte", changedByte, "the signature is not 2:250/1's"},
        BadPacket{"signedByAnotherMember",
                  [](TossTest& f) {
                    return f.signedBy(f.members[1],
                                      f.standings(f.members[0], 11, {player("R", 1)}));
                  },
                  "the signature is not 2:250/1's"},
        BadPacket{"notInTheRoster",
                  [](TossTest& f) {
                    testing::Board stranger{"Stranger", {2, 250, 9, 0}, f.hub.dir};
                    return f.signedBy(f.members[0], f.standings(stranger, 11, {player("R", 1)}));
                  },
                  "from 2:250/9, which is not in the league"},
        BadPacket{"replay",
                  [](TossTest& f) {
                    return f.signedBy(f.members[0],
                                      f.standings(f.members[0], 10, {player("R", 1)}));
                  },
                  "sequence 10 is not newer than 10"},
        BadPacket{"anotherMonth",
                  [](TossTest& f) {
                    Packet p = f.standings(f.members[0], 11, {player("R", 1)});
                    p.month = "02-1990";
                    return f.signedBy(f.members[0], p);
                  },
                  "of the month 02-1990; the league plays 03-1990"},
        BadPacket{"aTableFromAMember",
                  [](TossTest& f) {
                    Packet p = f.standings(f.members[0], 11, {});
                    p.kind = PacketKind::table;
                    return f.signedBy(f.members[0], p);
                  },
                  "not well-formed: line 2: not of the kind standings"},
        BadPacket{"signedButMalformed",
                  [](TossTest& f) {
                    std::string body =
                        "noxman league 1\r\nkind standings\r\nfrom 2:250/1\r\n"
                        "league L\r\nboard B\r\nmonth 03-1990\r\nsequence 11\r\n"
                        "player \"R\",\"03-14-1990\",\"lots\"\r\n";
                    return body + "signature " + f.keys.at("Batcave").signatureText(body) + "\r\n";
                  },
                  "not well-formed: line 8"},
        BadPacket{"noSignature",
                  [](TossTest& f) {
                    const std::string bytes = f.goodPacket(11);
                    return bytes.substr(0, bytes.find("signature "));
                  },
                  "no signature line"},
        BadPacket{"truncated",
                  [](TossTest& f) {
                    const std::string bytes = f.goodPacket(11);
                    return bytes.substr(0, bytes.size() - 5);
                  },
                  "no signature line"},
        BadPacket{"empty", [](TossTest&) { return std::string(); }, "no signature line"},
        BadPacket{"binary",
                  [](TossTest&) { return std::string("\0\xff\r\n\x1a\r\nsignature \r\n", 19); },
                  "no sender's address"},
        BadPacket{"hugeFile",
                  [](TossTest& f) { return f.goodPacket(11) + std::string(70'000, 'x'); },
                  "larger than 65536 bytes"},
        BadPacket{"insecureInbound", [](TossTest& f) { return f.goodPacket(11); },
                  "insecure inbound", "insecure"}),
    [](const ::testing::TestParamInfo<BadPacket>& p) { return std::string(p.param.name); });

TEST_F(TossTest, APacketSentTwiceIsTakenOnce) {
  deliver(hub, "p.nxl", goodPacket(7));
  deliver(hub, "p.nxl.1", goodPacket(7));
  const TossReport first = tossHub();
  EXPECT_EQ(first.taken, 1);
  EXPECT_EQ(first.rejected, 1);
  deliver(hub, "p.nxl", goodPacket(7));
  const TossReport again = tossHub();
  EXPECT_EQ(again.taken, 0);
  EXPECT_EQ(again.rejected, 1);
  EXPECT_FALSE(again.tableWritten);
  deliver(hub, "p.nxl", goodPacket(7));
  EXPECT_EQ(tossHub().rejected, 1);
  EXPECT_TRUE(fs::exists(hub.dir / kRejectsFolder / "p.nxl"));
  EXPECT_TRUE(fs::exists(hub.dir / kRejectsFolder / "p.nxl.1"));
  EXPECT_TRUE(fs::exists(hub.dir / kRejectsFolder / "p.nxl.2"));
  EXPECT_EQ(names(tableRows(hub)), "ROBIN@Batcave ");
}

TEST_F(TossTest, OtherMailInTheInboundIsLeftAlone) {
  for (const char* name : {"0000fff1.pkt", "x.nxl.bak", "nxl", "a.nxlx", "b.nxl.1x"}) {
    deliver(hub, name, "not the league's");
  }
  const TossReport r = tossHub();
  EXPECT_EQ(r.rejected, 0);
  EXPECT_EQ(filesIn(hub.dir / "in").size(), 5u);
  EXPECT_FALSE(fs::exists(hub.dir / kRejectsFolder));
}

// Links planted in the door directory under the league's own names: the
// files they point at stay as they were, the packets where they are.
TEST_F(TossTest, TheLeaguesOwnFilesAreNeverWrittenThroughALink) {
  const fs::path elsewhere = temp.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_symlink(elsewhere, hub.dir / kRejectsFolder);
  deliver(hub, "bad.nxl", "not signed at all\r\n");
  const TossReport r = tossHub();
  EXPECT_EQ(r.rejected, 1);
  ASSERT_FALSE(r.events.empty());
  EXPECT_NE(r.events.front().text.find("could not be moved aside"), std::string::npos)
      << r.events.front().text;
  EXPECT_TRUE(fs::exists(hub.dir / "in" / "bad.nxl"));
  EXPECT_EQ(filesIn(elsewhere), std::vector<std::string>{});
  fs::remove(hub.dir / "in" / "bad.nxl");

  // Each stands where a good file of its kind is read through it.
  deliver(hub, "a.nxl", goodPacket(20));
  ASSERT_TRUE(tossHub().tableWritten);
  std::int32_t score = 2000;
  for (const char* own : {kLeagueStateName, kLeagueTableName}) {
    SCOPED_TRACE(own);
    fs::rename(hub.dir / own, elsewhere / own);
    fs::create_symlink(elsewhere / own, hub.dir / own);
    const std::string before = bytesOf(elsewhere / own);
    ++score;
    deliver(hub, "a.nxl", goodPacket(static_cast<std::uint64_t>(score), score));
    try {
      tossHub();
      FAIL() << "the toss went through";
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.errorNumber, kPathFileAccessError);
    }
    EXPECT_EQ(bytesOf(elsewhere / own), before);
    EXPECT_TRUE(fs::exists(hub.dir / "in" / "a.nxl"));
    fs::remove(hub.dir / own);
    fs::rename(elsewhere / own, hub.dir / own);
  }
}

// A packet is gone from the inbound only once what it brought is kept.
TEST_F(TossTest, AFailedTossKeepsItsPacketsForTheNext) {
  deliver(hub, "a.nxl", goodPacket(7));
  fs::create_directories(hub.dir / "league.asc");  // the mono bulletin cannot be written
  EXPECT_THROW(tossHub(), DoorFailure);
  EXPECT_EQ(filesIn(hub.dir / "in"), std::vector<std::string>{"a.nxl"});
  EXPECT_EQ(readLeagueState(hub.dir).taken.count(members[0].address), 0u);
  fs::remove(hub.dir / "league.asc");
  const TossReport r = tossHub();
  EXPECT_EQ(r.taken, 1);
  EXPECT_EQ(names(tableRows(hub)), "ROBIN@Batcave ");
  EXPECT_EQ(filesIn(hub.dir / "in"), std::vector<std::string>{});
}

// The table reaches every member once, whenever each can take it: a node
// the mailer kept busy, a board that joined the roster later.
TEST_F(TossTest, AMemberTheTableMissedGetsItAtTheNextTossThoughNothingChanged) {
  const auto queuedFor = [&](const testing::Board& m) {
    return waitingFiles(Outbound{hub.dir / "out", 2}, m.address,
                        "noxlg-table-" + packetFileStem(m.address) + "-");
  };
  testing::writeBytes(hub.dir / "out" / "00fa0002.bsy", "");  // Gotham's session runs
  deliver(hub, "a.nxl", goodPacket(7));
  const TossReport first = tossHub();
  EXPECT_TRUE(first.tableWritten);
  EXPECT_EQ(queuedFor(members[0]).size(), 1u);
  EXPECT_TRUE(queuedFor(members[1]).empty());
  ASSERT_FALSE(first.events.empty());
  EXPECT_NE(first.events.back().text.find("not queued for 2:250/2"), std::string::npos);

  fs::remove(hub.dir / "out" / "00fa0002.bsy");
  const std::vector<fs::path> batcaveBefore = queuedFor(members[0]);
  const TossReport second = tossHub();
  EXPECT_FALSE(second.tableWritten);
  EXPECT_EQ(queuedFor(members[1]).size(), 1u);
  EXPECT_EQ(bytesOf(queuedFor(members[1]).front()), bytesOf(hub.dir / "league.dat"));
  EXPECT_EQ(queuedFor(members[0]), batcaveBefore);

  members.push_back({"Arkham", {2, 250, 3, 0}, temp.path() / "Arkham"});
  fs::create_directories(members.back().dir);
  keys.emplace("Arkham", LeagueKey::create(members.back().dir / kLeagueKeyName));
  testing::writeBytes(hub.dir / kLeagueConfigName, configText(hub));
  tossHub();
  EXPECT_EQ(queuedFor(members.back()).size(), 1u);
  // Once each has it, a toss with nothing new sends nothing again.
  const std::string flows = bytesOf(hub.dir / "out" / "00fa0001.flo");
  tossHub();
  EXPECT_EQ(bytesOf(hub.dir / "out" / "00fa0001.flo"), flows);
}

TEST_F(TossTest, ANewMonthOfTheHubsClockCrownsTheLeader) {
  deliver(hub, "a.nxl", signedBy(members[0], standings(members[0], 7, {player("ROBIN", 1250)})));
  deliver(hub, "b.nxl", signedBy(members[1], standings(members[1], 3, {player("BANE", 2900)})));
  tossHub();
  clock.date = "04-01-1990";
  deliver(hub, "c.nxl", signedBy(members[0], standings(members[0], 8, {player("NEW", 1000)})));
  const TossReport r = tossHub();
  EXPECT_EQ(r.taken, 1);
  const std::optional<Packet> table = readLeagueTable(hub.dir);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->month, "04-1990");
  ASSERT_TRUE(table->champion);
  EXPECT_EQ(table->champion->name, "BANE");
  EXPECT_EQ(table->champion->boardName, "Gotham");
  EXPECT_EQ(table->champion->date, "03-1990");
  EXPECT_EQ(names(table->rows), "NEW@Batcave ");
  EXPECT_NE(r.events.front().text.find("03-1990 is closed: BANE of Gotham"), std::string::npos)
      << r.events.front().text;
  EXPECT_NE(bytesOf(hub.dir / "league.asc").find("BANE of Gotham with $2,900"), std::string::npos);
}

TEST_F(TossTest, TheHubsOwnBoardCountsOnlyInTheLeaguesMonth) {
  Packet own = standings(hub, 0, {player("SYSOP", 1000)});
  tossHub(own);
  EXPECT_EQ(names(tableRows(hub)), "SYSOP@Hub ");
  own.month = "02-1990";
  tossHub(own);
  EXPECT_EQ(names(tableRows(hub)), "");
}

TEST_F(TossTest, AMemberTakesOnlyTheHubsNewestTable) {
  deliver(hub, "a.nxl", goodPacket(7));
  tossHub();
  carryTable(members[0]);
  deliver(hub, "b.nxl", goodPacket(8, 1300));
  ASSERT_TRUE(tossHub().tableWritten);
  // The unsent table was replaced in the outbound: one file waits.
  std::size_t waiting = 0;
  for (const std::string& n : filesIn(hub.dir / "out")) waiting += n.ends_with(".nxl");
  EXPECT_EQ(waiting, members.size());
  carryTable(members[0]);
  const TossReport r = tossMember(members[0]);
  EXPECT_EQ(r.taken, 2);
  EXPECT_EQ(bytesOf(members[0].dir / "league.dat"), bytesOf(hub.dir / "league.dat"));
  EXPECT_EQ(readLeagueState(members[0].dir).tableTaken, readLeagueTable(hub.dir)->sequence);
}

TEST_F(TossTest, AMemberRefusesTablesNotTheHubs) {
  Packet forged = standings(members[1], 99, {});
  forged.kind = PacketKind::table;
  deliver(members[0], "from-gotham.nxl", signedBy(members[1], forged));
  forged.from = hub.address;
  deliver(members[0], "gotham-as-hub.nxl", signedBy(members[1], forged));
  deliver(members[0], "standings.nxl", signedBy(hub, standings(hub, 99, {})));
  const TossReport r = tossMember(members[0]);
  EXPECT_EQ(r.taken, 0);
  EXPECT_EQ(r.rejected, 3);
  EXPECT_FALSE(r.tableWritten);
  EXPECT_FALSE(fs::exists(members[0].dir / "league.dat"));
  EXPECT_EQ(filesIn(members[0].dir / kRejectsFolder),
            (std::vector<std::string>{"from-gotham.nxl", "gotham-as-hub.nxl", "standings.nxl"}));
}

TEST_F(TossTest, AMemberRefusesAnOlderTableAndOneOfAnEarlierMonth) {
  deliver(hub, "a.nxl", goodPacket(7));
  tossHub();
  carryTable(members[0]);
  tossMember(members[0]);
  const std::optional<Packet> taken = readLeagueTable(members[0].dir);
  ASSERT_TRUE(taken);
  Packet old = *taken;
  old.sequence -= 1;
  deliver(members[0], "old.nxl", signedBy(hub, old));
  Packet earlier = *taken;
  earlier.sequence += 1;
  earlier.month = "02-1990";
  deliver(members[0], "earlier.nxl", signedBy(hub, earlier));
  const TossReport r = tossMember(members[0]);
  EXPECT_EQ(r.rejected, 2);
  EXPECT_EQ(bytesOf(members[0].dir / "league.dat"), bytesOf(hub.dir / "league.dat"));
}

TEST(PacketNames, AreTheLeaguesAndTheMailersSecondCopies) {
  for (const char* name : {"a.nxl", "noxlg-2-250-1-7.nxl", "a.nxl.1", "a.nxl.12"}) {
    EXPECT_TRUE(isPacketName(name)) << name;
  }
  for (const char* name : {".nxl", "a.nxl.", "a.nxl.x", "a.nxl1", "a.pkt", "a.NXL"}) {
    EXPECT_FALSE(isPacketName(name)) << name;
  }
}

}  // namespace
}  // namespace nox
