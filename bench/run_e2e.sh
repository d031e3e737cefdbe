#!/usr/bin/env bash
# End-to-end benchmark: whole runs of quarlo on photograph frames, next to
# opj_compress -threads 1 at the same file size, run by run in turn.
#
#   bench/run_e2e.sh --ref REF_QUARLO [--bin DIR] [--work DIR] [--frames "tiled mosaic"] [--kinds "1 0 6 7 8"]
#                    [--sizes "512 2048 4096 8160"] [--rates "0.25 1 full"] [--levels L] [--runs 3]
#                    [--variants "dump nodump onecpu twocpu"] [--decode "1 8"] [--kind-ref K=BIN]...
#                    [--old LABEL=BIN]... [--old-kinds "1"]
#
# REF_QUARLO is a copy of an unoptimised quarlo: every case first checks that
# the comp.dat of the binary under test (DIR/quarlo) has the same SHA-256 as
# the reference's, and reports no time otherwise; --kind-ref K=BIN checks
# kind K against BIN instead (for a kind the reference does not know). DIR
# (default build-bench/bin) must hold quarlo, quarlo-decode, quarlo-dwt and quarlo-tile,
# from a build configured with -DQUARLO_BUILD_BENCH=ON.
#
# Frames, made once per size in WORK/frames: "tiled" is examples/astronaut.png
# as 8-bit gray, tiled with mirrored tiles; "mosaic" is a mosaic of 512 x 512
# cells from three CC0 photographs that Debian's python3-skimage ships
# (camera.png by Lav Varshney, coffee.png by Rachel Michetti, chelsea.png by
# Stefan van der Walt), the package fetched with apt-get download and only
# unpacked. Both are transformed by quarlo-dwt over --levels levels (default
# 5, and 4 for 8160, whose side is 255 x 2^5). Rates: bits per pixel of the
# whole comp.dat (quarlo-dwt turns them into the budget), or "full" for a
# budget that never runs out. Kinds 6 and 7 answer the quality-layer dialogue
# with two layers (50 50, 40 60).
#
# Variants of each quarlo run: "dump" is the default run, writing
# _temp.in.txt; "nodump" adds --no-dump; "onecpu" is the dump run held to one
# CPU (taskset), the threads then sharing it; "twocpu" the same on two CPUs.
# Every run replaces the outputs of the run before it, as a user's second run
# does. Each quarlo run is
# followed by one opj_compress run (irreversible 9/7, the same level count,
# the ratio W x H / bytes that gives quarlo's file size; for full budget
# quarlo's full-budget size, which 9/7 stops short of), so that drift of the
# machine hits both alike. With --decode, quarlo-decode on the 1 bpp
# comp.dat of the listed kinds is timed in turn with opj_decompress -threads 1
# on the opj file of the same rate. Each --old LABEL=BIN (an earlier build
# of quarlo, made outside the repository) adds one case per kind of
# --old-kinds: BIN's default run, its comp.dat checked like the others and
# timed in turn with opj_compress, so that "now vs LABEL" is the quotient of
# two ratios from the same invocation (listed at the end).
#
# Reported per case: the median wall time and the median CPU time (user +
# system) of --runs runs, and the largest "Maximum resident set size" that
# /usr/bin/time -v gave, for both programs, with the ratios quarlo / opj.
# Results: a Markdown table on standard output and in WORK/results.md, raw
# numbers in WORK/results.tsv.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build-bench/bin
work=$root/build-bench/e2e
ref=""
frames="tiled mosaic"
kinds="1 0 6 7 8"
sizes="512 2048 4096 8160"
rates="0.25 1 full"
runs=3
fixed_levels=""
variants="dump"
decode_kinds=""
declare -A kind_ref=()
olds=()
old_kinds="1"
layer_answers=$'2\n50 50\n40 60\n'
full_budget=2147483647

usage() {
  sed -n '4,8p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while (($# > 0)); do
  case $1 in
    --ref) ref=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --levels) fixed_levels=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --variants) variants=$2; shift 2 ;;
    --decode) decode_kinds=$2; shift 2 ;;
    --kind-ref) kind_ref[${2%%=*}]=${2#*=}; shift 2 ;;
    --old) olds+=("$2"); shift 2 ;;
    --old-kinds) old_kinds=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ -n $ref ]] || usage

