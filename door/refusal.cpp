#include "door/refusal.h"

#include <utility>

namespace nox {
namespace {

struct RefusalRow {
  Refusal why;
  int errorNumber;
  std::string_view callerText;
};

constexpr RefusalRow kRefusals[] = {
    {Refusal::outsideDoorDirectory, kFileNotFound,
     "The door was started outside its own directory."},
    {Refusal::otherNodesDropFile, kBadFileMode,
     "The BBS handed this node the caller file of another node."},
    {Refusal::dropFileMisfit, kBadFileMode,
     "The BBS's caller file is not of the kind the door is set up for."},
    {Refusal::portReachesNoLine, kDeviceUnavailable,
     "The door's port setting reaches no line, so it cannot play with you."},
    {Refusal::noLocalConsole, kDeviceUnavailable,
     "A local logon needs a terminal that can show the door's 80x25 screen."},
    {Refusal::bulletinOverOwnFile, kBadFileName,
     "A bulletin path of the door's set-up names one of the door's own files."},
};

const RefusalRow& rowOf(Refusal why) {
  for (const RefusalRow& row : kRefusals) {
    if (row.why == why) return row;
  }
  return kRefusals[0];
}

}  // namespace

DoorFailure refusal(Refusal why, std::string path, std::string operation, std::string reason) {
  const RefusalRow& row = rowOf(why);
  DoorFailure failure(row.errorNumber, std::move(path), std::move(operation), std::move(reason));
  failure.callerText = row.callerText;
  return failure;
}

std::string_view refusalCallerText(Refusal why) {
  return rowOf(why).callerText;
}

}  // namespace nox
