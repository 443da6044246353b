#!/bin/sh
# The dynamic symbols that library $1 defines, demangled, are exactly the
# sorted list in file $2.
set -e
actual=$(nm -DC --defined-only "$1" | cut -d' ' -f3- | LC_ALL=C sort -u)
if [ "$actual" != "$(cat "$2")" ]; then
  echo "exports of $1 differ from $2:"
  printf '%s\n' "$actual" | diff -u "$2" - || true
  exit 1
fi
