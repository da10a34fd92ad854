#!/bin/sh
# Time per increment of the simply supported plate at growing sizes, with
# the split between assembly, internal forces and solution, on one and on
# sixteen element threads, and the peak memory.
#   bench/shell/plate_sizes.sh <build> [N ...]    (default N: 32 64 128 256)
#   MODEL=plate-plastic   the plate of four von Mises layers past first yield
#                         (default MODEL=plate: elastic, one increment)
#   THREADS="1 16"        element-loop threads of the runs (ZELK_ELEMENT_THREADS)
# Every increment prints a line from the phase times (bench/phase_summary.py):
# iterations, seconds of assembly, of internal forces (strains, smoothing,
# layer integration) and of solution, and the element loops given up to one
# thread (anything but 0 means the threads did not work).
# Run it on a quiet machine; each run has a directory of its own.
set -e
build=$(cd "${1:?build directory}" && pwd)
shift
sizes=${*:-32 64 128 256}
model=${MODEL:-plate}
threads=${THREADS:-1 16}
here=$(cd "$(dirname "$0")" && pwd)
for n in $sizes; do
  for t in $threads; do
    dir=$(mktemp -d)
    python3 "$here/shell_models.py" "$model" "$n" "$dir/plate.dts"
    (cd "$dir" && ZELK_ELEMENT_THREADS=$t ZELK_PHASE_TIMES=phases.txt FOR005=plate.dts \
       /usr/bin/time -f "$model N $n threads $t: wall %e s, peak %M kB" \
       "$build/zelk" 2>&1 | tr '\r' '\n' | grep -E "wall" | tr -s ' '
     python3 "$here/../phase_summary.py" phases.txt)
    rm -rf "$dir"
  done
done
