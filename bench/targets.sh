#!/usr/bin/env bash
# The runs behind the speed and memory targets in docs/performance.md, one
# after the other (never two at once, so that they do not load each other):
#
#   bench/targets.sh --ref REF_QUARLO --ref8 KIND8_REF --old LABEL=BIN... [--bin DIR] [--work DIR] [--only SET]
#
# REF_QUARLO checks kinds 0, 1, 6, 7 (an unoptimised build), KIND8_REF kind 8
# (a build that knows it); each --old build is an earlier quarlo whose kind 1
# is timed in the same runs. DIR as for run_e2e.sh; WORK (default
# build-bench/targets) gets one folder per set, each with its results.md;
# --only runs that one set.
set -euo pipefail

usage() {
  sed -n '5p' "$0" | sed 's/^# *//' >&2
  exit 2
}

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build-bench/targets
checks=()  # --ref, --kind-ref 8= and --bin, handed to every run_e2e.sh call
olds=()
only=""
while (($# > 0)); do
  case $1 in
    --ref | --bin) checks+=("$1" "$2"); shift 2 ;;
    --ref8) checks+=(--kind-ref 8="$2"); shift 2 ;;
    --old) olds+=(--old "$2"); shift 2 ;;
    --work) work=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ " ${checks[*]} " == *" --ref "* && " ${checks[*]} " == *" --kind-ref "* ]] || usage

e2e() {
  local set=$1
  shift
  [[ -z $only || $only == "$set" ]] || return 0
  echo "== $set" >&2
  "$root/bench/run_e2e.sh" "${checks[@]}" --work "$work/$set" --sizes 4096 "$@"
}

# Kinds 1 and 8 at 1 bpp: the dump run, --no-dump, one and two CPUs, the
# earlier builds, decoding.
e2e kind1-8-1bpp --kinds "1 8" --rates 1 --variants "dump nodump onecpu twocpu" --decode "1 8" "${olds[@]}" --runs 5
# Kinds 0, 6, 7 at 1 bpp.
e2e kind0-6-7-1bpp --kinds "0 6 7" --rates 1 --variants dump --runs 3
# Kinds 1 and 8 at full budget.
e2e kind1-8-full --kinds "1 8" --rates full --variants "dump nodump" "${olds[@]}" --runs 3
# Every kind at full budget on the largest frame (memory), one run each.
e2e all-8160-full --kinds "1 0 6 7 8" --sizes 8160 --rates full --frames tiled --variants dump --runs 1
