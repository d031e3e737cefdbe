#!/usr/bin/env bash
# Rate-distortion report: PSNR of quarlo's embedded stream at several rates,
# next to opj_compress (irreversible 9/7) at the same whole-file size.
#
#   bench/rd.sh [--build DIR] [--plot FILE] [--table FILE] [--kinds "1 0 6 7"]
#               [--rates "0.125 0.25 0.5 1 2"] [--levels L] [--keep] [IMAGE...]
#
# IMAGE (default examples/astronaut.png): PNG or binary PGM. Each image is
# first brought to the 8-bit gray image both coders see (quarlo-dwt forward
# and inverse without coding: luma, rounded); every PSNR is against it.
#
# Per image and kind: encode once at the highest rate, decode every rate from
# that one stream with quarlo-decode --budget B (B the budget quarlo-dwt
# gives for the rate), and check that each PSNR equals the one of a stream
# encoded at that rate; a mismatch fails the run (exit 1, after the table).
# Kinds 6 and 7 answer the quality-layer dialogue with one layer (100 100),
# the layering the decoder decodes in full; a kind the decoder cannot decode
# is skipped with a note. Bytes are the size of that rate's comp.dat.
#
# opj_compress codes the gray image with -I and the same level count, at the
# ratio that brings the .j2k file within 0.5 % of the default kind's
# comp.dat (the first of --kinds); its own size is reported. Missing
# opj_compress or gnuplot are installed with apt-get when run as root,
# otherwise that part is skipped with a note.
#
# DIR (default build/) is configured (Release) when it has no CMake cache,
# and the four programs are built in it. Output: a Markdown table on
# standard output (and in FILE for --table), the plot in --plot FILE
# (default rate-distortion.png in the working folder).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
plot=$PWD/rate-distortion.png
table_file=""
kinds="1 0 6 7"
rates="0.125 0.25 0.5 1 2"
levels=5
keep=0
images=()
layer_answers=$'1\n100\n100\n'

usage() { sed -n '4,5p' "$0" | sed 's/^# *//'; }
die() { echo "rd: $*" >&2; exit 1; }
note() { echo "note: $*" >&2; }

while (($#)); do
  case $1 in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --plot) plot=$(realpath -m "$2"); shift 2 ;;
    --table) table_file=$(realpath -m "$2"); shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) usage >&2; die "unknown option $1" ;;
    *) images+=("$(realpath "$1")"); shift ;;
  esac
