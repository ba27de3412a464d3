#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what the desktop finds there; then
# runs the installed launcher as a user would, with the program replaced by a recorder of where it
# was started.
#   install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_file() { [ -f "$1" ] || fail "missing $1"; }
expect_same() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }

# A space and a dollar sign in the prefix, as a user's folder may have: the entry's Exec must quote them.
prefix="$work/my \$prefix"
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# What is installed.
for program in kalvena kalvena-db kalvena-start; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed as a program"
done
expect_same "$source/assets/Фон.jpg" "$prefix/share/kalvena/Фон.jpg"
if [ -f "$source/assets/Музыка.mid" ]; then
    expect_same "$source/assets/Музыка.mid" "$prefix/share/kalvena/Музыка.mid"
fi
expect_file "$prefix/share/kalvena/help/kalvena.html"
expect_file "$prefix/share/kalvena/artwork/database-button.svg"
[ -x "$prefix/lib/kalvena/kalvena-metafile" ] || fail "lib/kalvena/kalvena-metafile is not installed as a program"
expect_file "$prefix/lib/kalvena/kalvena-calendar.so"
[ -z "$(ls -A "$HOME")" ] || fail "installing wrote into the home folder: $(ls -A "$HOME")"

# The menu entry.
entry="$prefix/share/applications/kalvena.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Exec="'"${work//\\/\\\\}"'/my \\\\$prefix/bin/kalvena-start"' "$entry" || fail "Exec does not run the installed launcher: $(grep ^Exec "$entry")"
grep -qx 'Icon=kalvena' "$entry" || fail "the entry does not name the icon"
grep -qx 'Categories=Office;Calendar;' "$entry" || fail "the entry's categories"

# The icon: the SVG and every size of PNG, each as large as its folder says.
expect_file "$prefix/share/icons/hicolor/scalable/apps/kalvena.svg"
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/kalvena.png"
    if [ -f "$png" ]; then
        read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
        [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height"
    else
        fail "missing $png"
    fi
done

# The program replaced by a recorder: it notes the folder it was started in.
cat >"$prefix/bin/kalvena" <<RECORDER
#!/bin/sh
pwd >>"$work/started"
RECORDER
launch() { "$prefix/bin/kalvena-start" "$@"; }
started_in() { [ "$(tail -n 1 "$work/started" 2>/dev/null)" = "$1" ] || fail "program not started in $1"; }

# First start: the data folder is made with the defaults in it.
data="$HOME/.local/share/kalvena"
launch || fail "the launcher failed on first start"
started_in "$data"
expect_same "$source/assets/Фон.jpg" "$data/Фон.jpg"
[ -z "$(find "$data" -name '.*' -type f)" ] || fail "temporary files left in $data"

# A user's own files are never replaced; a missing default is put back.
printf 'my picture' >"$data/Фон.jpg"
if [ -f "$source/assets/Музыка.mid" ]; then
    expect_same "$source/assets/Музыка.mid" "$data/Музыка.mid"
    printf 'my tune' >"$data/Музыка.mid"
fi
printf 'database' >"$data/Kalvena Database v2.dat"
launch || fail "the launcher failed on a second start"
[ "$(cat "$data/Фон.jpg")" = "my picture" ] || fail "the user's picture was replaced"
[ ! -f "$source/assets/Музыка.mid" ] || [ "$(cat "$data/Музыка.mid")" = "my tune" ] || fail "the user's tune was replaced"
[ "$(cat "$data/Kalvena Database v2.dat")" = "database" ] || fail "the database was touched"
ln -s "$work/nowhere.jpg" "$data/link.jpg"
rm "$data/Фон.jpg"
ln -s "$work/nowhere.jpg" "$data/Фон.jpg"
launch || fail "the launcher failed beside a dangling link"
[ -L "$data/Фон.jpg" ] || fail "a dangling link of the user's was replaced"

# XDG_DATA_HOME is honoured when absolute and ignored otherwise.
XDG_DATA_HOME="$work/data" launch || fail "the launcher failed with XDG_DATA_HOME"
started_in "$work/data/kalvena"
expect_same "$source/assets/Фон.jpg" "$work/data/kalvena/Фон.jpg"
(cd "$work" && XDG_DATA_HOME="relative" launch) || fail "the launcher failed with a relative XDG_DATA_HOME"
started_in "$data"

# A data folder that cannot be made: a message, and the program is not started.
touch "$work/file"
lines=$(wc -l <"$work/started")
if XDG_DATA_HOME="$work/file" launch 2>"$work/error"; then fail "the launcher succeeded without a data folder"; fi
grep -q 'не удалось создать папку' "$work/error" || fail "no message for a data folder that cannot be made: $(cat "$work/error")"
[ "$(wc -l <"$work/started")" = "$lines" ] || fail "the program was started without its data folder"

# Start at login: on writes a valid entry that runs this launcher, off removes it; neither starts the program.
XDG_CONFIG_HOME="$work/config" launch --autostart on >/dev/null || fail "--autostart on failed"
autostart="$work/config/autostart/kalvena.desktop"
expect_file "$autostart"
desktop-file-validate "$autostart" || fail "the autostart entry is not valid"
expect_same "$entry" "$autostart"
XDG_CONFIG_HOME="$work/config" launch --autostart on >/dev/null || fail "--autostart on a second time failed"
XDG_CONFIG_HOME="$work/config" launch --autostart off >/dev/null || fail "--autostart off failed"
[ ! -e "$autostart" ] || fail "--autostart off left $autostart"
XDG_CONFIG_HOME="$work/config" launch --autostart off >/dev/null || fail "--autostart off when already off failed"
launch --autostart on >/dev/null || fail "--autostart on without XDG_CONFIG_HOME failed"
expect_file "$HOME/.config/autostart/kalvena.desktop"
[ "$(wc -l <"$work/started")" = "$lines" ] || fail "switching autostart started the program"

# Wrong arguments are refused with the usage.
for args in "--autostart" "--autostart maybe" "--help" "extra"; do
    status=0
    # shellcheck disable=SC2086
    launch $args 2>"$work/error" || status=$?
    [ "$status" = 2 ] || fail "kalvena-start $args exited with $status"
    grep -q 'Использование' "$work/error" || fail "kalvena-start $args gave no usage"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install and launcher: all checks passed"