die() {
  echo "run_e2e: $*" >&2
  exit 1
}

for tool in quarlo quarlo-decode quarlo-dwt quarlo-tile; do
  [[ -x $bin/$tool ]] || die "$bin/$tool is missing (build with -DQUARLO_BUILD_BENCH=ON)"
done
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
for path in "$ref" "${kind_ref[@]}" "${olds[@]#*=}"; do
  [[ -x $path ]] || die "binary $path is missing"
done
[[ -x /usr/bin/time ]] || die "/usr/bin/time is missing (Debian package time)"
if ! command -v opj_compress >/dev/null; then
  ((EUID == 0)) || die "opj_compress is missing: apt-get install libopenjp2-tools"
  echo "run_e2e: installing libopenjp2-tools" >&2
  apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y libopenjp2-tools >/dev/null
fi

bin=$(cd "$bin" && pwd)
ref=$(absolute "$ref")
for k in "${!kind_ref[@]}"; do kind_ref[$k]=$(absolute "${kind_ref[$k]}"); done
mkdir -p "$work"
work=$(cd "$work" && pwd)
ref_id=$(sha256sum "$ref" | cut -c1-16)
ref_cache=$work/refhash.tsv
touch "$ref_cache"
tsv=$work/results.tsv
md=$work/results.md
notes=()
comparisons=()

levels_for() {
  if [[ -n $fixed_levels ]]; then
    echo "$fixed_levels"
  else
    (($1 == 8160)) && echo 4 || echo 5
  fi
}

# The three photographs of the mosaic, from the Debian package, unpacked once.
mosaic_sources() {
  local deb=$work/skimage
  local data=$deb/x/usr/lib/python3/dist-packages/skimage/data
  if [[ ! -s $data/chelsea.png ]]; then
    mkdir -p "$deb"
    (cd "$deb" && apt-get download python3-skimage >/dev/null) || die "apt-get download python3-skimage failed"
    dpkg -x "$deb"/python3-skimage_*.deb "$deb/x"
  fi
  echo "$data/camera.png $data/coffee.png $data/chelsea.png"
}

# The gray photograph and its coefficients for one frame and size, made once.
make_frame() {
  local frame=$1 size=$2 levels=$3 dir=$work/frames/$1-$2-L$3
  if [[ ! -s $dir/inp.dat ]]; then
    mkdir -p "$dir"
    local sources=$root/examples/astronaut.png
    [[ $frame == mosaic ]] && sources=$(mosaic_sources)
    # shellcheck disable=SC2086
    "$bin/quarlo-tile" $sources "$size" "$size" "$dir/photo.pgm"
    "$bin/quarlo-dwt" forward "$dir/photo.pgm" -o "$dir" --levels "$levels" --bpp 1 >/dev/null
    sha256sum "$dir/inp.dat" | cut -c1-16 >"$dir/inp.sha"
  fi
  echo "$dir"
}

# The budget quarlo-dwt derives for a rate, or the never-ending one.
budget_for() {
  local photo=$1 levels=$2 rate=$3
  if [[ $rate == full ]]; then
    echo "$full_budget"
    return
  fi
  local tmp
  tmp=$(mktemp -d)
  "$bin/quarlo-dwt" forward "$photo" -o "$tmp" --levels "$levels" --bpp "$rate" >/dev/null
  awk '{ print $4 }' "$tmp/param.asc"
  rm -r "$tmp"
}

answers_for() {
  if [[ $1 == 6 || $1 == 7 ]]; then printf '%s' "$layer_answers"; fi
}

# One whole-process run in the current folder: sets run_seconds, run_cpu,
# run_kb and run_status; stdout and stderr go to run.out and run.err.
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
  run_cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f", u + s }' time.txt)
  run_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The reference's comp.dat hash and size for this case, from the cache or by