done
((${#images[@]})) || images=("$root/examples/astronaut.png")
read -r -a kind_list <<<"$kinds"
read -r -a rate_list <<<"$(tr ' ' '\n' <<<"$rates" | grep . | sort -g | tr '\n' ' ')"
((${#kind_list[@]} && ${#rate_list[@]})) || die "--kinds and --rates need at least one value"
top_rate=${rate_list[-1]}
default_kind=${kind_list[0]}

# The build: configure when there is none, then bring the programs up to date.
if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "rd: configuring a Release build in $build" >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" --target quarlo quarlo-decode quarlo-dwt quarlo-psnr >&2
bin=$build/bin

# Comparison tools: install when missing and allowed, otherwise go without.
have_tool() {  # COMMAND PACKAGE
  command -v "$1" >/dev/null && return 0
  if ((EUID == 0)) && command -v apt-get >/dev/null; then
    echo "rd: installing $2 for $1" >&2
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$2"; } >&2 || true
  fi
  command -v "$1" >/dev/null
}
opj=0; have_tool opj_compress libopenjp2-tools && have_tool opj_decompress libopenjp2-tools && opj=1
((opj)) || note "opj_compress/opj_decompress not available (not root, or apt-get failed): no JPEG 2000 column"
gnuplot=0; have_tool gnuplot gnuplot-nox && gnuplot=1
((gnuplot)) || note "gnuplot not available (not root, or apt-get failed): no plot"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quarlo-rd.XXXXXX")
if ((keep)); then echo "rd: work files kept in $tmp" >&2; else trap 'rm -rf "$tmp"' EXIT; fi

psnr_of() {  # REFERENCE IMAGE -> PSNR in dB
  "$bin/quarlo-psnr" "$1" "$2" | awk '{print $2}'
}

# Runs quarlo of KIND in DIR (inp.dat, param.asc there); stdout to enc.log.
encode() {  # DIR KIND
  local answers=""
  [[ $2 == 6 || $2 == 7 ]] && answers=$layer_answers
  (cd "$1" && "$bin/quarlo" --kind "$2" <<<"$answers" >enc.log) ||
    die "quarlo --kind $2 failed in $1 (exit $?)"
}

# Decodes DIR/comp.dat at BUDGET to OUT.dat and OUT.pgm; empty PSNR output
# when the decoder could not decode the whole stream (its note in dec.err).
decode_psnr() {  # DIR BUDGET OUT REFERENCE
  local dir=$1 out=$3
  if ! "$bin/quarlo-decode" "$dir/comp.dat" --budget "$2" -o "$out.dat" >"$out.log" 2>"$out.err" ||
      [[ -s $out.err ]]; then
    return 0
  fi
  "$bin/quarlo-dwt" inverse "$out.dat" --size "$size" --levels "$levels" -o "$out.pgm" >/dev/null
  psnr_of "$4" "$out.pgm"
}

# opj_compress at the ratio whose .j2k is within 0.5 % of TARGET bytes.
opj_at() {  # REFERENCE TARGET OUT -> "bytes psnr"
  local raw=$((width * height)) ratio size best="" best_gap=""
  ratio=$(awk -v r="$raw" -v t="$2" 'BEGIN{printf "%.6f", r / t}')
  for _ in 1 2 3 4 5 6 7 8; do
    opj_compress -i "$1" -o "$3.j2k" -I -n $((levels + 1)) -r "$ratio" >/dev/null 2>&1 ||
      die "opj_compress -r $ratio failed on $1"
    size=$(stat -c %s "$3.j2k")
    local gap=$(((size > $2 ? size - $2 : $2 - size)))
    if [[ -z $best_gap ]] || ((gap < best_gap)); then
      best_gap=$gap; best=$ratio; cp "$3.j2k" "$3.best.j2k"
    fi
    ((gap * 200 <= $2)) && break
    ratio=$(awk -v q="$ratio" -v s="$size" -v t="$2" 'BEGIN{printf "%.6f", q * s / t}')
  done
  opj_decompress -i "$3.best.j2k" -o "$3.pgm" >/dev/null 2>&1 || die "opj_decompress failed on $3.best.j2k"
  echo "$(stat -c %s "$3.best.j2k") $(psnr_of "$1" "$3.pgm")"
}

failed=0
header="| image | bpp |"; rule="|---|---:|"
for k in "${kind_list[@]}"; do header+=" kind $k bytes | kind $k PSNR |"; rule+="---:|---:|"; done
((opj)) && { header+=" opj bytes | opj PSNR |"; rule+="---:|---:|"; }
rows=()
plot_data=$tmp/plot.dat
: >"$plot_data"
curves=()

for image in "${images[@]}"; do
  name=$(basename "$image")
  work=$tmp/${name%.*}
  mkdir -p "$work/ref"
  # The 8-bit gray image both coders start from.
  "$bin/quarlo-dwt" forward "$image" -o "$work/ref" --levels "$levels" --bpp 1 >"$work/ref/dwt.log"
  read -r width height < <(sed -E 's/^([0-9]+)x([0-9]+) .*/\1 \2/' "$work/ref/dwt.log")
  size=${width}x${height}
  reference=$work/gray.pgm
  "$bin/quarlo-dwt" inverse "$work/ref/inp.dat" --size "$size" --levels "$levels" -o "$reference" >/dev/null

  declare -A budget=() bytes=() psnr=()
  for rate in "${rate_list[@]}"; do
    dir=$work/r$rate
    "$bin/quarlo-dwt" forward "$reference" -o "$dir" --levels "$levels" --bpp "$rate" >"$dir.log"
    budget[$rate]=$(awk '{print $4}' "$dir/param.asc")
  done

  for k in "${kind_list[@]}"; do
    top=$work/k$k-top
    mkdir -p "$top"
    cp "$work/r$top_rate/inp.dat" "$work/r$top_rate/param.asc" "$top/"
    encode "$top" "$k"
    decodable=1
    for rate in "${rate_list[@]}"; do
      dir=$work/r$rate
      encode "$dir" "$k"
      own=$(decode_psnr "$dir" "${budget[$rate]}" "$dir/k$k-own" "$reference")
      from_top=$(decode_psnr "$top" "${budget[$rate]}" "$dir/k$k-top" "$reference")
      if [[ -z $own || -z $from_top ]]; then
        note "$name kind $k: quarlo-decode cannot decode the whole stream at $rate bpp ($(cat "$dir"/k$k-*.err | head -1)); kind $k skipped"
        decodable=0
        break
      fi
      if [[ $own != "$from_top" ]]; then
        echo "rd: MISMATCH $name kind $k at $rate bpp: encoded at this rate $own dB," \
          "decoded from the $top_rate bpp stream $from_top dB" >&2
        failed=1
      fi
      cmp -s "$dir/k$k-own.dat" "$dir/k$k-top.dat" ||
        note "$name kind $k at $rate bpp: decoded coefficients differ between the two streams"
      bytes[$k,$rate]=$(stat -c %s "$dir/comp.dat")
      psnr[$k,$rate]=$own
    done
    if ((decodable)); then
      echo "rd: $name kind $k: the $top_rate bpp stream decoded at each lower budget gives the PSNR of encoding at that rate" >&2
      curves+=("$name|quarlo kind $k|$k")
    else
      for rate in "${rate_list[@]}"; do bytes[$k,$rate]="-"; psnr[$k,$rate]="-"; done
    fi
  done

  if ((opj)); then
    for rate in "${rate_list[@]}"; do
      target=${bytes[$default_kind,$rate]}
      [[ $target == - ]] && target=$(sed -E 's/.*at most ([0-9]+) bytes.*/\1/' "$work/r$rate.log")
      read -r b p < <(opj_at "$reference" "$target" "$work/r$rate/opj")
      bytes[opj,$rate]=$b; psnr[opj,$rate]=$p
    done
    curves+=("$name|opj_compress -I|opj")
  fi

  for rate in "${rate_list[@]}"; do
    row="| $name | $rate |"
    for k in "${kind_list[@]}"; do row+=" ${bytes[$k,$rate]} | ${psnr[$k,$rate]} |"; done
    ((opj)) && row+=" ${bytes[opj,$rate]} | ${psnr[opj,$rate]} |"
    rows+=("$row")
    line="$name $rate"
    for k in "${kind_list[@]}"; do line+=" ${psnr[$k,$rate]}"; done
    ((opj)) && line+=" ${psnr[opj,$rate]}"
    echo "$line" >>"$plot_data"
  done
  unset budget bytes psnr
done

{ echo "$header"; echo "$rule"; printf '%s\n' "${rows[@]}"; } | tee ${table_file:+"$table_file"}

if ((gnuplot)) && ((${#curves[@]})); then
  # Column of each coder in plot.dat: name, rate, then the kinds, then opj.
  commands=()
  for curve in "${curves[@]}"; do
    IFS='|' read -r img title coder <<<"$curve"
    column=3
    if [[ $coder == opj ]]; then
      column=$((3 + ${#kind_list[@]}))
    else
      for k in "${kind_list[@]}"; do [[ $k == "$coder" ]] && break; column=$((column + 1)); done
    fi
    ((${#images[@]} > 1)) && title="$img: $title"
    commands+=("'$plot_data' using (strcol(1) eq '$img' ? \$2 : NaN):$column with linespoints lw 2 pt 7 title '$title'")
  done
  gnuplot <<EOF
set terminal pngcairo size 900,600 font ",12"
set output '$plot'
set title "PSNR against rate (whole-file bytes x 8 / pixels)"
set xlabel "bits per pixel"
set ylabel "PSNR (dB, peak 255)"
set logscale x 2
set xtics ($(IFS=,; echo "${rate_list[*]}"))
set grid
set key bottom right
set datafile missing "-"
plot $(IFS=,; echo "${commands[*]}")
EOF
  echo "rd: plot written to $plot" >&2
fi

((failed == 0)) || die "embedded decoding does not reproduce the per-rate PSNR (see MISMATCH above)"
