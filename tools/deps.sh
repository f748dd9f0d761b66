#!/bin/sh
# Installs the Debian packages a make target needs and are missing.
#   tools/deps.sh [--list] [--installed FILE] play|test|deb|fuzz|lint
# --list only prints the missing packages, one a line, and installs nothing.
# --installed FILE takes the installed packages from FILE (one name a line)
# instead of asking dpkg.
set -eu

list_only=no
installed_file=
while [ $# -gt 1 ]; do
  case $1 in
    --list) list_only=yes ;;
    --installed) installed_file=$2; shift ;;
    *) break ;;
  esac
  shift
done

play="g++ cmake make libncurses-dev"
case ${1:-} in
  play) wanted=$play ;;
  test) wanted="$play libgtest-dev faketime ninja-build ccache" ;;
  deb) wanted="$play build-essential debhelper dpkg-dev lintian" ;;
  fuzz) wanted="$play clang libclang-rt-dev" ;;
  lint) wanted="$play clang-format clang-tidy" ;;
  *) echo "usage: $0 [--list] [--installed FILE] play|test|deb|fuzz|lint" >&2; exit 2 ;;
esac

installed() {
  if [ -n "$installed_file" ]; then
    cat "$installed_file"
  else
    dpkg-query -W -f '${db:Status-Status} ${Package}\n' 2>/dev/null |
      sed -n 's/^installed //p'
  fi
}

if [ -z "$installed_file" ] && ! command -v dpkg-query >/dev/null 2>&1; then
  echo "Not a Debian system: make sure these are installed: $wanted" >&2
  exit 0
fi

have=$(installed)
missing=
for pkg in $wanted; do
  printf '%s\n' "$have" | grep -Fqx -- "$pkg" || missing="$missing $pkg"
done
missing=${missing# }

if [ $list_only = yes ]; then
  for pkg in $missing; do echo "$pkg"; done
  exit 0
fi
[ -n "$missing" ] || exit 0

echo "make $1 needs these Debian packages: $missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=
elif command -v sudo >/dev/null 2>&1; then
  sudo=sudo
else
  echo "Install them as root, then run make again:" >&2
  echo "  apt-get install -y $missing" >&2
  exit 1
fi
# A fresh system may have no package lists yet.
if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing; then
  $sudo apt-get update &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing || {
    echo "Could not install them; as root run:" >&2
    echo "  apt-get update && apt-get install -y $missing" >&2
    exit 1
  }
fi
