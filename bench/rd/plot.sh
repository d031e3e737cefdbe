# Gnuplot script of the rate-distortion report, sourced by bench/rd.sh.
# shellcheck shell=bash disable=SC2154  # the variables are rd.sh's
#
# Reads rd.sh's curves ("DATA|image|coder"), images, rate_list, top_rate
# and opj. quarlo's DATA.points (the table's rates) and DATA.line (the sweep)
# hold "rate psnr"; opj_compress's hold "rate bpp psnr", bpp from its real
# file size. Colour by coder, dash pattern by image.

# DATA.line.diff and DATA.points.diff of each quarlo curve: "rate dB" less
# opj_compress at the same nominal rate. Prints the lowest difference.
rd_write_differences() {
  local curve data img coder file
  for curve in "${curves[@]}"; do
    IFS='|' read -r data img coder <<<"$curve"
    [[ $coder == opj* ]] && continue
    for file in line points; do
      awk 'NR == FNR { o[$1] = $3; next } $1 in o { print $1, $2 - o[$1] }' \
        "${data%/*}/opj.$file" "$data.$file" >"$data.$file.diff"
      cat "$data.$file.diff"
    done
  done | awk 'BEGIN { low = 0 } $2 < low { low = $2 } END { print low }'
}

# Plot clauses of one panel; with "diff", the curves rd_write_differences
# wrote.
rd_plot_clauses() {  # [diff]
  local curve data img coder title colour dash width using file
  local -a clauses=()
  local -A coder_colour=() image_dash=()
  for curve in "${curves[@]}"; do
    IFS='|' read -r data img coder <<<"$curve"
    [[ -n ${coder_colour[$coder]:-} ]] || coder_colour[$coder]=$((${#coder_colour[@]} + 1))
    [[ -n ${image_dash[$img]:-} ]] || image_dash[$img]=$((${#image_dash[@]} + 1))
    colour=${coder_colour[$coder]} dash=${image_dash[$img]}
    # The first coder drawn wider, so a later one on top of it leaves it seen.
    width=2
    ((colour == 1)) && width=4
    title=$coder
    ((${#images[@]} > 1)) && title="$img: $coder"
    if [[ ${1:-} == diff ]]; then
      [[ $coder == opj* ]] && continue
      file=$data.line.diff
      [[ -s $file ]] || file=$data.points.diff
      clauses+=("'$file' using 1:2 with linespoints lc $colour dt $dash lw $width pt 7 ps 0.5 title '$title'")
      continue
    fi
    using=1:2
    [[ $coder == opj* ]] && using=2:3
    if [[ -s $data.line ]]; then
      clauses+=("'$data.line' using $using with lines lc $colour dt $dash lw $width title '$title'"
        "'$data.points' using $using with points lc $colour pt 7 ps 1.3 notitle")
    else
      clauses+=("'$data.points' using $using with linespoints lc $colour dt $dash lw $width pt 7 title '$title'")
    fi
  done
  (IFS=,; echo "${clauses[*]}")
}

# The whole gnuplot script for a PNG at PLOT: PSNR against rate, and below
# it the difference to opj_compress when that ran.
write_plot_script() {  # PLOT
  cat <<EOF
set terminal pngcairo size 1000,$((opj ? 950 : 620)) font ",12" noenhanced
set output '$1'
set linetype 1 lc rgb "#1f4e9c"
set linetype 2 lc rgb "#d55e00"
set linetype 3 lc rgb "#009e73"
set linetype 4 lc rgb "#cc79a7"
set linetype 5 lc rgb "#000000"
set linetype 6 lc rgb "#e69f00"
set logscale x 2
set xrange [${rate_list[0]} / 1.1 : $top_rate * 1.1]
set xtics ($(IFS=,; echo "${rate_list[*]}"))
set grid
set xlabel "bits per pixel (whole-file bytes x 8 / pixels)"
EOF
  ((opj)) && echo "set multiplot" && echo "set origin 0, 0.36; set size 1, 0.64"
  cat <<EOF
set title "PSNR against rate"
set ylabel "PSNR in dB (peak 255)"
set key top left box opaque
plot $(rd_plot_clauses)
EOF
  ((opj)) || return 0
  # A coder far below the others would flatten the rest: clip at -3 dB.
  local title="quarlo less opj_compress -I at the same rate"
  if awk -v low="$(rd_write_differences)" 'BEGIN { exit !(low < -3) }'; then
    title+=" (clipped at -3 dB)"
    echo "set yrange [-3:*]"
  fi
  cat <<EOF
set origin 0, 0; set size 1, 0.36
set title "$title"
set ylabel "PSNR difference in dB"
set key bottom left box opaque
plot $(rd_plot_clauses diff), 0 with lines lc rgb "#000000" lw 1 notitle
unset multiplot
EOF
}
