#pragma once
// The connection and time guards, and the delivery of the two trap events.
#include <string_view>

#include "session/output.h"
#include "session/terminal.h"

namespace nox {

void checkCarrier(Terminal& t);
void minuteTick(Terminal& t);
void sysopRecall(Terminal& t);
void drawStatusLine(Terminal& t);

// Arming: F10 bound to sysopRecall; a 60-second timer bound to minuteTick,
// counted from now.
void armSysopTrap(Terminal& t);
void armTimerTrap(Terminal& t);
// Runs the handlers of events that are due. Called only between steps (the
// start of every polling pass of readInput), never inside an operation.
void deliverPendingEvents(Terminal& t);
// Milliseconds until the next tick is due (0 when overdue); -1 when unarmed.
std::int64_t msUntilNextTick(Terminal& t);

inline constexpr std::int64_t kTickMs = 60'000;

inline constexpr std::string_view kCarrierDroppedText = "Carrier Dropped !!!";
inline constexpr std::string_view kClosingText = "Closing the ";
inline constexpr std::string_view kReturningText = "Door and Returning to ";

// How a closing text is set: the indent of its two lines and the colour of
// the board's name.
struct ClosingLayout {
  std::string_view closingIndent;
  std::string_view waitIndent;
  Colour placeColour;
};

// "Closing the Door and Returning to <BBS name>" and "Please Wait..." with
// the empty line after them, the last words of a visit.
void sendClosingText(Terminal& t, const ClosingLayout& layout);
// The local screen's notice that the caller has gone, in light red.
void showCarrierDropped(TextScreen& screen);

}  // namespace nox
