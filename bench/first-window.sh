#!/usr/bin/env bash
# The time and peak memory of the program up to its first window, measured as a whole program
# with /usr/bin/time, over a database of PEOPLE records (1,000,000 by default, about 40 MB), beside
# a program of Qt Widgets alone that shows a bare window of the same size, and one with a line of
# text (the fonts' start, which every window with text pays); the best of RUNS runs. "first paint" is the time from the launch to the
# first paint of the window; the wall and CPU times are of the whole run, the end included. The
# CPU time is the one to trust on a busy machine. Runs on the offscreen platform unless DISPLAY is
# set.
#
#   bench/first-window.sh [people] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="$here/build/bench/kalvena-first-window"
bare="$here/build/bench/kalvena-bare-window"
people="${1:-1000000}"
runs="${2:-3}"
[ -x "$program" ] && [ -x "$bare" ] || { echo "build the kalvena-first-window and kalvena-bare-window targets first" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp "$here/assets/Фон.jpg" "$folder/"

awk -v n="$people" -f "$here/bench/people-database.awk" > "$folder/Kalvena Database v2.dat"
echo "Database: $people people, $(($(stat -c %s "$folder/Kalvena Database v2.dat") / 1000000)) MB"

# One run of a program: its first paint, wall time, CPU time and peak memory, each kept in the
# label's row of the best figures when it beats it.
declare -A best_paint best_time best_cpu best_rss
run_once() {
  local label="$1"; shift
  local report paint seconds rss cpu
  ( cd "$folder" && KALVENA_LAUNCHED_NS="$(date +%s%N)" /usr/bin/time -v -o "$folder/.time" "$@" >"$folder/.paint" 2>/dev/null )
  report="$(cat "$folder/.time")"
  paint="$(awk '/^first paint/ { print $3 }' "$folder/.paint")"
  seconds="$(echo "$report" | awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }')"
  rss="$(echo "$report" | awk -F': ' '/Maximum resident set size/ { print $2 }')"
  cpu="$(echo "$report" | awk -F': ' '/User time|System time/ { s += $2 } END { print s }')"
  smaller() { [ -z "$2" ] || awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
  if smaller "$paint" "${best_paint[$label]:-}"; then best_paint[$label]="$paint"; fi
  if smaller "$seconds" "${best_time[$label]:-}"; then best_time[$label]="$seconds"; fi
  if smaller "$cpu" "${best_cpu[$label]:-}"; then best_cpu[$label]="$cpu"; fi
  if smaller "$rss" "${best_rss[$label]:-}"; then best_rss[$label]="$rss"; fi
}

# The three take turns, so that a busy spell of the machine falls on all of them alike.
labels=("bare Qt window" "bare Qt window with text" "Kalvena, first window")
for _ in $(seq "$runs"); do
  run_once "${labels[0]}" "$bare"
  run_once "${labels[1]}" "$bare" --text
  run_once "${labels[2]}" "$program"
done
for label in "${labels[@]}"; do
  printf '%-28s first paint %7.1f ms  %6.2f s wall  %6.2f s CPU  %5d MB peak\n' "$label" \
    "${best_paint[$label]}" "${best_time[$label]}" "${best_cpu[$label]}" $((best_rss[$label] / 1024))
done
