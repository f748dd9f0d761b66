#include "league/packet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/text_rules.h"
#include "league/league_error.h"
#include "league/league_key.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

using testing::FreshDir;
using testing::joinedLines;

LeagueRow row(std::string name, std::int32_t score, std::string date = "03-14-1990") {
  return LeagueRow{{}, {}, std::move(name), std::move(date), score};
}

Packet sampleStandings() {
  Packet p;
  p.from = {2, 250, 1, 0};
  p.league = "Friday League";
  p.board = "The Batcave";
  p.month = "03-1990";
  p.sequence = 17;
  p.champion = row("JOKER", 5000, "03-01-1990");
  // A DORINFO caller without a last name keeps the blank nox.dat holds.
  p.rows = {row("ROBIN", 1250), row("Mary Jones", -250), row("NEW", 1000, ""), row("JOHN ", 0)};
  return p;
}

Packet sampleTable() {
  Packet p;
  p.kind = PacketKind::table;
  p.from = {2, 250, 0, 0};
  p.league = "Friday League";
  p.board = "Hub";
  p.month = "03-1990";
  p.sequence = 4;
  p.champion = LeagueRow{{2, 250, 2, 0}, "Gotham", "ALFRED", "02-1990", 9000};
  p.rows = {LeagueRow{{2, 250, 1, 0}, "The Batcave", "ROBIN", "03-14-1990", 1250},
            LeagueRow{{2, 250, 2, 3}, "Gotham", "BANE", "03-02-1990", 0}};
  return p;
}

class PacketTest : public ::testing::Test {
 protected:
  std::string text(const Packet& p) { return joinedLines(signedPacketLines(p, key), "\r\n"); }
  FreshDir temp;
  LeagueKey key = LeagueKey::create(temp.path() / "league.key");
};

