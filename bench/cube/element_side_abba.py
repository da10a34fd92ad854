#!/usr/bin/env python3
"""The element side of the elasto-plastic cube, two binaries in turn: runs
the plastic n^3 cube (make_plastic_cube.py) with binary A, B, B, A, ...
(ABBA order, so that a drift of the host weighs on both) and prints, per
run and as medians, the elapsed and processor seconds of the element-side
phases (constitutive update, element matrices, assembly, forces) from
ZELK_PHASE_TIMES, the solver's, the whole run's wall time and the load.

  bench/cube/element_side_abba.py A B [--size 20] [--rounds 3] [--past 10]

With one binary (B omitted) it runs A alone `2 x rounds` times."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_plastic_cube import plastic_cube  # noqa: E402

ELEMENT = ["constitutive", "element", "assembly", "forces"]
SOLVER = ["analysis", "factorisation", "solution"]
ALL = ELEMENT + SOLVER + ["output", "other"]


def run(zelk, d, data):
    env = dict(os.environ, FOR005=data, ZELK_PHASE_TIMES="phases.txt")
    load = os.getloadavg()[0]
    t0 = time.monotonic()
    p = subprocess.run([zelk], cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                       errors="replace")
    wall = time.monotonic() - t0
    if p.returncode != 0:
        sys.exit(f"{zelk} failed: {p.stderr.strip()[:200]}")
    with open(os.path.join(d, "phases.txt")) as f:
        lines = [l.split() for l in f if l.strip()]
    rows = [dict(zip(lines[0], map(float, r))) for r in lines[1:]]
    out = {"wall": wall, "load": load, "given_up": sum(r["given_up"] for r in rows)}
    for ph in ALL:
        out[ph + "_wall"] = sum(r[ph + "_wall"] for r in rows)
        out[ph + "_cpu"] = sum(r[ph + "_cpu"] for r in rows)
    out["element_side_wall"] = sum(out[ph + "_wall"] for ph in ELEMENT)
    return out


def show(tag, r):
    print(f"{tag:>3} load {r['load']:5.1f} wall {r['wall']:6.2f} | element side {r['element_side_wall']:6.3f} | " +
          " ".join(f"{ph} {r[ph + '_wall']:.3f}/{r[ph + '_cpu']:.2f}" for ph in ELEMENT + ["factorisation", "solution"]) +
          f" | given up {int(r['given_up'])}", flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b", nargs="?")
    ap.add_argument("--size", type=int, default=20)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--past", type=int, default=10)
    a = ap.parse_args()
    bins = {"A": os.path.abspath(a.a), "B": os.path.abspath(a.b or a.a)}
    print(f"plastic {a.size}^3 cube; elapsed/processor seconds summed over the run; A = {bins['A']}, B = {bins['B']}")
    results = {"A": [], "B": []}
    with tempfile.TemporaryDirectory() as d:
        data = f"pcube{a.size}.dts"
        with open(os.path.join(d, data), "w") as f:
            f.write(plastic_cube(a.size, a.past))
        for _ in range(a.rounds):
            for tag in "ABBA":
                r = run(bins[tag], d, data)
                results[tag].append(r)
                show(tag, r)
    for tag in "AB":
        med = {k: statistics.median(r[k] for r in results[tag]) for k in results[tag][0]}
        show(tag + "~", med)
    ma = statistics.median(r["element_side_wall"] for r in results["A"])
    mb = statistics.median(r["element_side_wall"] for r in results["B"])
    print(f"element side, medians: B / A = {mb / ma:.3f}")


if __name__ == "__main__":
    main()
