#!/bin/sh
# noxman-node [OPTION...] DOORDIR [N] [MORE...]: the door for node N, started
# in the door directory. Node N's own configuration DOORDIR/nodeN/Nox.cfg is
# used when the directory nodeN is there, else the one DOORDIR/Nox.cfg of
# every node; either way the door is told it runs as node N (--node=N).
# N is the first argument after DOORDIR, so a BBS with one door entry for
# every node may append it ("NODE SOCKET"); what follows it is ignored.
# Options go to noxman, as "--name=value" or "--name value"; a relative
# --dropfile is taken from where the BBS started us, not from DOORDIR.
usage() {
  echo "usage: noxman-node [OPTION...] DOORDIR [NODE] [IGNORED...]" >&2
  exit 2
}
# The options of noxman whose value may be the next word.
takes_value() {
  case $1 in
    --charset | --dropfile | --node | --telnet) return 0 ;;
  esac
  return 1
}
absolute() {
  case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}

set -f
count=0
node_option=
while [ $# -gt 0 ]; do
  case $1 in
    --*=*) name=${1%%=*} value=${1#*=} ;;
    --*)
      name=$1
      if takes_value "$1"; then
        [ $# -ge 2 ] || usage
        value=$2
        shift
      else
        value=
      fi
      ;;
    *) break ;;
  esac
  shift
  if [ "$name" = --dropfile ] && [ -n "$value" ]; then value=$(absolute "$value"); fi
  if [ "$name" = --node ]; then node_option=$value; fi
  # Each option travels as one positional word, blanks in a path and all.
  count=$((count + 1))
  if takes_value "$name"; then
    eval "option_$count=\$name=\$value"
  else
    eval "option_$count=\$name"
  fi
done
if [ $# -lt 1 ] || [ -z "$1" ]; then usage; fi
door_dir=$1
node=${2-}
case $node in
  *[!0-9]*)
    echo "noxman-node: the node is a number, not \"$node\"" >&2
    exit 2
    ;;
esac
if [ -n "$node" ] && [ -n "$node_option" ] && [ "$node" != "$node_option" ]; then
  echo "noxman-node: --node=$node_option and the node argument $node differ" >&2
  exit 2
fi
[ -n "$node" ] || node=$node_option

# BBS packages often start doors with a bare PATH: the noxman installed
# beside this script is the one to run.
here=$(dirname "$(readlink -f "$0")")
cd "$door_dir" || exit 1
config=Nox.cfg
if [ -n "$node" ] && [ -d "node$node" ]; then config="node$node/Nox.cfg"; fi

# The options back into the positional words, then the node and the path.
shift $#
i=1
while [ "$i" -le "$count" ]; do
  eval "set -- \"\$@\" \"\$option_$i\""
  i=$((i + 1))
done
if [ -n "$node" ] && [ -z "$node_option" ]; then set -- "$@" "--node=$node"; fi
exec "$here/noxman" "$@" "$config"
