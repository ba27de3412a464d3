#!/usr/bin/env bash
# Times `kalvena-db list` against Debian's `birthday -W 366` over the same 100,000 people
# (parse, table, print; output thrown away) and prints both timings and their ratio.
# Usage: bench/compare-birthday.sh [path/to/kalvena-db] [people] [runs]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
kalvena_db="${1:-$here/build/tools/kalvena-db}"
people="${2:-100000}"
runs="${3:-15}"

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

# The two commands take turns, run after run, so that a busy moment of the machine falls on both
# alike. For each: the best wall-clock time, the median one, and the mean processor time (user
# and system), which another busy process on the machine disturbs much less.
TIMEFORMAT='%3R %3U %3S'
: > "$work/times"
for _ in $(seq "$runs"); do
    for who in kalvena birthday; do
        if [ "$who" = kalvena ]; then
            read -r wall user sys < <({ time "$kalvena_db" list --today "$today" "$work/people.dat" >/dev/null; } 2>&1)
        else
            read -r wall user sys < <({ time birthday -f "$work/birthdays" -W 366 >/dev/null; } 2>&1)
        fi
        echo "$who $wall $user $sys" >> "$work/times"
    done
done

awk -v runs="$runs" '
function sortNumbers(a, n,    i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
}
{ n[$1]++; wall[$1, n[$1]] = $2 * 1000; cpu[$1] += ($3 + $4) * 1000 }
END {
    for (who in n) {
        for (i = 1; i <= n[who]; i++) w[i] = wall[who, i]
        sortNumbers(w, n[who])
        best[who] = w[1]; median[who] = w[int((n[who] + 1) / 2)]; meanCpu[who] = cpu[who] / n[who]
    }
    printf "%-22s %10s %12s %14s\n", "", "best wall", "median wall", "mean CPU"
    printf "%-22s %7.2f ms %9.2f ms %11.2f ms\n", "kalvena-db list", best["kalvena"], median["kalvena"], meanCpu["kalvena"]
    printf "%-22s %7.2f ms %9.2f ms %11.2f ms\n", "birthday -W 366", best["birthday"], median["birthday"], meanCpu["birthday"]
    printf "%-22s %10.2f %12.2f %14.2f   (%d runs each; goal: at least 5)\n", "ratio birthday/kalvena",
           best["birthday"] / best["kalvena"], median["birthday"] / median["kalvena"], meanCpu["birthday"] / meanCpu["kalvena"], runs
    exit (best["birthday"] / best["kalvena"] >= 5 ? 0 : 1)
}' "$work/times"
