#!/bin/sh
# The README's first commands on a fresh minimal Debian: a root file system
# of Debian's minbase variant (no make, no compiler, no package lists) with
# this tree copied to /srv/noxman, and in it
#   1. a user without root or sudo runs ./make.sh play: the one line to run
#      as root, and nothing installed;
#   2. root runs ./make.sh play in a terminal (tmux), plays to the main menu
#      and leaves with 4;
#   3. root runs ./make.sh test;
#   4. root runs make install and make uninstall;
#   5. root runs ./make.sh deb (which must build no test or benchmark),
#      installs the package, starts it and purges it.
# It downloads some hundreds of MB and takes many minutes, so it is no part
# of make test. Run it as root:
#   tools/fresh-debian.sh [SUITE]        SUITE: bookworm (default), trixie
# KEEP=yes keeps the root file system and the logs; JOBS=N as for make.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)

# FS USER CMD...: CMD run in the root file system FS as USER (root when
# empty), with its own /proc and the host's /dev (the tests open
# pseudo-terminals); the mounts live in this command's namespace alone, so
# none is left when FS is removed.
in_fs() {
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --mount --pid --fork sh -euc '
    fs=$1; user=$2; shift 2
    mount --make-rprivate /
    mount -t proc proc "$fs/proc"
    mount --rbind /dev "$fs/dev"
    exec chroot ${user:+--userspec=$user} "$fs" "$@"' sh "$@"
}
# FS CMD...: CMD run as root in FS, in /srv/noxman, with a clean environment.
as_root() {
  fs_of_step=$1; shift
  in_fs "$fs_of_step" "" /usr/bin/env -i HOME=/root TERM="${TERM:-screen}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    sh -c 'cd /srv/noxman && exec "$@"' sh "$@"
}
# The tmux pane of the play step comes back here for its one command.
if [ "${1:-}" = --as-root-in ]; then
  shift
  as_root "$@"
  exit
fi

suite=${1:-bookworm}
jobs=${JOBS:-6}
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: run it as root: it makes a root file system and changes into it" >&2
  exit 2
fi
"$here/tools/deps.sh" fresh

work=$(mktemp -d "${TMPDIR:-/var/tmp}/nox-fresh-XXXXXX")
fs=$work/root
pane=nox-fresh-$$
finish() {
  tmux kill-session -t "$pane" 2>/dev/null || true
  if [ "${KEEP:-}" = yes ]; then echo "Kept $work"; else rm -rf "$work"; fi
}
trap finish EXIT
trap 'exit 130' INT TERM

step() { printf '\n== %s\n' "$*"; }

step "a minbase $suite in $fs"
mmdebstrap --quiet --variant=minbase "$suite" "$fs"
lists=$(find "$fs/var/lib/apt/lists" -name '*Packages*' | wc -l)
echo "package lists: $lists; make: $(test -e "$fs/usr/bin/make" && echo there || echo missing)"
mkdir -p "$fs/srv/noxman"
# What a clone would hold, with the changes not committed yet.
git -C "$here" ls-files -z --cached --others --exclude-standard |
  tar -C "$here" --null --no-recursion -T - -cf - | tar -xf - -C "$fs/srv/noxman"

step "a user without root or sudo: ./make.sh play"
set +e
in_fs "$fs" nobody:nogroup /usr/bin/env -i HOME=/nonexistent PATH=/usr/bin:/bin \
  sh -c 'cd /srv/noxman && ./make.sh play' >"$work/user.log" 2>&1
user_status=$?
set -e
cat "$work/user.log"
echo "status $user_status"

step "root: ./make.sh play, in tmux"
tmux new-session -d -s "$pane" -x 80 -y 25 \
  "sh '$here/tools/fresh-debian.sh' --as-root-in '$fs' ./make.sh play JOBS=$jobs; echo make.sh play ended: \$?"
tmux set-option -t "$pane" remain-on-exit on >/dev/null
tmux pipe-pane -t "$pane" "cat >'$work/play.log'"
menu=no
waited=0
while [ $waited -lt 3600 ]; do
  screen=$(tmux capture-pane -p -t "$pane")
  case $screen in
    *"make.sh play ended"*) break ;;
    *"Enter # of your choice:"*)
      [ $menu = yes ] || tmux send-keys -t "$pane" 4
      menu=yes ;;
    *"to continue..."*) tmux send-keys -t "$pane" Enter ;;
  esac
  sleep 2
  waited=$((waited + 2))
done
tmux capture-pane -p -t "$pane" >"$work/play.screen"
grep -aE '(needs these Debian|Fetching|Installing|Installed|E: )' "$work/play.log" | tr -d '\r' || true
grep -v '^ *$' "$work/play.screen" | tail -n 8
play_result=$(grep -o 'make.sh play ended: [0-9]*' "$work/play.screen" || echo "make.sh play did not end")
echo "main menu reached: $menu; $play_result"
tmux kill-session -t "$pane"

step "root: ./make.sh test JOBS=$jobs"
set +e
as_root "$fs" ./make.sh test JOBS="$jobs" >"$work/test.log" 2>&1
test_status=$?
set -e
grep -E '^(.*needs these Debian|Installing|Installed|Fetching|E: |W: )' "$work/test.log" || true
tail -n 6 "$work/test.log"
echo "status $test_status"

step "root: make install, make uninstall"
set +e
as_root "$fs" sh -c 'make install JOBS='"$jobs"' >/dev/null && /usr/local/bin/noxman --version &&
  make uninstall >/dev/null && ! find /usr/local -path "*noxman*" | grep .' >"$work/install.log" 2>&1
install_status=$?
set -e
cat "$work/install.log"
echo "status $install_status"

step "root: ./make.sh deb, then the package installed, started and purged"
set +e
# shellcheck disable=SC2016 # expanded by the inner shell
as_root "$fs" sh -c './make.sh deb JOBS='"$jobs"' >/tmp/deb-build.log 2>&1; built=$?
  cat /tmp/deb-build.log; [ $built -eq 0 ] &&
  ! grep -E "_tests|bench_|nox_test_" /tmp/deb-build.log &&
  DEBIAN_FRONTEND=noninteractive apt-get -qq -y --no-install-recommends install ./build/deb/noxman_*.deb >/dev/null &&
  /usr/games/noxman --version && apt-get -qq -y purge noxman >/dev/null &&
  ! test -e /usr/games/noxman' >"$work/deb.log" 2>&1
deb_status=$?
set -e
grep -E '^(.*needs these Debian|Installed|dpkg-buildpackage: info: binary-only|NOXMAN|noxman)' "$work/deb.log" || true
echo "status $deb_status"

step "$suite, from no make and no package lists"
echo "user without sudo: status $user_status (1 expected, with the line to run)"
echo "make.sh play: main menu reached: $menu; $play_result"
echo "make.sh test: status $test_status"
echo "make install and uninstall: status $install_status"
echo "make.sh deb and the package: status $deb_status"
[ "$user_status" -eq 1 ] && [ $menu = yes ] && [ "$play_result" = "make.sh play ended: 0" ] &&
  [ "$test_status" -eq 0 ] && [ "$install_status" -eq 0 ] && [ "$deb_status" -eq 0 ]
