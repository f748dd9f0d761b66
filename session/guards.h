#pragma once
// The connection and time guards.
#include <string_view>

#include "session/events.h"
#include "session/output.h"

namespace nox {

class TextScreen;

// The caller has gone: the line's carrier is lost, or, with no line in use,
// a hang-up signal came (once: not again after a carrier loss).
bool carrierGone(Session& s);
// The caller is gone for good, as a wait for a lock asks it: hung up, the
// line lost, or the door told to stop.
bool callerGone(const Session& s);
// Ends the visit with exitCarrierLost when the caller has gone; a lost line
// is closed first, the local screen cleared and told.
void checkCarrier(Session& s);
void minuteTick(Session& s);
void sysopRecall(Session& s);
void drawStatusLine(Session& s);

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
void sendClosingText(Session& s, const ClosingLayout& layout);
// The local screen's notice that the caller has gone, in light red.
void showCarrierDropped(TextScreen& screen);

}  // namespace nox
