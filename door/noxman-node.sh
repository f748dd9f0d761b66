#!/bin/sh
# noxman-node [OPTION...] DOORDIR N: the door for node N, started in the door
# directory with that node's configuration, DOORDIR/nodeN/Nox.cfg. Options
# (words beginning with --, without blanks) go to noxman; arguments after N
# are ignored, since some BBS packages append their own.
options=
while [ $# -gt 0 ]; do
  case $1 in
    --*) options="$options $1"; shift ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ] || [ -z "$2" ]; then
  echo "usage: noxman-node [OPTION...] DOORDIR NODE" >&2
  exit 2
fi
# BBS packages often start doors with a bare PATH: the noxman installed
# beside this script is the one to run.
here=$(dirname "$(readlink -f "$0")")
cd "$1" || exit 1
# shellcheck disable=SC2086 # each option is one word
exec "$here/noxman" $options "node$2/Nox.cfg"
