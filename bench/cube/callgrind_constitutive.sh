#!/bin/sh
# Instructions per Gauss-point evaluation of the constitutive update
# (RESI2D_V3D and all it calls) of the plastic n^3 cube (default 12) on one
# thread under callgrind, with the evaluations counted and the largest
# routines inside.
#   bench/cube/callgrind_constitutive.sh [n] [zelk]
set -e
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-12}
. "$here/callgrind_cube.sh"
callgrind_cube "$n" "${2:-$here/../../build/zelk}" --toggle-collect='zelk::RESI2D_V3D(*)'
callgrind_annotate --tree=caller cg.out > tree.txt 2> /dev/null
callgrind_annotate cg.out > flat.txt 2> /dev/null
python3 - "$n" <<'EOF'
import re, sys
total = int(re.search(r"Collected : (\d+)", open("vg.txt").read()).group(1))
lines = open("tree.txt").read().splitlines()
calls = 0
for i, l in enumerate(lines):
    if re.search(r"\*\s+\S*zelk::RESI2D_V3D\(", l):
        j = i - 1
        while j >= 0 and "<" in lines[j]:
            m = re.search(r"\(([\d,]+)x\)", lines[j])
            calls += int(m.group(1).replace(",", "")) if m else 0
            j -= 1
        break
print(f"plastic {sys.argv[1]}^3 cube: {total:,} instructions in the constitutive update, "
      f"{calls:,} Gauss-point evaluations: {total / max(calls, 1):,.0f} per evaluation")
print("largest routines, their own instructions per evaluation:")
rows = 0
for l in open("flat.txt"):
    m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)", l)
    if not m or "PROGRAM TOTALS" in l:
        continue
    name = m.group(2).replace("(anonymous namespace)::", "").replace("???:", "").split(" [/")[0]
    name = re.sub(r"^.*?:(?=zelk::|__)", "", name)
    clone = " [clone .avx2]" if "[clone .avx2]" in name else ""
    name = re.sub(r"^(void |bool |int )", "", name.split("(")[0])
    own = int(m.group(1).replace(",", ""))
    print(f"  {own / max(calls, 1):8,.0f}  {name}{clone}")
    rows += 1
    if rows == 10:
        break
EOF
