#include "game/player_screens.h"

#include <optional>

#include "files/config_lines.h"
#include "records/player_file.h"
#include "records/player_table.h"
#include "session/output.h"
#include "session/screen_text.h"
#include "session/session.h"

namespace nox {
namespace {

constexpr auto kNoRoomScreen = drawing([] {
  return std::array{
      line({}),
      line({paint::cyan("                    Sorry, there is no room available in"),
            paint::cyan("this game at the time.")}),
      line({}),
      line({paint::yellow("                    Try again later...")}),
  };
});

constexpr auto kOncePerDayScreen = drawing([] {
  return std::array{
      line({}),
      line({paint::white("                        You can only play this NOX door")}),
      line({paint::white("                        once a day...")}),
  };
});

constexpr auto kBeatenLastTimeScreen = drawing([] {
  return std::array{
      line({}),
      line({paint::white("                    Last time on you"),
            paint::red("  got whipped by the Joker!")}),
      line({}),
      line({paint::white("                    Better luck this time!.")}),
      line({}),
      line({}),
  };
});

void keep(Game& g, LoadedTable loaded) {
  g.table = std::move(loaded.table);
  g.player = std::move(loaded.player);
}

}  // namespace

void loadPlayerFile(Game& g) {
  keep(g, g.playerFile.load(g.session.state.userName));
}

void refuseOncePerDay(Session& t) {
  drawRows(t, kOncePerDayScreen);
  endVisit(t, exitOncePerDay);
}

void admitPlayer(Game& g) {
  AdmissionResult result = g.playerFile.admit(g.session.state.userName, g.session.state.playLimit);
  keep(g, {std::move(result.table), std::move(result.player)});
  switch (result.admission) {
    case Admission::noRoom:
      drawRows(g.session, kNoRoomScreen);
      endVisit(g.session, exitNoRoom);
    case Admission::created:
      sendLine(g.session);
      return;
    case Admission::oncePerDay:
      refuseOncePerDay(g.session);
    case Admission::beatenLastTime:
      clearBoth(g.session);
      drawRows(g.session, kBeatenLastTimeScreen);
      pausePrompt(g.session);
      return;
    case Admission::admitted:
      return;
  }
}

void saveRecords(Game& g) {
  sendLine(g.session);
  sendLineIn(g.session, Colour::white, "                         Updating Records...");
  std::optional<BulletinPaths> bulletins;
  if (g.session.state.runMode == RunMode::bbs) {
    bulletins = BulletinPaths{g.session.state.colorBulletinPath, g.session.state.monoBulletinPath};
  }
  g.table = g.playerFile.save(g.session.state.userName, g.player, bulletins);
}

}  // namespace nox
