#!/bin/sh
# make, on a system that may not have it yet: installs make and the Debian
# packages the target needs (tools/deps.sh), then runs make with the same
# arguments.   ./make.sh play   ./make.sh test
set -eu
cd "$(dirname "$0")"

target=all
for arg in "$@"; do
  case $arg in
    -* | *=*) ;;
    *) target=$arg; break ;;
  esac
done
case $target in
  play | programs | install | uninstall | clean) needs=play ;;
  deb | fuzz | lint) needs=$target ;;
  *) needs="test" ;;
esac

tools/deps.sh "$needs"
exec make "$@"
