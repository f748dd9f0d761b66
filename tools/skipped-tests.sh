#!/bin/sh
# The last line of make test: which tests of the last ctest run in BUILD were
# skipped, each first with the reason it printed.
log=${1:-build}/Testing/Temporary/LastTest.log
[ -f "$log" ] || { echo "Skipped tests: unknown (no $log)"; exit 0; }
awk '
  /^[0-9]+\/[0-9]+ Testing: / { name = $3; next }
  /: Skipped$/ { want = 1; next }
  want { if ($0 ~ /^\[  SKIPPED \]/) $0 = "(no reason given)"
         printf "Skipped %s: %s\n", name, $0; list = list (n++ ? ", " : "") name; want = 0 }
  END { if (n) printf "Skipped tests (%d): %s\n", n, list; else print "Skipped tests: none" }
' "$log"
