#!/bin/sh
# kalvena-db beside a sync module of another build: the module is refused, not called, and the
# account file is not written.
# Usage: other-build-test.sh KALVENA_DB OTHER_BUILD_MODULE
set -eu
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/bin" "$root/lib/kalvena" "$root/data"
cp "$1" "$root/bin/kalvena-db"
cp "$2" "$root/lib/kalvena/kalvena-dav.so"
cd "$root/data"
status=0
"$root/bin/kalvena-db" account --address-book https://dav.example.org/anna/contacts/ --user anna \
  >"$root/out" 2>"$root/err" || status=$?
if [ "$status" -eq 0 ]; then
  echo "kalvena-db took a module of another build" >&2
  exit 1
fi
grep -q "собран не для этой программы" "$root/err" || { cat "$root/err" >&2; exit 1; }
if ls "$root/data" | grep -q .; then
  echo "kalvena-db wrote into the data folder:" >&2
  ls "$root/data" >&2
  exit 1
fi
echo "refused: $(cat "$root/err")"
