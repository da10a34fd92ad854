#!/bin/sh
# Cost of an iteration on the corotational road, counted in instructions
# (callgrind, one element thread), so that it can be compared on a busy
# machine: the plate and the quarter roof of shell_models.py on LARGE 2.
#   bench/shell/corot_iteration_cost.sh <zelk executable> [N]   (default N: 12)
# Prints per model: iterations, instructions of the elements' tangents and
# forces per iteration and per triangle evaluated, and of the whole run per
# iteration (the solver's threads make the last one vary from run to run).
set -e
zelk=$(cd "$(dirname "${1:?zelk executable}")" && pwd)/$(basename "$1")
n=${2:-12}
here=$(cd "$(dirname "$0")" && pwd)
for model in plate-large roof-large; do
  dir=$(mktemp -d)
  python3 "$here/shell_models.py" "$model" "$n" "$dir/m.dts"
  (cd "$dir" && ZELK_ELEMENT_THREADS=1 ZELK_SHELL_TIMES=1 FOR005=m.dts \
     valgrind --tool=callgrind --callgrind-out-file=cg.out "$zelk" >out.txt 2>&1 || true)
  its=$(tr '\r' '\n' <"$dir/out.txt" | awk '/^ *INCREMENT/ {for (i = 1; i < NF; ++i) if ($i == "ITERATIONS") s += $(i + 1)} END {print s + 0}')
  incs=$(tr '\r' '\n' <"$dir/out.txt" | grep -c '^ *INCREMENT' || true)
  callgrind_annotate --inclusive=yes "$dir/cg.out" 2>/dev/null | tr -d ',' | awk -v m="$model" -v n="$n" -v its="$its" -v incs="$incs" '
    /PROGRAM TOTALS/ {total = $1}
    /elementTangentAndForce/ && !el {el = $1}
    END {if (its == 0) its = 1
         # every iteration and the reactions of every increment evaluate all 2 N^2 triangles
         printf "%s N %s: iterations %d, element tangents and forces %.4g instructions per iteration (%.4g per triangle evaluated), run %.4g per iteration\n",
                m, n, its, el / its, el / (2 * n * n * (its + incs)), total / its}'
  rm -rf "$dir"
done
