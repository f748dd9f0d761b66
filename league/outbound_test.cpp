#include "league/outbound.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace nox {
namespace {

namespace fs = std::filesystem;
using testing::bytesOf;
using testing::writeBytes;

class OutboundTest : public ::testing::Test {
 protected:
  OutboundTest() { fs::create_directories(base()); }
  fs::path base() const { return temp.path() / "outb"; }
  Attached attach(const std::string& name, int patienceMs = 0, const FtnAddress& to = kHub,
                  const fs::path& linkFrom = {}) {
    return attachFile(Outbound{base(), 2}, to, name, "noxlg-2-250-1-", {"line one", name}, linkFrom,
                      patientWait(clock, patienceMs));
  }
  std::string flow() const { return bytesOf(base() / "00fa0000.flo"); }

  static constexpr FtnAddress kHub{2, 250, 0, 0};
  testing::FreshDir temp;
  testing::FakeClock clock;
};

TEST_F(OutboundTest, ListsTheFileForDeletionOnceSent) {
  const Attached a = attach("noxlg-2-250-1-7.nxl");
  ASSERT_TRUE(a.queued);
  EXPECT_EQ(a.file, base() / "noxlg-2-250-1-7.nxl");
  EXPECT_EQ(bytesOf(a.file), "line one\r\nnoxlg-2-250-1-7.nxl\r\n");
  EXPECT_EQ(flow(), "^" + a.file.string() + "\r\n");
  EXPECT_FALSE(fs::exists(base() / "00fa0000.bsy"));
}

TEST_F(OutboundTest, ANewerFileReplacesOneNotYetSentAndKeepsOtherMail) {
  const fs::path sent = base() / "noxlg-2-250-1-5.nxl";
  writeBytes(base() / "00fa0000.flo", "^/var/spool/ftn/outb/1234abcd.su0\r\n~" + sent.string() +
                                          "\r\n#" + (base() / "other.tic").string() + "\r\n");
  const Attached first = attach("noxlg-2-250-1-6.nxl");
  const Attached second = attach("noxlg-2-250-1-7.nxl");
  ASSERT_TRUE(second.queued);
  EXPECT_EQ(first.replaced, 0);
  EXPECT_EQ(second.replaced, 1);
  EXPECT_FALSE(fs::exists(first.file));
  EXPECT_TRUE(fs::exists(second.file));
  EXPECT_EQ(flow(), "^/var/spool/ftn/outb/1234abcd.su0\r\n~" + sent.string() + "\r\n#" +
                        (base() / "other.tic").string() + "\r\n^" + second.file.string() + "\r\n");
  EXPECT_EQ(waitingFiles(Outbound{base(), 2}, kHub, "noxlg-2-250-1-"),
            std::vector<fs::path>{second.file});
}

TEST_F(OutboundTest, WaitsForTheMailersBusyFlagThenGivesUpWritingNothing) {
  writeBytes(base() / "00fa0000.bsy", "");
  const std::int64_t start = clock.nowMs;
  const Attached a = attach("noxlg-2-250-1-7.nxl", 500);
  EXPECT_FALSE(a.queued);
  EXPECT_GE(clock.nowMs - start, 500);
  EXPECT_TRUE(fs::exists(base() / "00fa0000.bsy"));
  EXPECT_FALSE(fs::exists(base() / "00fa0000.flo"));
  EXPECT_FALSE(fs::exists(base() / "noxlg-2-250-1-7.nxl"));
}

TEST_F(OutboundTest, TakesOverAFlagLeftByANoxmanThatIsGone) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  writeBytes(base() / "00fa0000.bsy", "noxman " + std::to_string(gone) + "\n");
  EXPECT_TRUE(attach("noxlg-2-250-1-7.nxl").queued);
  EXPECT_FALSE(fs::exists(base() / "00fa0000.bsy"));
  // One of a running noxman is respected like the mailer's.
  writeBytes(base() / "00fa0000.bsy", "noxman " + std::to_string(::getpid()) + "\n");
  EXPECT_FALSE(attach("noxlg-2-250-1-8.nxl").queued);
}

TEST_F(OutboundTest, MakesTheOutboundsOfOtherZonesAndOfPoints) {
  const Attached zone = attach("noxlg-2-250-1-7.nxl", 0, {1, 100, 2, 0});
  ASSERT_TRUE(zone.queued);
  EXPECT_EQ(zone.file, temp.path() / "outb.001/noxlg-2-250-1-7.nxl");
  EXPECT_TRUE(fs::exists(temp.path() / "outb.001/00640002.flo"));
  const Attached point = attach("noxlg-2-250-1-8.nxl", 0, {2, 250, 1, 4});
  ASSERT_TRUE(point.queued);
  EXPECT_EQ(bytesOf(temp.path() / "outb/00fa0001.pnt/00000004.flo"),
            "^" + (temp.path() / "outb/noxlg-2-250-1-8.nxl").string() + "\r\n");
}

TEST_F(OutboundTest, LinksOneFileForManyNodes) {
  const Attached first = attach("noxlg-table-a.nxl");
  const Attached second = attach("noxlg-table-b.nxl", 0, {2, 250, 2, 0}, first.file);
  ASSERT_TRUE(second.queued);
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat(first.file.c_str(), &a), 0);
  ASSERT_EQ(::stat(second.file.c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  // The mailer deletes one once sent; the other stays whole.
  fs::remove(first.file);
  EXPECT_EQ(bytesOf(second.file), "line one\r\nnoxlg-table-a.nxl\r\n");
}

}  // namespace
}  // namespace nox
