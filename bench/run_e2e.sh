#!/usr/bin/env bash
# End-to-end benchmark: whole runs of quarlo on frames made from the sample
# photograph, next to opj_compress -threads 1 at the same file size.
#
#   bench/run_e2e.sh --ref REF_QUARLO [--bin DIR] [--work DIR] [--kinds "1 0 6 7"]
#                    [--sizes "512 2048 4096 8160"] [--rates "0.25 1 full"] [--levels L] [--runs 3]
#
# REF_QUARLO is a copy of an unoptimised quarlo: every case first checks that
# the comp.dat of the binary under test (DIR/quarlo) has the same SHA-256 as
# the reference's, and reports no time otherwise. DIR (default
# build-bench/bin) must hold quarlo, quarlo-dwt and quarlo-tile, from a build
# configured with -DQUARLO_BUILD_BENCH=ON.
#
# Frames: examples/astronaut.png as 8-bit gray, tiled with mirrored tiles to
# SIZE x SIZE (quarlo-tile), transformed by quarlo-dwt over --levels levels
# (default 5, and 4 for 8160, whose side is 255 x 2^5). Rates: bits per pixel
# of the whole comp.dat (quarlo-dwt turns them into the budget), or "full" for
# a budget that never runs out (every bit plane). Kinds 6 and 7 answer the quality-layer dialogue
# with two layers (50 50, 40 60) and are skipped with a note while quarlo
# says they are not available.
#
# Each timing is the median wall time of --runs whole-process runs; peak
# memory is the largest "Maximum resident set size" that /usr/bin/time -v
# reported. opj_compress codes the same gray image (irreversible 9/7, the same
# level count) at the ratio that gives quarlo's comp.dat size, and the ratios
# quarlo / opj_compress come from the same run of this script. Results: a
# Markdown table on standard output and in WORK/results.md, raw numbers in
# WORK/results.tsv.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build-bench/bin
work=$root/build-bench/e2e
ref=""
kinds="1 0 6 7"
sizes="512 2048 4096 8160"
rates="0.25 1 full"
runs=3
fixed_levels=""
layer_answers=$'2\n50 50\n40 60\n'
full_budget=2147483647

usage() {
  sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while (($# > 0)); do
  case $1 in
    --ref) ref=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --levels) fixed_levels=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ -n $ref ]] || usage

die() {
  echo "run_e2e: $*" >&2
  exit 1
}

for tool in quarlo quarlo-dwt quarlo-tile; do
  [[ -x $bin/$tool ]] || die "$bin/$tool is missing (build with -DQUARLO_BUILD_BENCH=ON)"
done
[[ -x $ref ]] || die "reference binary $ref is missing"
[[ -x /usr/bin/time ]] || die "/usr/bin/time is missing (Debian package time)"
if ! command -v opj_compress >/dev/null; then
  ((EUID == 0)) || die "opj_compress is missing: apt-get install libopenjp2-tools"
  echo "run_e2e: installing libopenjp2-tools" >&2
  apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y libopenjp2-tools >/dev/null
fi

bin=$(cd "$bin" && pwd)
ref=$(cd "$(dirname "$ref")" && pwd)/$(basename "$ref")
mkdir -p "$work"
work=$(cd "$work" && pwd)
ref_id=$(sha256sum "$ref" | cut -c1-16)
ref_cache=$work/refhash.tsv
touch "$ref_cache"
tsv=$work/results.tsv
md=$work/results.md
notes=()

levels_for() {
  if [[ -n $fixed_levels ]]; then
    echo "$fixed_levels"
  else
    (($1 == 8160)) && echo 4 || echo 5
  fi
}

# The gray photograph and its coefficients for one size, made once.
make_frame() {
  local size=$1 levels=$2 dir=$work/frames/$1-L$2
  if [[ ! -s $dir/inp.dat ]]; then
    mkdir -p "$dir"
    "$bin/quarlo-tile" "$root/examples/astronaut.png" "$size" "$size" "$dir/photo.pgm"
    "$bin/quarlo-dwt" forward "$dir/photo.pgm" -o "$dir" --levels "$levels" --bpp 1 >/dev/null
    sha256sum "$dir/inp.dat" | cut -c1-16 >"$dir/inp.sha"
  fi
}

# The budget quarlo-dwt derives for a rate, or the never-ending one.
budget_for() {
  local size=$1 levels=$2 rate=$3
  if [[ $rate == full ]]; then
    echo "$full_budget"
    return
  fi
  local tmp
  tmp=$(mktemp -d)
  "$bin/quarlo-dwt" forward "$work/frames/$size-L$levels/photo.pgm" -o "$tmp" --levels "$levels" --bpp "$rate" >/dev/null
  awk '{ print $4 }' "$tmp/param.asc"
  rm -r "$tmp"
}

answers_for() {
  if [[ $1 == 6 || $1 == 7 ]]; then printf '%s' "$layer_answers"; fi
}

