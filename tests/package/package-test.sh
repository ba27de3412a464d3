#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree and checks it with lintian and
# appstreamcli; then, as root, installs it on this machine, uses it as a user would (kalvena-db and
# its manual page from /usr/bin, the program started from its menu entry on a virtual screen),
# upgrades it in place, removes and purges it, and checks that nothing of it is left and that the
# user's data and autostart entry are as they were. As anyone else the install is skipped (exit 77).
#   tests/package/package-test.sh [SOURCE_DIR [WORK_DIR]]   (default: this tree, SOURCE_DIR/build-deb)
# dpkg-buildpackage writes its packages beside the tree it builds: the copy lies in WORK_DIR so that
# they do too, never beside the source tree.
set -euo pipefail
source=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
out=$(realpath -m "${2:-$source/build-deb}")

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
}

rm -rf "$out"
mkdir -p "$out/kalvena"
tar -C "$source" --exclude=./.git --exclude='./build*' --exclude='./obj-*' \
    --exclude=./debian/.debhelper --exclude=./debian/kalvena --exclude=./debian/kalvena-dbgsym \
    --exclude=./debian/tmp --exclude=./debian/files --exclude='./debian/*.substvars' \
    --exclude=./debian/debhelper-build-stamp -cf - . | tar -C "$out/kalvena" -xf -

echo "Building the Debian package in $out"
started=$SECONDS
if ! (cd "$out/kalvena" && dpkg-buildpackage -us -uc -b -J"${JOBS:-$(nproc)}") >"$out/build.log" 2>&1; then
    tail -60 "$out/build.log"
    exit 1
fi
echo "The package was built in $((SECONDS - started)) s"

