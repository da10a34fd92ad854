#!/bin/sh
# Instructions of the plastic n^3 cube (default 12) on one thread under
# callgrind: the whole run and the forward and back solves' kernels.
#   bench/cube/callgrind_plastic.sh [n] [zelk]
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/callgrind_cube.sh"
callgrind_cube "${1:-12}" "${2:-$here/../../build/zelk}"
grep -o "Collected : [0-9]*" vg.txt | sed "s/Collected :/instructions, whole run:/"
callgrind_annotate cg.out | grep -E "subtract(Transposed)?Product|lowerSolve" | sed 's/\[clone[^]]*\]//g; s/ \[\/.*//' | head -8
