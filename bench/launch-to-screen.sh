#!/usr/bin/env bash
# The wait a user sees: from the launch of a program until its window is mapped and its first pixels
# are drawn on the X server, timed from outside by kalvena-window-watch (an X client that only
# listens; see bench/window_watch.cpp). Three programs take turns, RUNS times each:
#   - the bare window: kalvena-bare-window --text, a Qt Widgets window of the reminder window's size
#     that fills itself and draws one line of text;
#   - the program, build/app/kalvena, started directly in its data folder;
#   - the program started as the menu entry starts it: the command of Exec in the build folder's
#     desktop entry (build/share/applications/kalvena.desktop), build/app/kalvena --in-data-folder.
# For each number of PEOPLE (1,000 and 100,000 by default), on a bare X server (Xvfb) and with the
# openbox window manager on it, it prints the medians and each program's ratio to the bare window.
# The figures are of the paint; the map alone is printed beside them.
#
# Everything runs in a session of its own: a new X server, a session bus when dbus-run-session is
# there (as on a desktop, which Qt's accessibility bridge asks at start), and a home folder of its
# own, so the user's data and running programs are never touched.
#
#   bench/launch-to-screen.sh [runs] [people...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KALVENA_BUILD:-$here/build}"
watch="$build/bench/kalvena-window-watch"
bare="$build/bench/kalvena-bare-window"
program="$build/app/kalvena"
entry="$build/share/applications/kalvena.desktop"
runs="${1:-9}"
shift || true
people=("$@")
[ ${#people[@]} -gt 0 ] || people=(1000 100000)
for file in "$watch" "$bare" "$program"; do
  [ -x "$file" ] || { echo "build the kalvena, kalvena-bare-window and kalvena-window-watch targets first" >&2; exit 1; }
done
[ -f "$entry" ] || { echo "$entry is missing: configure the build folder first" >&2; exit 1; }

# The menu entry's command, its Exec split into words. Only the simple case is read: words apart
# by spaces, a word in double quotes (a path with a space) taken whole; an Exec with escapes or
# field codes is refused rather than run otherwise than a desktop would.
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
case $exec_line in
*[\\%\`\$]* | "") echo "the Exec of $entry is beyond this script: $exec_line" >&2; exit 1 ;;
esac
menu=()
rest="$exec_line"
while [ -n "$rest" ]; do
  case $rest in
  ' '*) rest="${rest# }" ;;
  '"'*)
    rest="${rest#\"}"
    [[ $rest == *'"'* ]] || { echo "an unclosed quote in the Exec of $entry: $exec_line" >&2; exit 1; }
    menu+=("${rest%%\"*}")
    rest="${rest#*\"}"
    ;;
  *)
    menu+=("${rest%% *}")
    if [[ $rest == *' '* ]]; then rest="${rest#* }"; else rest=""; fi
    ;;
  esac
done
[ -x "${menu[0]}" ] || { echo "the menu entry's program ${menu[0]} is not built" >&2; exit 1; }
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps --test installs it" >&2; exit 1; }
done

if [ -z "${KALVENA_BENCH_SESSION:-}" ] && command -v dbus-run-session >/dev/null; then
  export KALVENA_BENCH_SESSION=1
  exec dbus-run-session -- "$0" "$runs" "${people[@]}"
fi

work="$(mktemp -d)"
server=""
manager=""
stop_x() {
  [ -z "$manager" ] || { kill "$manager" 2>/dev/null || true; wait "$manager" 2>/dev/null || true; }
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  manager=""
  server=""
}
trap 'stop_x; rm -rf "$work"' EXIT

export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
data="$XDG_DATA_HOME/kalvena-data"

# A new X server on a free display; with openbox when asked, once it manages the screen.
start_x() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  local display=""
  for _ in $(seq 200); do
    display="$(cat "$work/display")"
    [ -z "$display" ] || break
    sleep 0.05
  done
  [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display"
  if [ "$1" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    manager=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
      sleep 0.05
    done
    echo "openbox did not start" >&2
    exit 1
  fi
}

# One run: the paint and map times (ms) appended to the label's files.
run_once() {
  local label="$1" name="$2"
  shift 2
  local figures
  figures="$(cd "$data" && "$watch" "$name" "$@" 2>"$work/watch.err")" || {
    echo "$label: $(cat "$work/watch.err")" >&2
    exit 1
  }
  echo "$figures" | awk '{ print $4 }' >>"$work/$label.paint"
  echo "$figures" | awk '{ print $2 }' >>"$work/$label.map"
}

median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

labels=(bare direct menu)
describe() {
  case $1 in
  bare) echo "bare Qt window with text" ;;
  direct) echo "kalvena" ;;
  menu) echo "menu entry (Exec of kalvena.desktop)" ;;
  esac
}

for desktop in "bare Xvfb" "openbox on Xvfb"; do
  start_x "${desktop%% *}"
  for count in "${people[@]}"; do
    rm -rf "$data"
    mkdir -p "$data"
    # The folder as a first start leaves it, with the default picture and tune: the menu entry's
    # start then takes its usual way from the first run on, without the launcher.
    cp "$build/share/kalvena/defaults/"* "$data/"
    awk -v n="$count" -f "$here/bench/people-database.awk" >"$data/Kalvena Database v2.dat"
    rm -f "$work"/*.paint "$work"/*.map
    # One start of each first, uncounted: the files they read are then in the page cache and the
    # desktop's services (the accessibility bus) are up, as on a desktop in use.
    for round in warm $(seq "$runs"); do
      run_once bare kalvena-bare-window "$bare" --text --stay
      run_once direct Kalvena "$program"
      run_once menu Kalvena "${menu[@]}"
      [ "$round" != warm ] || rm -f "$work"/*.paint "$work"/*.map
    done
    base="$(median "$work/bare.paint")"
    echo "$desktop, $count people, median of $runs interleaved runs (ms from the launch):"
    for label in "${labels[@]}"; do
      paint="$(median "$work/$label.paint")"
      printf '  %-36s on screen %7.1f   mapped %7.1f   ratio %5.2f\n' "$(describe "$label")" "$paint" \
        "$(median "$work/$label.map")" "$(awk -v a="$paint" -v b="$base" 'BEGIN { print a / b }')"
    done
  done
  stop_x
done
