#!/bin/sh
# noxman-node DOORDIR N: the door for node N, started in the door directory
# with that node's configuration, DOORDIR/nodeN/Nox.cfg. Arguments after N
# are ignored (some BBS packages append their own).
if [ $# -lt 2 ] || [ -z "$2" ]; then
  echo "usage: noxman-node DOORDIR NODE" >&2
  exit 2
fi
# BBS packages often start doors with a bare PATH: the noxman installed
# beside this script is the one to run.
here=$(dirname "$(readlink -f "$0")")
cd "$1" || exit 1
exec "$here/noxman" "node$2/Nox.cfg"
