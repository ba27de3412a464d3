#!/usr/bin/env bash
# Draws the default background picture Фон.jpg: a calm evening sky, dark enough for the coloured
# italic rows, with a few faint balloons and stars. Needs ImageMagick's convert.
# The shapes come from a fixed pseudo-random sequence, so every run draws the same picture.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/Фон.jpg}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

width=700
height=293

seed=20240501
# roll <below>: the next number of the sequence, from 0 to below - 1, in $n. (Not a command
# substitution: that would run in a subshell and never advance the sequence.)
roll() {
    seed=$(( (seed * 1103515245 + 12345) % 2147483648 ))
    n=$(( seed / 65536 % $1 ))
}

# Sky: deep blue at the top to violet at the foot, with a soft glow low in the middle.
convert -size ${width}x${height} gradient:'#060a22'-'#170d30' "$work/sky.png"
convert -size 900x520 radial-gradient:'#3c3486'-'#000000' -resize ${width}x${height}! \
    -evaluate multiply 0.4 "$work/glow.png"
convert "$work/sky.png" "$work/glow.png" -compose screen -composite "$work/base.png"

# Large out-of-focus lights.
draw=()
for _ in 1 2 3 4 5 6 7 8 9; do
    roll $width; x=$n; roll $height; y=$n; roll 30; r=$(( 18 + n ))
    draw+=(-fill "rgba(150,140,255,0.07)" -draw "circle $x,$y $((x + r)),$y")
done
convert -size ${width}x${height} xc:none "${draw[@]}" -blur 0x6 "$work/bokeh.png"

# Balloons along both edges, partly cut off, each with its knot and a thread.
balloon() { # balloon <x> <y> <rx> <ry> <colour>
    local x=$1 y=$2 rx=$3 ry=$4 colour=$5
    local knot=$((y + ry))
    printf '%s\n' -fill "$colour" -stroke none -draw "ellipse $x,$y $rx,$ry 0,360" \
        -draw "polygon $((x - 4)),$((knot + 6)) $((x + 4)),$((knot + 6)) $x,$((knot - 1))" \
        -fill "rgba(255,255,255,0.35)" -draw "ellipse $((x - rx / 3)),$((y - ry / 3)) $((rx / 4)),$((ry / 3)) -30,330" \
        -fill none -stroke "rgba(230,220,255,0.45)" -strokewidth 1.2 \
        -draw "path 'M $x,$((knot + 6)) C $((x - 12)),$((knot + 40)) $((x + 14)),$((knot + 70)) $((x - 4)),$((knot + 120))'"
}
mapfile -t balloons < <(
    balloon 48 70 30 38 "rgba(255,95,150,0.85)"
    balloon 102 40 24 31 "rgba(255,200,60,0.85)"
    balloon 18 150 22 29 "rgba(90,200,255,0.85)"
    balloon 655 62 30 38 "rgba(120,230,170,0.85)"
    balloon 602 28 23 30 "rgba(255,120,90,0.85)"
    balloon 688 160 22 29 "rgba(200,130,255,0.85)"
)
convert -size ${width}x${height} xc:none "${balloons[@]}" -blur 0x1.2 \
    -channel A -evaluate multiply 0.30 +channel "$work/balloons.png"

# Stars: a few brighter ones in the margins above and below the rows, faint ones elsewhere.
draw=()
for _ in $(seq 1 70); do
    roll $width; x=$n; roll $height; y=$n
    if (( y < 30 || y > 264 )); then roll 40; alpha=0.$((55 + n)); else roll 18; alpha=0.$((12 + n)); fi
    draw+=(-fill "rgba(255,250,220,$alpha)" -draw "circle $x,$y $((x + 1)),$y")
done
for _ in $(seq 1 6); do
    roll $width; x=$n; roll 2; band=$n; roll 20
    if (( band == 0 )); then y=$(( 6 + n )); else y=$(( 268 + n )); fi
    draw+=(-stroke "rgba(255,245,200,0.6)" -strokewidth 1 -draw "line $((x - 4)),$y $((x + 4)),$y"
           -draw "line $x,$((y - 4)) $x,$((y + 4))" -stroke none)
done
convert -size ${width}x${height} xc:none "${draw[@]}" "$work/stars.png"

# Confetti in the bands above and below the rows only.
colours=("255,120,160" "255,210,90" "120,220,255" "170,255,150" "210,150,255")
draw=()
for _ in $(seq 1 40); do
    roll $width; x=$n; roll 2; band=$n; roll 25
    if (( band == 0 )); then y=$(( 3 + n )); else y=$(( 266 + n )); fi
    roll ${#colours[@]}; c=${colours[$n]}
    roll 180; a=$n
    draw+=(-fill "rgba($c,0.55)" -draw "translate $x,$y rotate $a rectangle -3,-1 3,1")
done
convert -size ${width}x${height} xc:none "${draw[@]}" "$work/confetti.png"

convert "$work/base.png" \
    "$work/bokeh.png" -compose over -composite \
    "$work/balloons.png" -compose over -composite \
    "$work/stars.png" -compose over -composite \
    "$work/confetti.png" -compose over -composite \
    -strip -sampling-factor 4:2:0 -quality 92 -interlace none "$out"
echo "$out"
