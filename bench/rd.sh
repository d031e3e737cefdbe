#!/usr/bin/env bash
# Rate-distortion report: PSNR of quarlo's embedded stream at several rates,
# next to opj_compress (irreversible 9/7) at the same whole-file size.
#
#   bench/rd.sh [--build DIR] [--plot FILE] [--table FILE] [--kinds "8 1 0 6 7"]
#               [--rates "0.125 0.25 0.5 1 2"] [--sweep N] [--sweep-table FILE]
#               [--reconstruction R] [--levels L] [--keep] [IMAGE...]
#
# IMAGE (default examples/astronaut.png): PNG or binary PGM. Each image is
# first brought to the 8-bit gray image both coders see (quarlo-dwt forward
# and inverse without coding: luma, rounded); every PSNR is against it.
#
# Per image and kind, through quarlo-image: encode once at the highest rate,
# decode every rate from that one file with quarlo-image decode --bytes N (N
# the whole-file size of the rate, floor(rate x pixels / 8)), and check that
# each PSNR equals the one of a file encoded at that size; a mismatch fails
# the run (exit 1, after the table). Kinds 6 and 7 code one quality layer,
# the layering the decoder decodes in full; a kind that cannot be decoded in
# full is skipped with a note. Bytes are the size of that rate's image file.
#
# opj_compress codes the gray image with -I and the same level count, at the
# ratio that brings the .j2k file within 0.2 % of the first kind's image
# file; its own size is reported. Missing opj_compress or gnuplot are installed
# with apt-get when run as root, otherwise that part is skipped with a note.
#
# --sweep N adds N rates per doubling between the lowest and the highest
# rate to the plot (not to the table): quarlo decoded from the same file,
# opj_compress at the whole-file size for the rate. Each kind's
# difference to opj_compress over the sweep (lowest, mean, highest) goes to
# standard error, and with --sweep-table FILE the sweep's PSNRs and
# differences as a Markdown table into FILE.
#
# --reconstruction R decodes kind 8 with quarlo-image decode --reconstruction R.
#
# DIR (default build/) is configured (Release) when it has no CMake cache,
# and the three programs are brought up to date in it; a DIR without a cache
# whose bin/ already holds them is used as it is. Output: a Markdown table on
# standard output (and in FILE for --table), the plot in --plot FILE
# (default rate-distortion.png in the working folder). Progress and notes go
# to standard error.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
plot=$PWD/rate-distortion.png
table_file=""
kinds="8 1 0 6 7"
rates="0.125 0.25 0.5 1 2"
sweep=0
sweep_table=""
reconstruction=""
levels=5
keep=0
images=()
programs=(quarlo-image quarlo-dwt quarlo-psnr)
# shellcheck source-path=SCRIPTDIR source=rd/plot.sh
source "$(dirname "$0")/rd/plot.sh"

usage() { sed -n '4,5p' "$0" | sed 's/^# *//'; }
die() { echo "rd: $*" >&2; exit 1; }
note() { echo "rd: note: $*" >&2; }

while (($#)); do
  case $1 in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --plot) plot=$(realpath -m "$2"); shift 2 ;;
    --table) table_file=$(realpath -m "$2"); shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --sweep) sweep=$2; shift 2 ;;
    --sweep-table) sweep_table=$(realpath -m "$2"); shift 2 ;;
    --reconstruction) reconstruction=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) usage >&2; die "unknown option $1" ;;
    *) [[ -f $1 ]] || die "$1: no such image"; images+=("$(realpath "$1")"); shift ;;
  esac
