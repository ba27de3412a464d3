#!/usr/bin/env bash
# Starts the program on a virtual screen with its own session and accessibility bus, and reads the
# reminder window through the bus as a screen reader would: every drawn row's name must be there.
# Skips (77) when the bus, the virtual screen or the Python bindings are not installed.
#   atspi-list-test.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

skip() {
    echo "SKIP: $*"
    exit 77
}
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus-daemon)"
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed (xvfb)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus is not installed (at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "the accessibility bindings are not installed (python3-pyatspi)"

program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's Qt talks to the accessibility bus whether or not a screen reader said it listens.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy
dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 "$here/atspi_list.py" "$program" "$work"