TEST_F(PacketTest, ReadsBackWhatItWrote) {
  for (const Packet& sent : {sampleStandings(), sampleTable()}) {
    const std::string bytes = text(sent);
    const auto parts = splitSignature(bytes);
    ASSERT_TRUE(parts);
    EXPECT_TRUE(signatureValid(parts->body, parts->signature, key.publicKey()));
    EXPECT_EQ(claimedSender(parts->body), sent.from);
    std::string problem;
    const auto read = parsePacketBody(parts->body, sent.kind, problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(*read, sent);
  }
}

TEST_F(PacketTest, StandsAsTheFormatSays) {
  const std::string bytes = text(sampleStandings());
  EXPECT_EQ(bytes.substr(0, bytes.find("signature ")),
            "noxman league 1\r\nkind standings\r\nfrom 2:250/1\r\nleague Friday League\r\n"
            "board The Batcave\r\nmonth 03-1990\r\nsequence 17\r\n"
            "champion \"JOKER\",\"03-01-1990\",\" 5000\"\r\n"
            "player \"ROBIN\",\"03-14-1990\",\" 1250\"\r\n"
            "player \"Mary Jones\",\"03-14-1990\",\"-250\"\r\nplayer \"NEW\",\"\",\" 1000\"\r\n"
            "player \"JOHN \",\"03-14-1990\",\" 0\"\r\n");
}

TEST_F(PacketTest, AnyChangedByteBreaksTheSignature) {
  const std::string bytes = text(sampleStandings());
  const std::size_t signatureAt = bytes.find("signature ");
  for (std::size_t at = 0; at < signatureAt; ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    // A line end changed leaves no signature line to find: refused too.
    const auto parts = splitSignature(changed);
    EXPECT_TRUE(!parts || !signatureValid(parts->body, parts->signature, key.publicKey())) << at;
  }
}

TEST_F(PacketTest, AnotherKeysSignatureIsNotThisOnes) {
  const LeagueKey other = LeagueKey::create(temp.path() / "other.key");
  const std::string bytes = joinedLines(signedPacketLines(sampleStandings(), other), "\r\n");
  const auto parts = splitSignature(bytes);
  ASSERT_TRUE(parts);
  EXPECT_FALSE(signatureValid(parts->body, parts->signature, key.publicKey()));
  EXPECT_TRUE(signatureValid(parts->body, parts->signature, other.publicKey()));
  EXPECT_FALSE(signatureValid(parts->body, "not base64 at all", key.publicKey()));
}

struct BadBody {
  const char* name;
  std::string from;  // replaced in the good body
  std::string to;
};

class BadBodies : public ::testing::TestWithParam<BadBody> {};

TEST_P(BadBodies, AreRefusedWithTheirLine) {
  const BadBody& c = GetParam();
  std::string body =
      "noxman league 1\r\nkind standings\r\nfrom 2:250/1\r\nleague L\r\nboard B\r\n"
      "month 03-1990\r\nsequence 17\r\nchampion \"J\",\"03-01-1990\",\" 5000\"\r\n"
      "player \"ROBIN\",\"03-14-1990\",\" 1250\"\r\n";
  const std::size_t at = body.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.name;
  body.replace(at, c.from.size(), c.to);
  std::string problem;
  EXPECT_FALSE(parsePacketBody(body, PacketKind::standings, problem)) << c.name;
  EXPECT_TRUE(problem.starts_with("line ")) << c.name << ": " << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadBodies,
    ::testing::Values(
        BadBody{"otherVersion", "league 1", "league 2"},
        BadBody{"tableKind", "kind standings", "kind table"},
        BadBody{"badSender", "from 2:250/1", "from 2:250"},
        BadBody{"senderPadded", "from 2:250/1", "from 2:250/01"},
        BadBody{"noLeague", "league L\r\n", "league \r\n"},
        BadBody{"controlInBoard", "board B", "board B\x1b[2J"},
        BadBody{"monthThirteen", "month 03-1990", "month 13-1990"},
        BadBody{"monthAsDate", "month 03-1990", "month 03-01-1990"},
        BadBody{"sequenceWord", "sequence 17", "sequence seventeen"},
        BadBody{"sequenceHuge", "sequence 17", "sequence 1234567890123456789"},
        BadBody{"negativeSequence", "sequence 17", "sequence -1"},
        BadBody{"sequenceLeadingZero", "sequence 17", "sequence 017"},
        BadBody{"headerOutOfOrder", "league L\r\nboard B", "board B\r\nleague L"},
        BadBody{"championLast",
                "champion \"J\",\"03-01-1990\",\" 5000\"\r\nplayer \"ROBIN\","
                "\"03-14-1990\",\" 1250\"",
                "player \"ROBIN\",\"03-14-1990\",\" 1250\"\r\nchampion \"J\",\"03-01-1990\","
                "\" 5000\""},
        BadBody{"unknownLine", "player \"ROBIN\"", "joker \"ROBIN\""},
        BadBody{"fourFields", "\" 1250\"", "\" 1250\",\"x\""},
        BadBody{"unquoted", "\"ROBIN\"", "ROBIN"},
        BadBody{"blankAfterComma", "\",\"03-14-1990\"", "\", \"03-14-1990\""},
        BadBody{"emptyName", "\"ROBIN\"", "\"\""}, BadBody{"blanksName", "\"ROBIN\"", "\"   \""},
        BadBody{"nameLongerThanKept", "\"ROBIN\"",
                "\"" + std::string(kLongestName + 1, 'R') + "\""},
        BadBody{"badDate", "03-14-1990", "3/14/1990"},
        BadBody{"scoreWithoutBlank", "\" 1250\"", "\"1250\""},
        BadBody{"scoreTooLarge", "\" 1250\"", "\" 99999999999\""},
        BadBody{"scoreBeyond32Bits", "\" 1250\"", "\" 2147483648\""},
        BadBody{"scoreWithLetters", "\" 1250\"", "\" 12x0\""},
        BadBody{"bareLineFeed", "1250\"\r\n", "1250\"\n"},
        BadBody{"noLineEnd", "1250\"\r\n", "1250\""}),
    [](const ::testing::TestParamInfo<BadBody>& p) { return std::string(p.param.name); });

TEST(PacketLimitsTest, RefuseMorePlayersThanABoardHoldsAndOverlongLines) {
  std::string body =
      "noxman league 1\r\nkind standings\r\nfrom 2:250/1\r\nleague L\r\nboard B\r\n"
      "month 03-1990\r\nsequence 1\r\n";
  std::string problem;
  for (std::size_t n = 0; n < kStandingsLimits.rows; ++n) {
    body += "player \"P" + std::to_string(n) + "\",\"03-14-1990\",\" 1\"\r\n";
  }
  EXPECT_TRUE(parsePacketBody(body, PacketKind::standings, problem)) << problem;
  EXPECT_FALSE(parsePacketBody(body + "player \"ONE MORE\",\"03-14-1990\",\" 1\"\r\n",
                               PacketKind::standings, problem));
  EXPECT_NE(problem.find("too many players"), std::string::npos) << problem;
  const std::string longName(kLongestLine, 'A');
  EXPECT_FALSE(parsePacketBody(
      body.substr(0, body.find("player")) + "player \"" + longName + "\",\"03-14-1990\",\" 1\"\r\n",
      PacketKind::standings, problem));
  EXPECT_NE(problem.find("too long"), std::string::npos) << problem;
}

TEST(SignatureSplit, NeedsTheSignatureAsTheLastWholeLine) {
  EXPECT_FALSE(splitSignature(""));
  EXPECT_FALSE(splitSignature("signature abc\r\n"));  // nothing signed
  EXPECT_FALSE(splitSignature("noxman league 1\r\nsignature abc"));
  EXPECT_FALSE(splitSignature("noxman league 1\r\nsignature abc\r\nplayer\r\n"));
  const auto parts = splitSignature("a\r\nb\r\nsignature xyz\r\n");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->body, "a\r\nb\r\n");
  EXPECT_EQ(parts->signature, "xyz");
}

