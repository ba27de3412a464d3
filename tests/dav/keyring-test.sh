#!/bin/sh
# Runs the keyring tests of the sync inside a private session bus (started around this script by
# dbus-run-session) with a keyring daemon of their own, whose keyring is made and unlocked with a
# throwaway password. Usage: keyring-test.sh TEST-PROGRAM
set -eu
home=$(mktemp -d)
# The daemon leaves with the session bus that dbus-run-session ends; it is stopped here when it
# says who it is.
trap 'if [ -n "${GNOME_KEYRING_PID:-}" ]; then kill "$GNOME_KEYRING_PID" 2>/dev/null || true; fi; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf 'kalvena-test-keyring\n' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL 2>/dev/null || true
KALVENA_TEST_KEYRING=1 "$1" --gtest_filter='DavKeyring.*'
