#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what the desktop finds there; then
# starts the installed program as its menu entry does, on a first start and on a later one; then
# runs the installed launcher as a user would, with the program replaced by a recorder of where it
# was started. Last, installs, updates and uninstalls it in a user's ~/.local beside the user's data
# and checks that none of the user's files changed.
#   install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
# Every install here rewrites the build folder's list of installed files: the one a developer's own
# install left there is put back at the end.
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then cp -p "$manifest" "$work/manifest.saved"; fi
program=""
restore() {
    if [ -n "$program" ]; then kill -KILL "$program" 2>/dev/null || true; fi
    if [ -f "$work/manifest.saved" ]; then cp -p "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap restore EXIT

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
expect_same "$source/assets/Фон.jpg" "$prefix/share/kalvena/defaults/Фон.jpg"
if [ -f "$source/assets/Музыка.mid" ]; then
    expect_same "$source/assets/Музыка.mid" "$prefix/share/kalvena/defaults/Музыка.mid"
fi
expect_file "$prefix/share/kalvena/help/kalvena.html"
expect_file "$prefix/share/kalvena/artwork/database-button.svg"
[ -x "$prefix/lib/kalvena/kalvena-metafile" ] || fail "lib/kalvena/kalvena-metafile is not installed as a program"
expect_file "$prefix/lib/kalvena/kalvena-calendar.so"
[ -z "$(ls -A "$HOME")" ] || fail "installing wrote into the home folder: $(ls -A "$HOME")"
# Nothing but folders lies at the top of share/kalvena: earlier versions kept a user's own files
# there, which an update must not replace.
[ -z "$(find "$prefix/share/kalvena" -mindepth 1 -maxdepth 1 ! -type d)" ] || fail "files installed at the top of share/kalvena"

# The manual pages, English and Russian, as man finds them under the prefix; they render without
# a warning.
for page in kalvena kalvena-db kalvena-start; do
    for folder in man1 ru/man1; do
        expect_file "$prefix/share/man/$folder/$page.1"
    done
done
if command -v man >/dev/null; then
    MANPATH="$prefix/share/man" man -P cat kalvena-db 2>/dev/null | grep -q 'export-ics' || fail "man kalvena-db does not show the commands"
    MANPATH="$prefix/share/man" man -L ru -P cat kalvena-db 2>/dev/null | grep -q 'КОМАНДЫ' || fail "man -L ru kalvena-db does not show the Russian page"
    for page in "$prefix"/share/man/man1/*.1 "$prefix"/share/man/ru/man1/*.1; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
    done
fi
# Every command the companion's help names has its place in the manual page.
for command in $("$prefix/bin/kalvena-db" --help | awk '$1 == "kalvena-db" && $2 ~ /^[a-z]/ {print $2}'); do
    for page in man1/kalvena-db.1 ru/man1/kalvena-db.1; do
        grep -qF -- ".BR ${command//-/\\-} " "$prefix/share/man/$page" || fail "$page does not describe $command"
    done
done

# What software centres read.
metainfo="$prefix/share/metainfo/org.kalvena.Kalvena.metainfo.xml"
expect_file "$metainfo"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "$metainfo" >"$work/appstream.log" 2>&1 || fail "the AppStream metadata: $(cat "$work/appstream.log")"
    grep -Eq '^[EW]:' "$work/appstream.log" && fail "the AppStream metadata: $(cat "$work/appstream.log")"
fi
grep -q '<launchable type="desktop-id">kalvena.desktop</launchable>' "$metainfo" || fail "the metadata does not name the menu entry"

# The menu entry.
entry="$prefix/share/applications/kalvena.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Exec="'"${work//\\/\\\\}"'/my \\\\$prefix/bin/kalvena" --in-data-folder' "$entry" ||
    fail "Exec does not run the installed program in the data folder: $(grep ^Exec "$entry")"
grep -qxF "TryExec=$prefix/bin/kalvena" "$entry" || fail "TryExec does not name the installed program: $(grep ^TryExec "$entry")"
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

# The installed program as its menu entry starts it, in a home of its own, from another folder. It
# runs until it is ended, holding the lock on .Kalvena.lock in the folder it works in, as long as
# it runs (the launcher's own test of a running copy).
menu_home="$work/menu home"
menu_data="$menu_home/.local/share/kalvena-data"
mkdir -p "$menu_home" "$work/runtime"
chmod 700 "$work/runtime"
start_from_menu() {
    (cd / && HOME="$menu_home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
        exec "$prefix/bin/kalvena" --in-data-folder) >"$work/program.log" 2>&1 &
    program=$!
}
locked() { [ -f "$1/.Kalvena.lock" ] && ! { flock -n 9; } 9<"$1/.Kalvena.lock" 2>/dev/null; }
# Waits until the program holds its lock in the folder, then ends it as a logout does.
runs_in() {
    local held=false
    for _ in $(seq 300); do
        if locked "$1"; then held=true; break; fi
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    $held || fail "$2: the program does not run in $1: $(cat "$work/program.log")"
    kill -TERM "$program" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$program" 2>/dev/null; then
        fail "$2: the program did not end on SIGTERM"
        kill -KILL "$program"
    fi
    wait "$program" 2>/dev/null || true
    program=""
}
# A first start goes through the launcher, which makes the folder with the defaults in it.
start_from_menu
runs_in "$menu_data" "a first start"
expect_same "$source/assets/Фон.jpg" "$menu_data/Фон.jpg"
if [ -f "$source/assets/Музыка.mid" ]; then
    expect_same "$source/assets/Музыка.mid" "$menu_data/Музыка.mid"
fi
# A later start changes into the folder itself: the launcher, not to be run, is not needed.
chmod -x "$prefix/bin/kalvena-start"
start_from_menu
runs_in "$menu_data" "a later start"
# Once a default is missing again, the launcher is needed; when it cannot be run, the program
# says why and ends.
rm "$menu_data/Фон.jpg"
status=0
(cd / && HOME="$menu_home" QT_QPA_PLATFORM=offscreen "$prefix/bin/kalvena" --in-data-folder) 2>"$work/error" || status=$?
[ "$status" = 1 ] || fail "a start without a launcher to run exited with $status"
grep -qxF "kalvena: не удалось запустить «$prefix/bin/kalvena-start»: доступ запрещён" "$work/error" ||
    fail "no message for a launcher that cannot be run: $(cat "$work/error")"
chmod +x "$prefix/bin/kalvena-start"
[ ! -e "$menu_data/Фон.jpg" ] || fail "the picture was put back without the launcher"

# The program replaced by a recorder: it notes the folder it was started in.
cat >"$prefix/bin/kalvena" <<RECORDER
#!/bin/sh
pwd >>"$work/started"
RECORDER
launch() { "$prefix/bin/kalvena-start" "$@"; }
started_in() { [ "$(tail -n 1 "$work/started" 2>/dev/null)" = "$1" ] || fail "program not started in $1"; }

# First start: the data folder is made with the defaults in it.
data="$HOME/.local/share/kalvena-data"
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
started_in "$work/data/kalvena-data"
expect_same "$source/assets/Фон.jpg" "$work/data/kalvena-data/Фон.jpg"
(cd "$work" && XDG_DATA_HOME="relative" launch) || fail "the launcher failed with a relative XDG_DATA_HOME"
started_in "$data"

# Reached through a linked folder (as /bin on a merged /usr) or through a link to itself, the
# launcher still finds its shared files and puts a missing default back.
ln -s "$prefix/bin" "$work/linked bin"
ln -s "$prefix/bin/kalvena-start" "$work/linked-start"
for launcher in "$work/linked bin/kalvena-start" "$work/linked-start"; do
    rm -f "$data/Фон.jpg"
    "$launcher" || fail "$launcher failed"
    started_in "$data"
    expect_same "$source/assets/Фон.jpg" "$data/Фон.jpg"
done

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

# --help prints the usage and succeeds; wrong arguments are refused with it.
launch --help >"$work/help" 2>"$work/error" || fail "kalvena-start --help failed"
grep -q 'Использование' "$work/help" || fail "kalvena-start --help printed no usage"
[ -s "$work/error" ] && fail "kalvena-start --help wrote to standard error"
for args in "--autostart" "--autostart maybe" "--helpme" "extra"; do
    status=0
    # shellcheck disable=SC2086
    launch $args 2>"$work/error" || status=$?
    [ "$status" = 2 ] || fail "kalvena-start $args exited with $status"
    grep -q 'Использование' "$work/error" || fail "kalvena-start $args gave no usage"
done

# A user's ~/.local, where the earlier data folder ~/.local/share/kalvena is also where the shared
# files are installed. It holds the user's own picture, tune and database (with the defaults' names),
# other files of the user's, a link and a folder.
export HOME="$work/user"
export XDG_DATA_HOME="$HOME/.local/share"
local_prefix="$HOME/.local"
old="$XDG_DATA_HOME/kalvena"
data="$XDG_DATA_HOME/kalvena-data"
mkdir -p "$old/Мои рисунки"
printf 'my own picture' >"$old/Фон.jpg"
printf 'my own tune' >"$old/Музыка.mid"
printf 'people' >"$old/Kalvena Database v2.dat"
chmod 600 "$old/Kalvena Database v2.dat"
printf 'party' >"$old/Праздник.bmp"
touch -d 2001-02-03 "$old/Праздник.bmp"
printf 'kept in a folder' >"$old/Мои рисунки/1.jpg"
ln -s 'Праздник.bmp' "$old/link.bmp"

# A folder as the user sees it: every entry with its kind, mode, size, time and contents; the
# folders that are installed into share/kalvena are left out.
snapshot() {
    (cd "$1" && find . -mindepth 1 \( -path ./help -o -path ./artwork -o -path ./defaults \) -prune -o -print | LC_ALL=C sort |
        while IFS= read -r name; do
            stat -c '%n %F %a %s %Y' -- "$name"
            if [ -L "$name" ]; then readlink -- "$name"; elif [ -f "$name" ]; then sha256sum <"$name"; fi
        done)
}
unchanged() { [ "$(snapshot "$1")" = "$2" ] || fail "$3 changed $1: $(diff <(echo "$2") <(snapshot "$1"))"; }
old_before=$(snapshot "$old")

install_local() {
    cmake --install "$build" --prefix "$local_prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
    cp "$manifest" "$work/local-manifest.txt"
    cat >"$local_prefix/bin/kalvena" <<RECORDER
#!/bin/sh
pwd >>"$work/started"
RECORDER
}
launch() { "$local_prefix/bin/kalvena-start" "$@"; }

install_local
unchanged "$old" "$old_before" "installing"
[ ! -e "$data" ] || fail "installing made the data folder"

# A carry-over that fails part-way leaves no data folder and nothing half-made behind, and the
# program starts in the old folder as before; one killed outright leaves a temporary folder that the
# next carry-over clears away.
mkdir -p "$work/failing"
cat >"$work/failing/cp" <<'COPY'
#!/bin/sh
case "$*" in *Праздник*) exit 1 ;; esac
exec /bin/cp "$@"
COPY
chmod +x "$work/failing/cp"
PATH="$work/failing:$PATH" launch 2>"$work/error" || fail "the launcher failed after a failed carry-over"
started_in "$old"
grep -q 'не удалось скопировать' "$work/error" || fail "no message for a failed carry-over: $(cat "$work/error")"
[ ! -e "$data" ] || fail "a failed carry-over left $data"
[ -z "$(find "$XDG_DATA_HOME" -maxdepth 1 -name '.kalvena-data.*')" ] || fail "a failed carry-over left a temporary folder"
mkdir "$XDG_DATA_HOME/.kalvena-data.Ab12Cd"
printf 'peo' >"$XDG_DATA_HOME/.kalvena-data.Ab12Cd/Kalvena Database v2.dat"

# While a copy of the earlier version runs in the old folder, which it holds locked, the carry-over
# waits and that copy is started in its folder.
: >"$old/.Kalvena.lock"
exec 8<"$old/.Kalvena.lock"
flock 8
launch || fail "the launcher failed beside a running earlier copy"
started_in "$old"
[ ! -e "$data" ] || fail "carried over while the earlier copy ran"
exec 8<&-
rm "$old/.Kalvena.lock"
unchanged "$old" "$old_before" "a carry-over that failed or waited"

# The carry-over: every file and link at the top of the old folder, as it was; not its folders.
launch || fail "the launcher failed carrying the old folder over"
started_in "$data"
for name in 'Фон.jpg' 'Музыка.mid' 'Kalvena Database v2.dat' 'Праздник.bmp'; do
    expect_same "$old/$name" "$data/$name"
    [ "$(stat -c '%a %Y' "$old/$name")" = "$(stat -c '%a %Y' "$data/$name")" ] || fail "$name was carried over without its mode and time"
done
[ "$(readlink "$data/link.bmp")" = 'Праздник.bmp' ] || fail "the user's link was not carried over"
[ ! -e "$data/Мои рисунки" ] || fail "a folder was carried over"
[ -z "$(find "$XDG_DATA_HOME" -maxdepth 1 -name '.kalvena-data.*')" ] || fail "temporary folders left in $XDG_DATA_HOME"
unchanged "$old" "$old_before" "carrying over"

# Once only: what changes in the old folder later stays there.
printf 'people, changed by the earlier version' >"$old/Kalvena Database v2.dat"
rm "$data/Праздник.bmp"
launch >/dev/null || fail "the launcher failed after the carry-over"
started_in "$data"
[ "$(cat "$data/Kalvena Database v2.dat")" = people ] || fail "the old folder was carried over a second time"
[ ! -e "$data/Праздник.bmp" ] || fail "a file the user removed came back from the old folder"
old_before=$(snapshot "$old")
data_before=$(snapshot "$data")

# An update installs over both folders, and uninstalling leaves them as they are and nothing else.
install_local
unchanged "$old" "$old_before" "reinstalling"
unchanged "$data" "$data_before" "reinstalling"
mkdir -p "$work/local-build"
cp "$work/local-manifest.txt" "$work/local-build/install_manifest.txt"
cmake -P "$source/cmake/Uninstall.cmake" "$work/local-build" >"$work/uninstall.log" || { cat "$work/uninstall.log"; fail "uninstalling failed"; }
unchanged "$old" "$old_before" "uninstalling"
unchanged "$data" "$data_before" "uninstalling"
left=$(cd "$local_prefix" && find . -mindepth 1 ! -path ./share ! -path ./share/kalvena ! -path './share/kalvena/*' ! -path ./share/kalvena-data ! -path './share/kalvena-data/*')
[ -z "$left" ] || fail "uninstalling left behind: $left"
[ -z "$(find "$local_prefix/share/kalvena" -mindepth 1 \( -path '*/help' -o -path '*/artwork' -o -path '*/defaults' \))" ] || fail "uninstalling left installed folders in $old"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install and launcher: all checks passed"
