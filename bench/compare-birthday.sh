#!/usr/bin/env bash
# Times `kalvena-db list` against Debian's `birthday -W 366` over the same 100,000 people
# (parse, table, print; output thrown away) and prints both timings and their ratio.
# Usage: bench/compare-birthday.sh [path/to/kalvena-db] [people] [runs]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
kalvena_db="${1:-$here/build/tools/kalvena-db}"
people="${2:-100000}"
runs="${3:-7}"

[ -x "$kalvena_db" ] || { echo "kalvena-db not found at $kalvena_db (build it first or pass its path)" >&2; exit 1; }
command -v birthday >/dev/null || { echo "birthday is not installed: apt-get install birthday" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The same people in both formats: born 1930..2020 on every possible day (29 February too), one
# in ten without a known year, one in four with a time of day on the birth date.
awk -v n="$people" -v kalvena="$work/people.utf8" -v bd="$work/birthdays" '
function daysFromCivil(y, m, d,    era, yoe, doy, doe) {
    y -= (m <= 2)
    era = int(y / 400)
    yoe = y - era * 400
    doy = int((153 * (m > 2 ? m - 3 : m + 9) + 2) / 5) + d - 1
    doe = yoe * 365 + int(yoe / 4) - int(yoe / 100) + doy
    return era * 146097 + doe - 719468
}
function monthLength(y, m) {
    if (m == 2) return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28
    return (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31
}
BEGIN {
    srand(20250315)
    printf "%d 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\nФон.jpg\r\nМузыка.mid\r\n", n > kalvena
    for (i = 1; i <= n; i++) {
        y = 1930 + int(rand() * 91); m = 1 + int(rand() * 12); d = 1 + int(rand() * monthLength(y, m))
        serial = daysFromCivil(y, m, d) + 25569
        if (rand() < 0.25) serial += int(rand() * 86400) / 86400
        known = rand() >= 0.1
        name = "Иванов Пётр " i
        printf "%s %.14fE+0004%s\r\n", name, serial / 10000, known ? "" : " unknown" > kalvena
        if (known) printf "%s=%02d/%02d/%04d\n", name, d, m, y > bd
        else printf "%s=%02d/%02d\n", name, d, m > bd
    }
}'
iconv -f UTF-8 -t CP1251 "$work/people.utf8" > "$work/people.dat"

today="$(date +%d.%m.%Y)"
# Both read the same clock's today; a check that each lists everybody.
listed_k=$("$kalvena_db" list --today "$today" "$work/people.dat" | wc -l)
listed_b=$(birthday -f "$work/birthdays" -W 366 | wc -l)
echo "people: $people; kalvena-db list printed $listed_k lines, birthday -W 366 printed $listed_b lines"

# Each command several times: the best wall-clock time, and the mean processor time (user and
# system), which another busy process on the machine disturbs much less.
measure() {
    local best_ms="" cpu_total=0 wall cpu
    local TIMEFORMAT='%3R %3U %3S'
    for _ in $(seq "$runs"); do
        read -r wall user sys < <({ time "$@" >/dev/null; } 2>&1)
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
        cpu_total=$(awk -v t="$cpu_total" -v c="$cpu" 'BEGIN { print t + c }')
        if [ -z "$best_ms" ] || awk -v w="$wall" -v b="$best_ms" 'BEGIN { exit !(w < b) }'; then best_ms=$wall; fi
    done
    awk -v w="$best_ms" -v c="$cpu_total" -v n="$runs" 'BEGIN { printf "%.2f %.2f\n", w * 1000, c * 1000 / n }'
}
read -r k_wall k_cpu < <(measure "$kalvena_db" list --today "$today" "$work/people.dat")
read -r b_wall b_cpu < <(measure birthday -f "$work/birthdays" -W 366)

awk -v kw="$k_wall" -v kc="$k_cpu" -v bw="$b_wall" -v bc="$b_cpu" -v runs="$runs" 'BEGIN {
    printf "%-22s %10s %14s\n", "", "best wall", "mean CPU"
    printf "%-22s %7.2f ms %11.2f ms\n", "kalvena-db list", kw, kc
    printf "%-22s %7.2f ms %11.2f ms\n", "birthday -W 366", bw, bc
    printf "%-22s %10.2f %14.2f   (%d runs each; goal: at least 5)\n", "ratio birthday/kalvena", bw / kw, bc / kc, runs
    exit (bw / kw >= 5 ? 0 : 1)
}'
