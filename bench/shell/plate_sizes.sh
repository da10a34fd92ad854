#!/bin/sh
# Time per increment of the simply supported plate at growing sizes, with
# the split between assembly and solution, and the peak memory.
#   bench/shell/plate_sizes.sh <build> [N ...]    (default N: 32 64 128 256)
# Run it on a quiet machine; each size runs in a directory of its own.
set -e
build=${1:?build directory}
shift
sizes=${*:-32 64 128 256}
here=$(cd "$(dirname "$0")" && pwd)
for n in $sizes; do
  dir=$(mktemp -d)
  python3 "$here/shell_models.py" plate "$n" "$dir/plate.dts"
  (cd "$dir" && ZELK_SHELL_TIMES=1 FOR005=plate.dts /usr/bin/time -f "N $n: wall %e s, peak %M kB" \
     "$build/zelk" 2>&1 | grep -E "INCREMENT|wall" | tr -s ' ')
  rm -rf "$dir"
done
