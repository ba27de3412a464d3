#!/usr/bin/env bash
# The address book sync of kalvena-db against a Radicale on this machine: the first sync of an
# address book of CONTACTS contacts (10,000 by default; goal under 10 s), then a sync with nothing
# changed (goal under 0.5 s), each timed as a whole run of kalvena-db, the best of RUNS runs. The
# contacts are laid into Radicale's storage folder before it starts (the tests fill it by real PUT
# requests; here the time of filling is not what is measured). kalvena-db's own CPU time is shown
# beside each: the rest is the server's (Radicale walks every contact to answer a sync token).
#
#   bench/dav-sync.sh [contacts] [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
db="$here/build/tools/kalvena-db"
contacts="${1:-10000}"
runs="${2:-3}"
[ -x "$db" ] || { echo "build the kalvena-db target first" >&2; exit 1; }

folder="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$folder"' EXIT
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'anna:bench-password\n' > "$folder/users"
printf 'bench-password\n' > "$folder/password"
cat > "$folder/config" <<CONFIG
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $folder/users
htpasswd_encryption = plain
[storage]
filesystem_folder = $folder/storage
[logging]
level = warning
CONFIG
/usr/bin/python3 - "$folder/storage/collection-root/anna/book" "$contacts" <<'PY'
import os, random, sys
book, count = sys.argv[1], int(sys.argv[2])
os.makedirs(book)
with open(os.path.join(book, ".Radicale.props"), "w") as f:
    f.write('{"tag": "VADDRESSBOOK"}')
random.seed(20250315)
first = ["Анна", "Борис", "Вера", "Глеб", "Дарья", "Егор", "Жанна", "Зоя", "Иван", "Ксения"]
last = ["Петров", "Иванов", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Волков", "Зайцев"]
for i in range(count):
    name = f"{random.choice(first)} {random.choice(last)} {i}"
    bday = f"{random.randint(1940, 2015)}-{random.randint(1, 12):02d}-{random.randint(1, 28):02d}"
    with open(os.path.join(book, f"c{i}.vcf"), "w", newline="") as f:
        f.write(f"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bench-{i}\r\nFN:{name}\r\nN:{name};;;;\r\nBDAY:{bday}\r\nEND:VCARD\r\n")
PY
/usr/bin/python3 -m radicale --config "$folder/config" &
server=$!
for _ in $(seq 100); do
  /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break
  sleep 0.1
done

measure() {  # the best wall time of a command over the runs, in seconds; prepare runs before each
  local prepare="$1"; shift
  local best=""
  for _ in $(seq "$runs"); do
    eval "$prepare"
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S" -o "$folder/cpu" "$@" > "$folder/out"
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-1e9}" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
  done
  echo "$best"
}

# Radicale parses every contact the first time it is asked for them and keeps what it found in
# its cache (minutes for 10,000 on a busy machine); a server in use has done that long ago. The
# cache is made here, before anything is timed, so that the times are the sync's and the warm server's.
/usr/bin/python3 - "$port" <<'PY'
import base64, sys, urllib.request
body = (b'<?xml version="1.0"?><d:sync-collection xmlns:d="DAV:"><d:sync-token></d:sync-token>'
        b'<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>')
request = urllib.request.Request(f"http://127.0.0.1:{sys.argv[1]}/anna/book/", data=body, method="REPORT",
                                 headers={"Depth": "0", "Content-Type": "application/xml",
                                          "Authorization": "Basic " + base64.b64encode(b"anna:bench-password").decode()})
urllib.request.urlopen(request, timeout=3600).read()
PY

data="$folder/data"
mkdir -p "$data"
"$db" account --address-book "http://127.0.0.1:$port/anna/book/" --user anna "$data/base.dat" > /dev/null
first=$(measure 'rm -f "$data/base.dat" "$data/Kalvena DAV state.txt"' "$db" sync --password-file "$folder/password" "$data/base.dat")
echo "first sync of $contacts contacts: ${first} s (goal < 10 s), kalvena-db's own CPU $(awk '{ print $1 + $2 }' "$folder/cpu") s — $(cat "$folder/out")"
again=$(measure ':' "$db" sync --password-file "$folder/password" "$data/base.dat")
echo "sync with nothing changed: ${again} s (goal < 0.5 s), kalvena-db's own CPU $(awk '{ print $1 + $2 }' "$folder/cpu") s — $(cat "$folder/out")"
