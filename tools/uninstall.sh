#!/bin/sh
# Removes what a make install put in place: the files its list names, one
# path a line, and the starter files' directory, ours alone, once it is
# empty. The list goes last.
#   tools/uninstall.sh LIST
set -eu
list=${1:?usage: tools/uninstall.sh LIST}
if [ ! -f "$list" ]; then
  echo "Nothing to remove: $list, which make install leaves, is not there." >&2
  exit 1
fi
# The last line may have no line end.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
  dir=${file%/*}
  if [ "${dir##*/}" = noxman ] && rmdir -- "$dir" 2>/dev/null; then
    echo "removed $dir/"
  fi
done <"$list"
rm -f -- "$list"
