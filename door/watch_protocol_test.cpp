// The watch's messages and screens, and who may watch at all.
#include "door/watch_protocol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/text_screen.h"
#include "door/watch_socket.h"

namespace nox {
namespace {

std::vector<WatchMessage> readAll(WatchReader& in) {
  std::vector<WatchMessage> got;
  while (std::optional<WatchMessage> m = in.next()) got.push_back(std::move(*m));
  return got;
}

TEST(WatchReader, HandsOutWholeMessagesHoweverTheBytesArrive) {
  const std::string body(300, 'x');  // a length past one byte
  const std::string stream = watchMessage(WatchKind::key, "y") + watchMessage(WatchKind::recall) +
                             watchMessage(WatchKind::ended, body);
  for (const std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    WatchReader in;
    std::vector<WatchMessage> got;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      in.push(std::string_view(stream).substr(at, piece));
      for (WatchMessage& m : readAll(in)) got.push_back(std::move(m));
    }
    ASSERT_EQ(got.size(), 3u) << piece;
    EXPECT_EQ(got[0].kind, WatchKind::key);
    EXPECT_EQ(got[0].body, "y");
    EXPECT_EQ(got[1].kind, WatchKind::recall);
    EXPECT_EQ(got[1].body, "");
    EXPECT_EQ(got[2].kind, WatchKind::ended);
    EXPECT_EQ(got[2].body, body);
    EXPECT_FALSE(in.broken());
  }
}

TEST(WatchReader, BytesOfAnotherProtocolBreakItForGood) {
  const std::string tooLong = std::string("E") + static_cast<char>(0x20) + '\x01';  // 8193 bytes
  for (const std::string& stream : {std::string("GET / HTTP/1.0\r\n"), tooLong}) {
    WatchReader in;
    in.push(stream);
    EXPECT_FALSE(in.next().has_value()) << stream;
    EXPECT_TRUE(in.broken()) << stream;
    in.push(watchMessage(WatchKind::recall));
    EXPECT_FALSE(in.next().has_value()) << "nothing after the break counts";
  }
}

TEST(WatchFrame, CarriesEveryCellTheWindowAndTheCursor) {
  TextScreen shown;
  shown.setColour(pcWhite, pcBlue);
  shown.moveCursor(24, 1);
  shown.write("status \xc9\xcd\xbb");
  shown.setWindow(23);
  shown.setColour(pcLightRed, pcBlack);
  shown.write("Sysop has requested");
  shown.moveCursor(7, 80);
  shown.showCursor(false);

  TextScreen mirror;
  ASSERT_TRUE(loadScreenFrame(screenFrame(shown), mirror));
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      EXPECT_EQ(mirror.charAt(r, c), shown.charAt(r, c)) << r << "," << c;
      EXPECT_EQ(mirror.attributeAt(r, c), shown.attributeAt(r, c)) << r << "," << c;
    }
  }
  EXPECT_EQ(mirror.windowBottom(), 23);
  EXPECT_EQ(mirror.cursorRow(), 7);
  EXPECT_EQ(mirror.cursorCol(), 80);
  EXPECT_FALSE(mirror.cursorVisible());
}

TEST(WatchFrame, WhatIsNoFrameLeavesTheScreenAlone) {
  const std::string good = screenFrame(TextScreen());
  const std::size_t tail = good.size() - 4;  // window, row, column, visible
  struct Case {
    const char* what;
    std::size_t at;
    char byte;
  };
  const Case cases[] = {{"window row 0", tail, 0},
                        {"window row 26", tail, 26},
                        {"cursor row 0", tail + 1, 0},
                        {"cursor column 81", tail + 2, 81},
                        {"visible 2", tail + 3, 2}};
  for (const Case& c : cases) {
    std::string bad = good;
    bad[c.at] = c.byte;
    TextScreen screen;
    screen.write("kept");
    const std::uint64_t before = screen.version();
    EXPECT_FALSE(loadScreenFrame(bad, screen)) << c.what;
    EXPECT_EQ(screen.version(), before) << c.what;
  }
  TextScreen screen;
  EXPECT_FALSE(loadScreenFrame(good.substr(1), screen)) << "a frame of another size";
  EXPECT_FALSE(loadScreenFrame(good + "x", screen));
}

TEST(WatchKeys, OneKeyAsTheConsoleHandsItOut) {
  struct Case {
    std::string body;
    bool key;
  };
  const Case cases[] = {{"y", true},
                        {"\r", true},
                        {std::string("\0H", 2), true},
                        {"", false},
                        {std::string(1, '\0'), false},
                        {"yz", false},
                        {std::string("\0\0", 2), false},
                        {std::string("\0Hx", 3), false}};
  for (const Case& c : cases) EXPECT_EQ(isConsoleKey(c.body), c.key) << c.body.size();
}

TEST(WhoMayWatch, OnlyThoseWhoMayWriteTheDoorsFiles) {
  struct stat dir {};
  dir.st_uid = 1000;  // the BBS's user owns the door directory
  dir.st_gid = 500;   // the sysops' group
  const uid_t door = 1001;
  struct Case {
    const char* who;
    PeerIdentity peer;
    mode_t mode;
    bool may;
  };
  const Case cases[] = {
      {"root", {0, 0, {}, 1}, 0755, true},
      {"the door's own user", {1001, 1001, {}, 1}, 0755, true},
      {"the directory's owner", {1000, 1000, {}, 1}, 0555, true},
      {"its group, primary", {2000, 500, {}, 1}, 0775, true},
      {"its group, supplementary", {2000, 2000, {7, 500}, 1}, 0775, true},
      {"its group, which may not write", {2000, 500, {}, 1}, 0755, false},
      {"another user", {2000, 2000, {7}, 1}, 0775, false},
      {"another user, the directory open to all", {2000, 2000, {}, 1}, 0777, false},
  };
  for (const Case& c : cases) {
    dir.st_mode = S_IFDIR | c.mode;
    const std::string why = whyNotAWatcher(c.peer, dir, door);
    EXPECT_EQ(why.empty(), c.may) << c.who << ": " << why;
  }
}

}  // namespace
}  // namespace nox
