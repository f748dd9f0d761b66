#include "door/watch_service.h"

#include "door/door.h"
#include "door/presence.h"
#include "door/visit_log.h"

namespace nox {
namespace {

// The record says how many watch; a count of one digit changes one byte,
// which readers see whole without a lock.
void recordWatchers(Door& d, int watchers) {
  if (!d.presence) return;
  std::optional<VisitRecord> record = parseRecord(d.presence->contents());
  if (!record || record->watchers == watchers) return;
  record->watchers = watchers;
  if (!d.presence->rewrite(recordText(*record))) {
    logLine(d, "watch: the count of watchers could not be written to " +
                   std::string(kPresenceDirName) + "/" + d.presence->name());
  }
}

}  // namespace

void offerWatch(Door& d) {
  if (!d.presence || !d.console.headless()) return;
  d.console.serve(watchPointPath(kPresenceDirName, d.presence->name()),
                  {[&d](const std::string& text) { logLine(d, text); },
                   [&d](int watchers) { recordWatchers(d, watchers); }});
}

void endWatch(Door& d) {
  d.console.finish(endingWords(d.session.exitReason));
}

std::string endingWords(ExitReason reason) {
  return std::string(exitReasonWords(reason)) + " (exit reason " + std::to_string(reason) + ")";
}

}  // namespace nox
