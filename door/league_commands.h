#pragma once
// The league's commands and the send after a visit: the door's side of
// league/, run in the door directory. Each tells on standard output what it
// did and in nox.log what it changed.
#include <string>

#include "door/maintenance.h"

namespace nox {

inline constexpr int kMailerBusy = 5;  // the mailer held the node's busy flag too long

// --league-key [CFG]: makes league.key when there is none, then prints the
// line for the other side's league.cfg.
int leagueKeyCommand(const MaintenanceCall& call);
// --league-send [CFG]: a member's standings into the outbound for the hub.
int leagueSendCommand(const MaintenanceCall& call);
// --league-toss [CFG]: the packets of the inbound taken, on the hub or a member.
int leagueTossCommand(const MaintenanceCall& call);
// --league [CFG]: the league table as this board last kept it.
int leagueShowCommand(const MaintenanceCall& call);

// After a saved visit, once the caller's line is closed: a member sends its
// standings from a process of its own, so the BBS has the caller back at
// once. Does nothing without a league.cfg.
void sendLeagueAfterVisit(const std::string& bbsName);

}  // namespace nox
