#!/bin/sh
# Instructions of the plastic n^3 cube (default 12) on one thread under
# callgrind: the whole run and the forward and back solves' kernels.
#   bench/cube/callgrind_plastic.sh [n] [zelk]
set -e
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-12}
zelk=$(realpath "${2:-$here/../../build/zelk}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$here/make_plastic_cube.py" "$n" 10 "$dir/pcube$n.dts" > /dev/null
cd "$dir"
FOR005=pcube$n.dts ZELK_BLAS_THREADS=1 ZELK_ELEMENT_THREADS=1 \
  valgrind --tool=callgrind --callgrind-out-file=cg.out "$zelk" > /dev/null 2> vg.txt
grep -o "Collected : [0-9]*" vg.txt | sed "s/Collected :/instructions, whole run:/"
callgrind_annotate cg.out | grep -E "subtract(Transposed)?Product|lowerSolve" | sed 's/\[clone[^]]*\]//g; s/ \[\/.*//' | head -8
