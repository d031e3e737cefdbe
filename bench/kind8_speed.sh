#!/usr/bin/env bash
# Kind 8 next to kind 1, whole runs on one photograph-made frame: encoding
# (quarlo) and decoding (quarlo-decode), median wall time and peak memory.
#
#   bench/kind8_speed.sh [--bin DIR] [--ref DIR] [--work DIR] [--size 4096]
#                        [--levels 5] [--rate 1] [--runs 5]
#
# The frame is examples/astronaut.png as 8-bit gray, tiled with mirrored
# tiles to SIZE x SIZE (quarlo-tile) and transformed (quarlo-dwt) at RATE
# bits per pixel of the whole comp.dat. DIR (default build-bench/bin) holds
# quarlo, quarlo-decode, quarlo-dwt and quarlo-tile (a build configured with
# -DQUARLO_BUILD_BENCH=ON). The runs of the two kinds alternate, so that both
# see the same load; each time is the median of RUNS, each peak the largest
# "Maximum resident set size" /usr/bin/time -v reported. Every decoded frame
# of a kind must be the same. With --ref, a second build's quarlo and
# quarlo-decode (say, of the tree before a change) code kind 8 as well, in
# the same alternation, and must write the same comp.dat and decoded frame.
# Output: a Markdown table and the ratios.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build-bench/bin
work=$root/build-bench/kind8-speed
ref=""
size=4096
levels=5
rate=1
runs=5

# Each option sets the variable of its name.
while (($#)); do
  case $1 in
    --bin | --ref | --work | --size | --levels | --rate | --runs) printf -v "${1#--}" '%s' "$2"; shift 2 ;;
    *) sed -n '5,6p' "$0" | sed 's/^# *//' >&2; exit 2 ;;
  esac
done
bin=$(realpath "$bin")
work=$(realpath -m "$work")
for tool in quarlo quarlo-decode quarlo-dwt quarlo-tile; do
  [[ -x $bin/$tool ]] || { echo "kind8_speed: $bin/$tool is missing" >&2; exit 1; }
done
# Each variant: a kind, coded by the build in bin, or by the one in ref.
variants="1 8"
if [[ -n $ref ]]; then
  ref=$(realpath "$ref")
  for tool in quarlo quarlo-decode; do
    [[ -x $ref/$tool ]] || { echo "kind8_speed: $ref/$tool is missing" >&2; exit 1; }
  done
  variants+=" ref8"
fi

frame=$work/frame-$size-L$levels-$rate
mkdir -p "$frame"
if [[ ! -s $frame/inp.dat ]]; then
  "$bin/quarlo-tile" "$root/examples/astronaut.png" "$size" "$size" "$frame/photo.pgm"
  "$bin/quarlo-dwt" forward "$frame/photo.pgm" -o "$frame" --levels "$levels" --bpp "$rate" >/dev/null
fi

# One timed run in DIR: prints "seconds peak_kb".
timed() {  # DIR COMMAND...
  local dir=$1 start end
  shift
  start=$EPOCHREALTIME
  (cd "$dir" && /usr/bin/time -v -o time.txt "$@" >run.out 2>run.err) ||
    { echo "kind8_speed: $* failed: $(cat "$dir/run.err")" >&2; exit 1; }
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" -v kb="$(awk -F': ' '/Maximum resident/ { print $2 }' "$dir/time.txt")" \
    'BEGIN { printf "%.4f %s\n", b - a, kb }'
}

declare -A enc_s enc_kb dec_s dec_kb
for v in $variants; do
  mkdir -p "$work/$v"
  cp "$frame/inp.dat" "$frame/param.asc" "$work/$v/"
done
for ((r = 0; r < runs; ++r)); do
  for v in $variants; do
    dir=$work/$v
    tools=$bin
    [[ $v == ref* ]] && tools=$ref
    read -r s kb < <(timed "$dir" "$tools/quarlo" --kind "${v#ref}")
    enc_s[$v]+="$s " enc_kb[$v]+="$kb "
    read -r s kb < <(timed "$dir" "$tools/quarlo-decode" comp.dat -o dec.dat)
    dec_s[$v]+="$s " dec_kb[$v]+="$kb "
    sum=$(sha256sum "$dir/dec.dat" | cut -c1-16)
    if ((r == 0)); then echo "$sum" >"$dir/dec.sha"; fi
    [[ $sum == $(cat "$dir/dec.sha") ]] || { echo "kind8_speed: $v decoded differently" >&2; exit 1; }
  done
done
if [[ -n $ref ]]; then
  cmp -s "$work/8/comp.dat" "$work/ref8/comp.dat" && cmp -s "$work/8/dec.dat" "$work/ref8/dec.dat" ||
    { echo "kind8_speed: kind 8 of $bin and of $ref differ" >&2; exit 1; }
fi

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { tr ' ' '\n' <<<"$1" | grep . | sort -g | tail -1; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
coefficients=$((size * size))

echo "| variant | comp.dat bytes | encode s (median of $runs) | encode peak MiB | decode s | decode peak MiB |"
echo "|---|---:|---:|---:|---:|---:|"
for v in $variants; do
  echo "| $v | $(stat -c %s "$work/$v/comp.dat") | $(median "${enc_s[$v]}") | $(mib "$(largest "${enc_kb[$v]}")") |" \
    "$(median "${dec_s[$v]}") | $(mib "$(largest "${dec_kb[$v]}")") |"
done
awk -v e1="$(median "${enc_s[1]}")" -v e8="$(median "${enc_s[8]}")" -v d8="$(median "${dec_s[8]}")" \
  -v m1="$(largest "${enc_kb[1]}")" -v m8="$(largest "${enc_kb[8]}")" -v n="$coefficients" 'BEGIN {
    printf "\nkind 8 / kind 1 encoding time: %.2f\n", e8 / e1
    printf "kind 8 decoding / kind 8 encoding time: %.2f\n", d8 / e8
    printf "kind 8 encoding peak less kind 1 peak: %.2f bytes per coefficient\n", (m8 - m1) * 1024 / n
  }'
if [[ -n $ref ]]; then
  awk -v e="$(median "${enc_s[8]}")" -v er="$(median "${enc_s[ref8]}")" \
    -v d="$(median "${dec_s[8]}")" -v dr="$(median "${dec_s[ref8]}")" 'BEGIN {
      printf "kind 8 encoding time / the reference build'"'"'s: %.3f\n", e / er
      printf "kind 8 decoding time / the reference build'"'"'s: %.3f\n", d / dr
    }'
fi