TEST(MonthOfDate, TakesMonthAndYear) {
  EXPECT_EQ(monthOfDate("03-15-1990"), "03-1990");
  EXPECT_EQ(monthOfDate(""), "");
  EXPECT_EQ(monthOfDate("3-15-1990"), "");
}

class KeyFile : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return temp.path() / "league.key"; }
  FreshDir temp;
};

TEST_F(KeyFile, IsMadeForItsOwnerAloneAndReadsBackTheSameKey) {
  const PublicKey made = LeagueKey::create(path()).publicKey();
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(LeagueKey::read(path()).publicKey(), made);
  EXPECT_EQ(keyFileProblem(path()), "");
  EXPECT_EQ(parsePublicKey(publicKeyText(made)), made);
}

TEST_F(KeyFile, IsNeverMadeOverAFileOrThroughALink) {
  testing::writeBytes(path(), "sysop's own file\n");
  EXPECT_ANY_THROW(LeagueKey::create(path()));
  EXPECT_EQ(testing::bytesOf(path()), "sysop's own file\n");
  std::filesystem::remove(path());
  std::filesystem::create_symlink(temp.path() / "elsewhere", path());
  EXPECT_ANY_THROW(LeagueKey::create(path()));
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "elsewhere"));
}

TEST_F(KeyFile, RefusesLooserModesLinksAndDamage) {
  LeagueKey::create(path());
  for (const mode_t mode : {0640, 0604, 0660, 0644}) {
    ::chmod(path().c_str(), mode);
    EXPECT_THROW(LeagueKey::read(path()), LeagueError) << std::oct << mode;
    EXPECT_NE(keyFileProblem(path()), "") << std::oct << mode;
  }
  ::chmod(path().c_str(), 0400);
  EXPECT_NO_THROW(LeagueKey::read(path()));
  const std::filesystem::path link = temp.path() / "link.key";
  std::filesystem::create_symlink(path(), link);
  EXPECT_THROW(LeagueKey::read(link), LeagueError);
  EXPECT_EQ(keyFileProblem(link), "it is a link");
  std::string damaged = testing::bytesOf(path());
  damaged[damaged.size() - 3] = '*';
  ::chmod(path().c_str(), 0600);
  testing::writeBytes(path(), damaged);
  EXPECT_THROW(LeagueKey::read(path()), LeagueError);
}

TEST(PublicKeyText, TakesOnlyAWholeKey) {
  EXPECT_FALSE(parsePublicKey(""));
  EXPECT_FALSE(parsePublicKey("abc"));
  EXPECT_FALSE(parsePublicKey(std::string(43, '*')));
  EXPECT_FALSE(parsePublicKey(std::string(44, 'A')));
  EXPECT_TRUE(parsePublicKey(std::string(43, 'A')));
}

}  // namespace
}  // namespace nox
