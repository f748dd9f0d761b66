#!/bin/sh
# Installs the Debian packages a target needs and are missing.
#   tools/deps.sh [--list] [--installed FILE] TARGET
# TARGET is a make target (play, test, deb, fuzz, lint), ci (what .ci/run
# runs beyond them) or fresh (tools/fresh-debian.sh).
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

play="g++ cmake make pkgconf libncurses-dev libsodium-dev"
case ${1:-} in
  play) wanted=$play ;;
  test) wanted="$play libgtest-dev faketime ninja-build ccache binkd" ;;
  deb) wanted="$play build-essential debhelper dpkg-dev" ;;
  fuzz) wanted="$play clang libclang-rt-dev" ;;
  lint) wanted="$play clang-format clang-tidy" ;;
  ci) wanted="lintian" ;;
  fresh) wanted="mmdebstrap tmux" ;;
  *) echo "usage: $0 [--list] [--installed FILE] play|test|deb|fuzz|lint|ci|fresh" >&2; exit 2 ;;
esac
case $1 in
  ci) asker=.ci/run ;;
  fresh) asker=tools/fresh-debian.sh ;;
  *) asker="make $1" ;;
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

echo "$asker needs these Debian packages: $missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=
elif command -v sudo >/dev/null 2>&1; then
  sudo=sudo
else
  sudo=none
fi

apt_get() {
  # shellcheck disable=SC2086 # $sudo is empty or one word
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -qq "$@"
}

# A fresh system has no package lists at all, so nothing can be installed
# before they are fetched. A simulation needs no root and prints nothing.
# shellcheck disable=SC2086 # one word a package
lists_will_do() { apt-get -qq --simulate install $missing >/dev/null 2>&1; }
install_line="apt-get install -y --no-install-recommends $missing"

if [ "$sudo" = none ]; then
  lists_will_do || install_line="apt-get update && $install_line"
  echo "Install them as root, then try again:" >&2
  echo "  $install_line" >&2
  exit 1
fi

fetch_lists() {
  echo "Fetching the package lists (apt-get update)..."
  apt_get update
}

# dpkg's lines of every package unpacked go to the captured output and are
# shown only when the install fails; apt's own errors reach stderr as they are.
install_missing() {
  echo "Installing them..."
  # shellcheck disable=SC2086 # one word a package
  log=$(apt_get -y --no-install-recommends install $missing) && return 0
  printf '%s\n' "$log" >&2
  return 1
}

fetched=no
if ! lists_will_do; then
  fetch_lists || { echo "Could not fetch the package lists (apt-get said why)." >&2; exit 1; }
  fetched=yes
fi
# Lists that are there but old name files the mirror no longer has.
if ! install_missing; then
  if [ $fetched = yes ] || ! fetch_lists || ! install_missing; then
    echo "Could not install them; as root run:" >&2
    echo "  apt-get update && $install_line" >&2
    exit 1
  fi
fi
count=$(printf '%s\n' "$log" | grep -c '^Setting up ') || true
[ "$count" = 1 ] && noun=package || noun=packages
echo "Installed $missing: $count $noun set up in all."
