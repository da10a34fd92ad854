#!/bin/sh
# Runs of the corotational plate (MUMPS's general mode, SCOTCH ordering) with
# the same data: one hash of the GiD results for all of them, whatever the
# load (start busy loops beside it to see), and the sparse analysis's
# seconds (the ordering) and the factor's entries and flops of each run.
#   bench/shell/same_bits.sh <zelk> [N] [runs]      (default N 128, 4 runs)
# Give a second <zelk> in ZELK_BEFORE to run the two alternately.
set -e
zelk=$(realpath "${1:?zelk executable}")
n=${2:-128}
runs=${3:-4}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
python3 "$here/shell_models.py" plate-large "$n" "$dir/plate.dts"
cd "$dir"
for r in $(seq "$runs"); do
  for z in "$zelk" ${ZELK_BEFORE:+$(realpath "$ZELK_BEFORE")}; do
    ZELK_PHASE_TIMES=phases.txt FOR005=plate.dts "$z" >/dev/null 2>&1
    python3 - "$z" <<'PY'
import hashlib, sys
rows = [l.split() for l in open("phases.txt") if l.strip()]
d = [dict(zip(rows[0], r)) for r in rows[1:]]
analysis = sum(float(x["analysis_wall"]) for x in d)
res = hashlib.md5(open("plate.post.res", "rb").read()).hexdigest()[:12]
print(f"{sys.argv[1]}: results {res}  analysis {analysis:.3f} s  factor entries {d[-1]['factor_values']}  flops {d[-1]['factor_flops']}")
PY
  done
done
rm -rf "$dir"