# running it (in a folder of its own, so that the runs below replace outputs
# of the binary under test only).
reference_case() {
  local binary=${kind_ref[$3]:-$ref} line
  local key
  key="$(sha256sum "$binary" | cut -c1-16) $1"
  line=$(awk -v k="$key" -F'\t' '$1 == k { print $2 "\t" $3 }' "$ref_cache")
  if [[ -z $line ]]; then
    local dir
    dir=$(mktemp -d)
    ln -s "$PWD/inp.dat" "$dir/inp.dat"
    cp param.asc "$dir/"
    (
      cd "$dir"
      timed_run "$2" "$binary" --kind "$3"
      if ((run_status != 0)); then
        printf 'status-%s:%s\t0\n' "$run_status" "$(head -c 200 run.err | tr '\n\t' '  ')"
      else
        printf '%s\t%s\n' "$(sha256sum comp.dat | cut -c1-64)" "$(stat -c %s comp.dat)"
      fi
    ) >"$dir/line"
    line=$(cat "$dir/line")
    rm -r "$dir"
    printf '%s\t%s\n' "$key" "$line" >>"$ref_cache"
  fi
  echo "$line"
}

# Alternating runs of a quarlo command and an opj command in the current
# folder; sets the medians q_wall q_cpu o_wall o_cpu and the peaks q_kb o_kb.
# check is a command run after each quarlo run (non-zero stops everything).
alternate() {
  local answers=$1 check=$2 opj_dir=$3
  shift 3
  local split
  for ((split = 1; split <= $#; ++split)); do [[ ${!split} == -- ]] && break; done
  local quarlo_cmd=("${@:1:split-1}") opj_cmd=("${@:split+1}")
  local qw=() qc=() qk=() ow=() oc=() ok=() r
  for ((r = 0; r < runs; ++r)); do
    timed_run "$answers" "${quarlo_cmd[@]}"
    ((run_status == 0)) || die "${quarlo_cmd[*]} failed ($run_status): $(cat run.err)"
    $check
    qw+=("$run_seconds") qc+=("$run_cpu") qk+=("$run_kb")
    (
      cd "$opj_dir"
      timed_run "" "${opj_cmd[@]}"
      ((run_status == 0)) || die "${opj_cmd[*]} failed: $(cat run.err)"
      echo "$run_seconds $run_cpu $run_kb" >opj.last
    )
    read -r run_seconds run_cpu run_kb <"$opj_dir/opj.last"
    ow+=("$run_seconds") oc+=("$run_cpu") ok+=("$run_kb")
  done
  q_wall=$(median "${qw[@]}") q_cpu=$(median "${qc[@]}") q_kb=$(largest "${qk[@]}")
  o_wall=$(median "${ow[@]}") o_cpu=$(median "${oc[@]}") o_kb=$(largest "${ok[@]}")
}

report() {
  local label=$1 bytes=$2 opj_bytes=$3
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$bytes" "$q_wall" "$q_cpu" "$q_kb" "$opj_bytes" "$o_wall" \
    "$o_cpu" "$o_kb" >>"$tsv"
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$bytes" "$q_wall" "$q_cpu" \
    "$(mb "$q_kb")" "$opj_bytes" "$o_wall" "$o_cpu" "$(mb "$o_kb")" "$(ratio "$q_wall" "$o_wall")" \
    "$(ratio "$q_cpu" "$o_cpu")" "$(ratio "$q_kb" "$o_kb")" | tee -a "$md"
}

printf 'case\tbytes\twall\tcpu\tpeak_kb\topj_bytes\topj_wall\topj_cpu\topj_peak_kb\n' >"$tsv"
{
  echo "| case | bytes | quarlo wall s | quarlo CPU s | quarlo MiB | opj bytes | opj wall s | opj CPU s | opj MiB | wall vs opj | CPU vs opj | memory vs opj |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
} | tee "$md"

want=""
check_hash() {
  local got
  got=$(sha256sum comp.dat | cut -c1-64)
  [[ $got == "$want" ]] || die "$case_label: comp.dat hash $got differs from the reference's $want"
}

for frame in $frames; do
  for size in $sizes; do
    levels=$(levels_for "$size")
    frame_dir=$(make_frame "$frame" "$size" "$levels")
    for rate in $rates; do
      budget=$(budget_for "$frame_dir/photo.pgm" "$levels" "$rate")
      for kind in $kinds; do
        dir=$work/run/$frame-$size-$kind
        mkdir -p "$dir"
        cd "$dir"
        ln -sf "$frame_dir/inp.dat" inp.dat
        echo "$size $size $levels $budget" >param.asc
        answers=$(answers_for "$kind")
        IFS=$'\t' read -r want ref_bytes < <(reference_case "$(cat "$frame_dir/inp.sha") $size $levels $budget $kind" \
          "$answers" "$kind")
        if [[ $want == status-* ]]; then
          notes+=("$frame $size^2 kind $kind rate $rate: the reference failed (${want#status-})")
          continue
        fi
        target=$ref_bytes
        [[ $rate == full ]] || target=$(awk -v p=$((size * size)) -v r="$rate" 'BEGIN { printf "%d", p * r / 8 }')
        opj_dir=$work/opj/$frame-$size-$rate
        mkdir -p "$opj_dir"
        opj_ratio=$(awk -v p=$((size * size)) -v b="$target" 'BEGIN { printf "%.6f", p / b }')
        opj=(opj_compress -i "$frame_dir/photo.pgm" -o out.j2k -I -r "$opj_ratio" -n $((levels + 1)) -threads 1)
        now_label=""
        for variant in $variants; do
          case $variant in
            dump) quarlo=("$bin/quarlo" --kind "$kind") ;;
            nodump) quarlo=("$bin/quarlo" --kind "$kind" --no-dump) ;;
            onecpu) quarlo=(taskset -c 0 "$bin/quarlo" --kind "$kind") ;;
            twocpu) quarlo=(taskset -c 0,1 "$bin/quarlo" --kind "$kind") ;;
            *) die "unknown variant $variant" ;;
          esac
          case_label="$frame $size^2 L=$levels, kind $kind, $rate bpp, $variant"
          alternate "$answers" check_hash "$opj_dir" "${quarlo[@]}" -- "${opj[@]}"
          report "$case_label" "$(stat -c %s comp.dat)" "$(stat -c %s "$opj_dir/out.j2k")"
          [[ $variant == dump ]] && now_label=$case_label
        done
        if [[ " $old_kinds " == *" $kind "* ]]; then
          for old in "${olds[@]}"; do
            case_label="$frame $size^2 L=$levels, kind $kind, $rate bpp, old ${old%%=*}"
            alternate "$answers" check_hash "$opj_dir" "$(absolute "${old#*=}")" --kind "$kind" -- "${opj[@]}"
            report "$case_label" "$(stat -c %s comp.dat)" "$(stat -c %s "$opj_dir/out.j2k")"
            [[ -n ${now_label:-} ]] && comparisons+=("$now_label|$case_label")
          done
        fi
        if [[ $rate == 1 && " $decode_kinds " == *" $kind "* ]]; then
          case_label="$frame $size^2 L=$levels, kind $kind, $rate bpp, decode"
          alternate "" true "$opj_dir" "$bin/quarlo-decode" comp.dat -o dec.dat -- \
            opj_decompress -i out.j2k -o out.pgm -threads 1
          report "$case_label" "$(stat -c %s comp.dat)" "$(stat -c %s "$opj_dir/out.j2k")"
        fi
      done
    done
  done
done

{
  echo
  for pair in "${comparisons[@]}"; do
    awk -F'\t' -v now="${pair%%|*}" -v old="${pair#*|}" '$1 == now { n = $3 / $7 } $1 == old { o = $3 / $7 }
      END { printf "- %s: wall vs the old build %.2f (quarlo/opj %.2f against %.2f)\n", old, n / o, n, o }' "$tsv"
  done
  for note in "${notes[@]}"; do echo "- $note"; done
  echo "- every comp.dat matched the reference $(basename "$ref") (sha256 ${ref_id}...) before it was timed"
  for k in "${!kind_ref[@]}"; do echo "- kind $k checked against ${kind_ref[$k]} instead"; done
  echo "- CPU is user + system time; the decode rows time quarlo-decode against opj_decompress -threads 1"
} | tee -a "$md"