done
((${#images[@]})) || images=("$root/examples/astronaut.png")
read -r -a kind_list <<<"$kinds"
read -r -a rate_list <<<"$(tr -s ' ' '\n' <<<"$rates" | grep . | sort -g | tr '\n' ' ')"
((${#kind_list[@]} && ${#rate_list[@]})) || die "--kinds and --rates need at least one value"
[[ $sweep =~ ^[0-9]+$ ]] || die "--sweep needs a whole number"
top_rate=${rate_list[-1]}
first_kind=${kind_list[0]}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quarlo-rd.XXXXXX")
if ((keep)); then echo "rd: work files kept in $tmp" >&2; else trap 'rm -rf "$tmp"' EXIT; fi

# The build: configure when there is none, then bring the programs up to date.
bin=$build/bin
built() { for p in "${programs[@]}"; do [[ -x $bin/$p ]] || return 1; done; }
if [[ -f $build/CMakeCache.txt ]] || ! built; then
  if [[ ! -f $build/CMakeCache.txt ]]; then
    echo "rd: configuring a Release build in $build" >&2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$tmp/cmake.log" 2>&1 ||
      { cat "$tmp/cmake.log" >&2; die "cmake could not configure $build"; }
  fi
  cmake --build "$build" --target "${programs[@]}" >"$tmp/build.log" 2>&1 ||
    { tail -30 "$tmp/build.log" >&2; die "the programs do not build in $build"; }
fi

# Comparison tools: install when missing and allowed, otherwise go without.
have_tool() {  # COMMAND PACKAGE
  command -v "$1" >/dev/null && return 0
  if ((EUID == 0)) && command -v apt-get >/dev/null; then
    echo "rd: installing $2 for $1 (log in $tmp/apt.log)" >&2
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$2"; } \
      >>"$tmp/apt.log" 2>&1 || true
  fi
  command -v "$1" >/dev/null
}
opj=0; have_tool opj_compress libopenjp2-tools && have_tool opj_decompress libopenjp2-tools && opj=1
((opj)) || note "opj_compress/opj_decompress not available (not root, or apt-get failed): no JPEG 2000 column"
gnuplot=0; have_tool gnuplot gnuplot-nox && gnuplot=1
((gnuplot)) || note "gnuplot not available (not root, or apt-get failed): no plot"

psnr_of() {  # REFERENCE IMAGE -> PSNR in dB
  "$bin/quarlo-psnr" "$1" "$2" | awk '{print $2}'
}

# The 8-bit gray image of IMAGE (luma, rounded) that every coder starts from.
gray_image() {  # IMAGE OUT.pgm DIR
  "$bin/quarlo-dwt" forward "$1" -o "$3" --levels "$levels" --bpp 1 >"$3/dwt.log"
  read -r width height < <(sed -E 's/^([0-9]+)x([0-9]+) .*/\1 \2/' "$3/dwt.log")
  "$bin/quarlo-dwt" inverse "$3/inp.dat" --size "${width}x$height" --levels "$levels" -o "$2" >/dev/null
}

# The whole-file size a rate allows: floor(rate x pixels / 8) bytes.
file_bytes_for() { awk -v r="$1" -v n="$((width * height))" 'BEGIN{printf "%d", r * n / 8}'; }

# Encodes the gray image with KIND into FILE of at most BYTES; on failure the
# message is in FILE.err.
encode() {  # FILE KIND BYTES
  "$bin/quarlo-image" encode "$reference" -o "$1" --kind "$2" --levels "$levels" --bytes "$3" 2>"$1.err"
}

# PSNR of FILE decoded from its first BYTES (files OUT.*); prints nothing when
# it could not be decoded in full (a line beside the summary, in OUT.err).
decode_psnr() {  # FILE BYTES OUT
  if "$bin/quarlo-image" decode "$1" --bytes "$2" ${reconstruction:+--reconstruction "$reconstruction"} \
    -o "$3.pgm" 2>"$3.err" && (($(wc -l <"$3.err") == 1)); then
    psnr_of "$reference" "$3.pgm"
  fi
}

# opj_compress at the ratio whose .j2k is within 0.2 % of TARGET bytes (or
# the closest of ten tries). Prints "bytes psnr".
opj_at() {  # TARGET OUT
  local ratio size gap best_gap=""
  ratio=$(awk -v r="$((width * height))" -v t="$1" 'BEGIN{printf "%.6f", r / t}')
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    opj_compress -i "$reference" -o "$2.try.j2k" -I -n $((levels + 1)) -r "$ratio" >"$2.log" 2>&1 ||
      die "opj_compress -r $ratio failed on $reference: $(tail -1 "$2.log")"
    size=$(stat -c %s "$2.try.j2k")
    gap=$((size > $1 ? size - $1 : $1 - size))
    if [[ -z $best_gap ]] || ((gap < best_gap)); then best_gap=$gap; mv "$2.try.j2k" "$2.j2k"; fi
    ((gap * 500 <= $1)) && break
    ratio=$(awk -v q="$ratio" -v s="$size" -v t="$1" 'BEGIN{printf "%.6f", q * s / t}')
  done
  opj_decompress -i "$2.j2k" -o "$2.pgm" >"$2.log" 2>&1 || die "opj_decompress failed on $2.j2k"
  echo "$(stat -c %s "$2.j2k") $(psnr_of "$reference" "$2.pgm")"
}

bits_per_pixel() { awk -v b="$1" -v n="$((width * height))" 'BEGIN{printf "%.5g", 8 * b / n}'; }

# The sweep's rates: N per doubling from the lowest to the highest rate.
sweep_rates() {
  ((sweep)) || return 0
  awk -v lo="${rate_list[0]}" -v hi="$top_rate" -v n="$sweep" \
    'BEGIN{for (i = 0; lo * 2 ^ (i / n) <= hi * 1.0001; ++i) printf "%.5g\n", lo * 2 ^ (i / n)}'
}

# Kind K on the current image: bytes[K,rate] and psnr[K,rate] from a file
# encoded at each rate, checked against the top rate's file decoded at that
# rate's size; the sweep from the top file. "-" when K is skipped.
measure_kind() {  # K
  local k=$1 top=$work/k$1-top.qrl rate r file own from_top p matched=1
  for r in "${rate_list[@]}"; do bytes[$k,$r]="-" psnr[$k,$r]="-"; done
  if ! encode "$top" "$k" "${fbytes[$top_rate]}"; then
    note "$name kind $k skipped: quarlo-image cannot code it: $(cat "$top.err")"
    return 0
  fi
  for rate in "${rate_list[@]}"; do
    file=$work/r$rate/k$k.qrl
    encode "$file" "$k" "${fbytes[$rate]}" || die "quarlo-image --kind $k failed at $rate bpp: $(cat "$file.err")"
    own=$(decode_psnr "$file" "${fbytes[$rate]}" "$work/r$rate/k$k-own")
    from_top=$(decode_psnr "$top" "${fbytes[$rate]}" "$work/r$rate/k$k-top")
    if [[ -z $own || -z $from_top ]]; then
      note "$name kind $k skipped: quarlo-image cannot decode it in full at $rate bpp:" \
        "$(cat "$work/r$rate/k$k-own.err" "$work/r$rate/k$k-top.err" | head -1)"
      for r in "${rate_list[@]}"; do bytes[$k,$r]="-" psnr[$k,$r]="-"; done
      return 0
    fi
    if [[ $own != "$from_top" ]]; then
      echo "rd: MISMATCH $name kind $k at $rate bpp: encoded at this rate $own dB," \
        "decoded from the $top_rate bpp file $from_top dB" >&2
      failed=1 matched=0
    fi
    bytes[$k,$rate]=$(stat -c %s "$file") psnr[$k,$rate]=$own
  done
  if ((matched)); then
    echo "rd: $name kind $k: the $top_rate bpp file decoded at each lower size" \
      "gives the PSNR of encoding at that size" >&2
  fi
  for rate in "${rate_list[@]}"; do echo "$rate ${psnr[$k,$rate]}"; done >"$work/k$k.points"
  for rate in "${extra[@]}"; do
    p=$(decode_psnr "$top" "${fbytes[s$rate]}" "$work/s$rate/k$k")
    if [[ -n $p ]]; then echo "$rate $p"; fi
  done >"$work/k$k.line"
  curves+=("$work/k$k|$name|quarlo kind $k")
}

# opj_compress on the current image at the first kind's file sizes (the
# rate's whole-file size where that kind was skipped) and the sweep.
measure_opj() {
  local rate target b p
  for rate in "${rate_list[@]}"; do
    target=${bytes[$first_kind,$rate]}
    [[ $target == - ]] && target=${fbytes[$rate]}
    read -r b p < <(opj_at "$target" "$work/r$rate/opj")
    bytes[opj,$rate]=$b psnr[opj,$rate]=$p
    echo "$rate $(bits_per_pixel "$b") $p"
  done >"$work/opj.points"
  for rate in "${extra[@]}"; do
    read -r b p < <(opj_at "${fbytes[s$rate]}" "$work/s$rate/opj")
    echo "$rate $(bits_per_pixel "$b") $p"
  done >"$work/opj.line"
  curves+=("$work/opj|$name|opj_compress -I")
}

# Each kind less opj_compress over the current image's sweep: the lowest,
# mean and highest difference to standard error, and the sweep's rows
# (rate, opj_compress bpp and PSNR, each kind's PSNR and difference).
sweep_report() {
  local k rate line
  ((opj && sweep)) || return 0
  for k in "${kind_list[@]}"; do
    [[ -s $work/k$k.line ]] || continue
    awk -v name="$name" -v k="$k" 'NR == FNR { o[$1] = $3; next }
      $1 in o { d = $2 - o[$1]; s += d; if (!n++ || d < lo) lo = d; if (n == 1 || d > hi) hi = d }
      END { if (n) printf "rd: %s kind %s less opj_compress over %d sweep rates: lowest %+.3f, mean %+.3f, highest %+.3f dB\n",
                          name, k, n, lo, s / n, hi }' "$work/opj.line" "$work/k$k.line" >&2
  done
  for rate in "${extra[@]}"; do
    line="| $name | $rate | $(awk -v r="$rate" '$1 == r { print $2 " | " $3 }' "$work/opj.line") |"
    for k in "${kind_list[@]}"; do
      line+=$(awk -v r="$rate" 'NR == FNR { if ($1 == r) o = $3; next }
        $1 == r { printf " %s | %+.2f |", $2, $2 - o; found = 1 } END { if (!found) printf " - | - |" }' \
        "$work/opj.line" "$work/k$k.line" 2>/dev/null || echo " - | - |")
    done
    sweep_rows+=("$line")
  done
}

failed=0
rows=()
sweep_rows=()
curves=()  # "DATA|image|coder" per plotted coder (files DATA.points, DATA.line)

for image in "${images[@]}"; do
  name=$(basename "$image")
  work=$tmp/${name%.*}
  mkdir -p "$work/gray"
  reference=$work/gray.pgm
  gray_image "$image" "$reference" "$work/gray"

  declare -A fbytes=() bytes=() psnr=()
  for rate in "${rate_list[@]}"; do
    mkdir -p "$work/r$rate"
    fbytes[$rate]=$(file_bytes_for "$rate")
  done
  mapfile -t extra < <(sweep_rates)
  for rate in "${extra[@]}"; do
    mkdir -p "$work/s$rate"
    fbytes[s$rate]=$(file_bytes_for "$rate")
  done
  for k in "${kind_list[@]}"; do measure_kind "$k"; done
  if ((opj)); then measure_opj; fi
  sweep_report

  for rate in "${rate_list[@]}"; do
    row="| $name | $rate |"
    for k in "${kind_list[@]}"; do row+=" ${bytes[$k,$rate]} | ${psnr[$k,$rate]} |"; done
    ((opj)) && row+=" ${bytes[opj,$rate]} | ${psnr[opj,$rate]} |"
    rows+=("$row")
  done
  unset fbytes bytes psnr
done

header="| image | bpp |" rule="|---|---:|"
for k in "${kind_list[@]}"; do header+=" kind $k bytes | kind $k PSNR |" rule+="---:|---:|"; done
((opj)) && header+=" opj bytes | opj PSNR |" rule+="---:|---:|"
{ echo "$header"; echo "$rule"; printf '%s\n' "${rows[@]}"; } | tee ${table_file:+"$table_file"}

if [[ -n $sweep_table ]] && ((${#sweep_rows[@]})); then
  header="| image | rate | opj bpp | opj PSNR |" rule="|---|---:|---:|---:|"
  for k in "${kind_list[@]}"; do header+=" kind $k PSNR | kind $k - opj |" rule+="---:|---:|"; done
  { echo "$header"; echo "$rule"; printf '%s\n' "${sweep_rows[@]}"; } >"$sweep_table"
  echo "rd: sweep table written to $sweep_table" >&2
fi

if ((gnuplot)) && ((${#curves[@]})); then
  write_plot_script "$plot" >"$tmp/plot.gp"
  gnuplot "$tmp/plot.gp" 2>"$tmp/gnuplot.log" || { cat "$tmp/gnuplot.log" >&2; die "gnuplot could not write $plot"; }
  echo "rd: plot written to $plot" >&2
fi

((failed == 0)) || die "embedded decoding does not reproduce the per-rate PSNR (see MISMATCH above)"