# One whole-process run in the current folder: sets run_seconds, run_kb and
# run_status; stdout and stderr go to run.out and run.err.
timed_run() {
  local answers=$1
  shift
  local start=$EPOCHREALTIME
  set +e
  /usr/bin/time -v -o time.txt "$@" <<<"$answers" >run.out 2>run.err
  run_status=$?
  set -e
  local end=$EPOCHREALTIME
  run_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
  run_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The reference's comp.dat hash for this case, from the cache or by running it.
reference_hash() {
  local key="$ref_id $1" hash
  hash=$(awk -v k="$key" -F'\t' '$1 == k { print $2 }' "$ref_cache")
  if [[ -z $hash ]]; then
    rm -f comp.dat
    timed_run "$2" "$ref" --kind "$3"
    if ((run_status != 0)); then
      hash="status-$run_status:$(head -c 200 run.err | tr '\n\t' '  ')"
    else
      hash=$(sha256sum comp.dat | cut -c1-64)
    fi
    printf '%s\t%s\n' "$key" "$hash" >>"$ref_cache"
  fi
  echo "$hash"
}

# opj_compress at the same file size: once per size, level count and byte count.
declare -A opj_seconds opj_kb opj_bytes
opj_case() {
  local size=$1 levels=$2 bytes=$3 key="$1 $2 $3"
  [[ -n ${opj_seconds[$key]:-} ]] && return
  local dir=$work/opj/$size ratio_arg times=() kbs=()
  mkdir -p "$dir"
  ratio_arg=$(awk -v p=$((size * size)) -v b="$bytes" 'BEGIN { printf "%.6f", p / b }')
  (
    cd "$dir"
    for ((r = 0; r < runs; ++r)); do
      timed_run "" opj_compress -i "$work/frames/$size-L$levels/photo.pgm" -o out.j2k -I -r "$ratio_arg" \
        -n $((levels + 1)) -threads 1
      ((run_status == 0)) || die "opj_compress failed: $(cat run.err)"
      echo "$run_seconds $run_kb"
    done
    stat -c %s out.j2k
  ) >"$dir/last.txt"
  mapfile -t times < <(head -n "$runs" "$dir/last.txt" | awk '{ print $1 }')
  mapfile -t kbs < <(head -n "$runs" "$dir/last.txt" | awk '{ print $2 }')
  opj_seconds[$key]=$(median "${times[@]}")
  opj_kb[$key]=$(largest "${kbs[@]}")
  opj_bytes[$key]=$(tail -1 "$dir/last.txt")
}

printf 'size\tlevels\tkind\trate\tbudget\tbytes\tseconds\tpeak_kb\topj_bytes\topj_seconds\topj_peak_kb\n' >"$tsv"
{
  echo "| frame | kind | rate | comp.dat bytes | quarlo s (median of $runs) | quarlo peak MiB | opj .j2k bytes | opj s | opj peak MiB | time vs opj | memory vs opj |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
} | tee "$md"

for size in $sizes; do
  levels=$(levels_for "$size")
  make_frame "$size" "$levels"
  for rate in $rates; do
    budget=$(budget_for "$size" "$levels" "$rate")
    for kind in $kinds; do
      dir=$work/run/$size
      mkdir -p "$dir"
      cd "$dir"
      ln -sf "$work/frames/$size-L$levels/inp.dat" inp.dat
      echo "$size $size $levels $budget" >param.asc
      answers=$(answers_for "$kind")
      want=$(reference_hash "$(cat "$work/frames/$size-L$levels/inp.sha") $size $levels $budget $kind" "$answers" "$kind")
      times=()
      kbs=()
      skip=""
      for ((r = 0; r < runs; ++r)); do
        rm -f comp.dat
        timed_run "$answers" "$bin/quarlo" --kind "$kind"
        rm -f _temp.in.txt  # up to 1.7 GB at 8160^2
        if ((run_status != 0)) && grep -q "not available" run.err; then
          skip="kind $kind skipped: $(head -1 run.err)"
          break
        fi
        ((run_status == 0)) || die "$size^2 kind $kind rate $rate: quarlo failed ($run_status): $(cat run.err)"
        got=$(sha256sum comp.dat | cut -c1-64)
        if [[ $got != "$want" ]]; then
          die "$size^2 kind $kind rate $rate: comp.dat hash $got differs from the reference's $want"
        fi
        times+=("$run_seconds")
        kbs+=("$run_kb")
      done
      if [[ -n $skip ]]; then
        notes+=("$skip")
        continue
      fi
      bytes=$(stat -c %s comp.dat)
      seconds=$(median "${times[@]}")
      kb=$(largest "${kbs[@]}")
      target=$bytes
      [[ $rate == full ]] || target=$(awk -v p=$((size * size)) -v r="$rate" 'BEGIN { printf "%d", p * r / 8 }')
      opj_case "$size" "$levels" "$target"
      key="$size $levels $target"
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$levels" "$kind" "$rate" "$budget" "$bytes" \
        "$seconds" "$kb" "${opj_bytes[$key]}" "${opj_seconds[$key]}" "${opj_kb[$key]}" >>"$tsv"
      printf '| %s^2 L=%s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$size" "$levels" "$kind" "$rate" \
        "$bytes" "$seconds" "$(mb "$kb")" "${opj_bytes[$key]}" "${opj_seconds[$key]}" "$(mb "${opj_kb[$key]}")" \
        "$(ratio "$seconds" "${opj_seconds[$key]}")" "$(ratio "$kb" "${opj_kb[$key]}")" | tee -a "$md"
    done
  done
done

# Growth with the frame: the 8160^2 run against the 4096^2 run of the same
# kind and rate (8160^2 has 3.97 times the pixels).
{
  echo
  awk -F'\t' 'NR > 1 { t[$1 " " $3 " " $4] = $7 }
    END {
      for (k in t) {
        split(k, p, " ")
        if (p[1] == 8160 && ((4096 " " p[2] " " p[3]) in t)) {
          printf "- 8160^2 / 4096^2 time, kind %s at %s: %.2f\n", p[2], p[3], t[k] / t[4096 " " p[2] " " p[3]]
        }
      }
    }' "$tsv" | sort
  for note in "${notes[@]}"; do echo "- $note"; done
  echo "- every comp.dat matched the reference $(basename "$ref") (sha256 ${ref_id}...) before it was timed"
} | tee -a "$md"