version=$(cd "$out/kalvena" && dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb="$out/kalvena_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; exit 1; }
[ -f "$out/kalvena-dbgsym_${version}_${arch}.deb" ] || fail "no debugging symbols package"

# What the package holds: everything under /usr, the modules beside the programs' bin folder.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$out/contents"
for path in /usr/bin/kalvena /usr/bin/kalvena-db /usr/bin/kalvena-start \
    /usr/lib/kalvena/kalvena-metafile /usr/lib/kalvena/kalvena-calendar.so \
    /usr/share/kalvena/defaults/Фон.jpg /usr/share/kalvena/help/kalvena.html \
    /usr/share/applications/kalvena.desktop /usr/share/icons/hicolor/scalable/apps/kalvena.svg \
    /usr/share/icons/hicolor/48x48/apps/kalvena.png /usr/share/metainfo/org.kalvena.Kalvena.metainfo.xml \
    /usr/share/man/man1/kalvena.1.gz /usr/share/man/man1/kalvena-db.1.gz /usr/share/man/man1/kalvena-start.1.gz \
    /usr/share/man/ru/man1/kalvena.1.gz /usr/share/man/ru/man1/kalvena-db.1.gz /usr/share/man/ru/man1/kalvena-start.1.gz \
    /usr/share/doc/kalvena/copyright; do
    grep -qxF "$path" "$out/contents" || fail "the package lacks $path"
done
outside=$(grep -v '^/$' "$out/contents" | grep -v '^/usr/' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"

# lintian: no errors; every tag it gives is shown.
lintian --info --display-info "$out/kalvena_${version}_${arch}.changes" >"$out/lintian.log" 2>&1 || true
cat "$out/lintian.log"
grep -q '^E: ' "$out/lintian.log" && fail "lintian reports errors"

mkdir -p "$out/unpacked"
dpkg-deb -x "$deb" "$out/unpacked"
appstreamcli validate --no-net "$out/unpacked/usr/share/metainfo/org.kalvena.Kalvena.metainfo.xml" >"$out/appstream.log" 2>&1 ||
    fail "appstreamcli: $(cat "$out/appstream.log")"
grep -Eq '^[EW]:' "$out/appstream.log" && fail "appstreamcli: $(cat "$out/appstream.log")"
desktop-file-validate "$out/unpacked/usr/share/applications/kalvena.desktop" || fail "the menu entry is not valid"

if [ "$(id -u)" -ne 0 ]; then
    finish
    echo "SKIP: installing the package needs root"
    echo "package: 0 passed, 0 failed, 1 skipped"
    exit 77
fi
if dpkg-query -W -f='${Status}' kalvena 2>/dev/null | grep -q 'ok installed'; then
    finish
    echo "SKIP: kalvena is installed on this machine already, and the test would remove it"
    echo "package: 0 passed, 0 failed, 1 skipped"
    exit 77
fi

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    if dpkg-query -W -f='${Status}' kalvena 2>/dev/null | grep -Eq 'installed|config-files'; then
        dpkg --purge kalvena >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >"$out/install.log" 2>&1 || { cat "$out/install.log"; exit 1; }
dpkg -L kalvena >"$out/installed"

# A user of this machine: a home of their own.
export HOME="$out/home"
export XDG_RUNTIME_DIR="$out/runtime"
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
data="$HOME/.local/share/kalvena-data"

# The companion from /usr/bin: its help, its manual page, and a listing of a database it fills.
[ "$(command -v kalvena-db)" = /usr/bin/kalvena-db ] || fail "kalvena-db is not found in /usr/bin"
/usr/bin/kalvena-db --help | grep -q 'export-ics' || fail "kalvena-db --help does not list its commands"
man -P cat kalvena-db 2>/dev/null | grep -q 'alarm-days' || fail "man kalvena-db does not show the page"
man -L ru -P cat kalvena-db 2>/dev/null | grep -q 'КОМАНДЫ' || fail "man -L ru kalvena-db does not show the Russian page"
mkdir -p "$data"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Анна Петрова\r\nBDAY:1990-03-05\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Иван Соколов\r\nBDAY:1985-03-02\r\nEND:VCARD\r\n' >"$out/contacts.vcf"
(cd "$data" && /usr/bin/kalvena-db import-vcard "$out/contacts.vcf" >/dev/null) || fail "kalvena-db import-vcard failed"
listing=$(cd "$data" && /usr/bin/kalvena-db list --today 01.03.2026) || fail "kalvena-db list failed"
[ "$(printf '%s\n' "$listing" | grep -c 'Иван Соколов\|Анна Петрова')" = 2 ] || fail "the listing lacks the people: $listing"
[ "$(printf '%s\n' "$listing" | grep -n 'Иван Соколов' | cut -d: -f1)" -lt "$(printf '%s\n' "$listing" | grep -n 'Анна Петрова' | cut -d: -f1)" ] ||
    fail "the listing is not in the order of the coming birthdays: $listing"
/usr/bin/kalvena-db export-ics "$data/Kalvena Database v2.dat" | grep -q 'BEGIN:VCALENDAR' || fail "kalvena-db export-ics failed"

# The program as the menu starts it, on a virtual screen, up to its reminder window.
entry=/usr/share/applications/kalvena.desktop
# A plain path needs no quoting in Exec: its words are the program and its arguments.
read -r -a command <<<"$(sed -n 's/^Exec=//p' "$entry" | sed 's/ %[fFuUdDnNickvm]//g')"
[ "${command[*]}" = "/usr/bin/kalvena --in-data-folder" ] ||
    fail "the menu entry does not start /usr/bin/kalvena in the data folder: ${command[*]}"
grep -qx 'TryExec=/usr/bin/kalvena' "$entry" || fail "the menu entry's TryExec: $(grep ^TryExec "$entry")"
exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1000x700x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
exec 3>&-
display=$(head -n 1 "$out/display")
export DISPLAY=":$display"
SDL_AUDIODRIVER=dummy "${command[@]}" >"$out/program.log" 2>&1 &
program=$!
pids+=("$program")
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kalvena$' | head -n 1) || true
if [ -z "$window" ]; then
    fail "no window \"Kalvena\" appeared: $(cat "$out/program.log")"
else
    sleep 1
    if command -v import >/dev/null; then import -window root "$out/reminder.png" || true; fi
    xdotool windowfocus --sync "$window" key Escape || true
fi
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
    fail "the program did not end on Esc"
    kill "$program"
fi
wait "$program" 2>/dev/null || true
[ -f "$data/Фон.jpg" ] || fail "the first start did not put the default picture into $data"

# The user's data, and the start at login the user switched on.
printf 'my own picture' >"$data/Фон.jpg"
/usr/bin/kalvena-start --autostart on >/dev/null || fail "kalvena-start --autostart on failed"
autostart="$HOME/.config/autostart/kalvena.desktop"
user_files() {
    (cd "$HOME" && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r name; do
        stat -c '%n %F %a %s %Y' -- "$name"
        if [ -f "$name" ]; then sha256sum <"$name"; fi
    done)
}
before=$(user_files)

# An upgrade in place, then removal and purge: the user's files stay as they are, nothing else does.
apt-get install -y -qq --reinstall "$deb" >"$out/install.log" 2>&1 || { cat "$out/install.log"; fail "reinstalling failed"; }
[ "$(user_files)" = "$before" ] || fail "upgrading changed the user's files: $(diff <(echo "$before") <(user_files))"
apt-get remove -y -qq kalvena >"$out/remove.log" 2>&1 || { cat "$out/remove.log"; fail "removing failed"; }
dpkg --purge kalvena >>"$out/remove.log" 2>&1 || { cat "$out/remove.log"; fail "purging failed"; }
dpkg-query -W -f='${Status}' kalvena 2>/dev/null | grep -Eq 'installed|config-files' && fail "kalvena is still known to dpkg after purge"
while IFS= read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        case $path in
        */kalvena | */kalvena/* | /usr/share/doc/kalvena*) fail "folder left behind: $path" ;;
        esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "file left behind: $path"
    fi
done <"$out/installed"
[ "$(user_files)" = "$before" ] || fail "removing changed the user's files: $(diff <(echo "$before") <(user_files))"
[ -f "$autostart" ] || fail "removing the package removed the user's autostart entry"

finish
echo "The package was built, checked, installed, used, upgraded and removed."
echo "package: 1 passed, 0 failed"
