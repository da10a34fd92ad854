#!/usr/bin/env python3
"""Sparse solution speed on a quiet and on a busy machine, in one command.

  bench/busy_quiet.py [--build build] [--cube 40] [--factor 45] [--runs 3]
                      [--busy 12] [--cases quiet busy] [--no-ccx] [--no-baseline]

For each case (quiet: nothing started beside it; busy: --busy CPU-bound
processes started beside it, on the same processors, and stopped after):
  - the whole zelk run on the n^3 cube (bench/cube/make_cube.py, solver code
    6, one elastic increment) with the positive definite systems factorised
    by our own supernodal factorisation on CHOLMOD's analysis (the default),
    by CHOLMOD's (ZELK_SPD_OWN_FACTOR=0), by MUMPS (ZELK_SPD_SOLVER=mumps),
    and as the program was
    before its threads were chosen from the load (MUMPS, 16 threads spinning
    with OpenBLAS's default timeout), and CalculiX (ccx, Debian
    calculix-ccx, 16 threads) on the same mesh when it is installed; the
    programs take turns, run after run, so that each comparison holds in the
    same minutes;
  - the factorisation alone on the --factor cube (bench_solvers) with each
    library, alternately.
Wall time and peak memory come from /usr/bin/time -v; the 1-minute load
average is read before every run. Prints markdown tables for
bench/README.md: medians over --runs, with min-max and the loads seen."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "cube"))
from make_cube import cube  # noqa: E402
from make_cube_inp import cube_inp  # noqa: E402
from run_cubes import timed  # noqa: E402
from fresh_runs import load1, start_burners, stop_burners  # noqa: E402


def fmt(values, digits=1):
    if not values:
        return "-"
    med = statistics.median(values)
    if len(values) == 1:
        return f"{med:.{digits}f}"
    return f"{med:.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--cube", type=int, default=40)
    ap.add_argument("--factor", type=int, default=45)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--busy", type=int, default=12)
    ap.add_argument("--cases", nargs="+", default=["quiet", "busy"], choices=["quiet", "busy"])
    ap.add_argument("--no-ccx", action="store_true")
    ap.add_argument("--no-baseline", action="store_true")
    a = ap.parse_args()
    zelk = os.path.abspath(os.path.join(a.build, "zelk"))
    bench = os.path.abspath(os.path.join(a.build, "bench", "bench_solvers"))
    ccx = None if a.no_ccx else next((os.path.join(d, "ccx") for d in os.environ["PATH"].split(os.pathsep)
                                      if os.access(os.path.join(d, "ccx"), os.X_OK)), None)
    base = {k: v for k, v in os.environ.items()
            if k not in ("ZELK_BLAS_THREADS", "OPENBLAS_NUM_THREADS", "OPENBLAS_THREAD_TIMEOUT", "ZELK_SPD_SOLVER",
                         "ZELK_SPD_OWN_FACTOR")}
    work = tempfile.mkdtemp(prefix="zelk-busy-quiet-")
    data = os.path.join(work, "cube.dts")
    with open(data, "w") as f:
        f.write(cube(a.cube, 6))
    with open(os.path.join(work, "cube.inp"), "w") as f:
        f.write(cube_inp(a.cube))

    programs = [("zelk, own factorisation", [zelk], dict(base, FOR005=data)),
                ("zelk, CHOLMOD's factorisation", [zelk], dict(base, FOR005=data, ZELK_SPD_OWN_FACTOR="0")),
                ("zelk, MUMPS", [zelk], dict(base, FOR005=data, ZELK_SPD_SOLVER="mumps"))]
    if not a.no_baseline:
        programs.append(("zelk, MUMPS, 16 spinning threads (before)", [zelk],
                         dict(base, FOR005=data, ZELK_SPD_SOLVER="mumps", ZELK_BLAS_THREADS="16",
                              OPENBLAS_THREAD_TIMEOUT="28")))
    if ccx:
        programs.append(("CalculiX, 16 threads", [ccx, "-i", "cube"],
                         dict(base, OMP_NUM_THREADS="16", CCX_NPROC_EQUATION_SOLVER="16")))
    libs = [("own", {}), ("CHOLMOD", {"ZELK_SPD_OWN_FACTOR": "0"}), ("MUMPS", {"ZELK_SPD_SOLVER": "mumps"})]

    whole, factor = [], []
    for case in a.cases:
        # Each busy process ends by itself within the hour, should this script be killed.
        burners = start_burners(a.busy, 3600) if case == "busy" else []
        try:
            res = {name: ([], [], []) for name, _, _ in programs}
            fres = {name: ([], [], [], []) for name, _ in libs}
            for _ in range(a.runs):
                for name, cmd, env in programs:
                    l = load1()
                    ok, wall, peak, _, _ = timed(cmd, work, env)
                    if not ok:
                        print(f"{case}: {name} failed", file=sys.stderr)
                        continue
                    print(f"{case}: {name}: {wall:.1f} s, {peak:.2f} GiB, load {l:.1f}", file=sys.stderr, flush=True)
                    res[name][0].append(wall)
                    res[name][1].append(peak)
                    res[name][2].append(l)
                for name, lib in libs:
                    l = load1()
                    ok, wall, _, out, _ = timed([bench, str(a.factor)], work, dict(base, **lib))
                    m = re.search(r"factor\s+([\d.]+) s\s+([\d.]+) GFLOP/s.*\| (\d+) threads", out)
                    if not ok or not m:
                        print(f"{case}: bench_solvers {name} failed", file=sys.stderr)
                        continue
                    print(f"{case}: {a.factor}^3 factorisation, {name}: {m.group(1)} s, {m.group(2)} GFLOP/s, "
                          f"{m.group(3)} threads, load {l:.1f}", file=sys.stderr, flush=True)
                    fres[name][0].append(float(m.group(1)))
                    fres[name][1].append(float(m.group(2)))
                    fres[name][2].append(int(m.group(3)))
                    fres[name][3].append(l)
        finally:
            stop_burners(burners)
        for name, _, _ in programs:
            w, p, l = res[name]
            whole.append((case, name, w, p, l))
        for name, _ in libs:
            factor.append((case, name) + fres[name])

    print(f"\nWhole run, {a.cube}^3 cube, one elastic increment ({a.runs} runs each, taking turns; "
          f"busy = {a.busy} CPU-bound processes beside it):\n")
    print("| machine | program | wall s, median (min-max) | peak GiB | load (1 min) |")
    print("|---|---|---|---|---|")
    for case, name, w, p, l in whole:
        print(f"| {case} | {name} | {fmt(w)} | {fmt(p, 2)} | {fmt(l)} |")
    print(f"\nFactorisation alone, {a.factor}^3 cube (bench_solvers):\n")
    print("| machine | library | factorisation s | GFLOP/s | threads chosen | load (1 min) |")
    print("|---|---|---|---|---|---|")
    for case, name, t, g, th, l in factor:
        print(f"| {case} | {name} | {fmt(t)} | {fmt(g, 0)} | {fmt(th, 0)} | {fmt(l)} |")
    ratios = {}
    for case, name, w, _, _ in whole:
        if w:
            ratios[(case, name)] = statistics.median(w)
    print()
    for name, _, _ in programs:
        if ("busy", name) in ratios and ("quiet", name) in ratios:
            print(f"{name}: busy / quiet = {ratios[('busy', name)] / ratios[('quiet', name)]:.2f}")
    if ccx:
        for case in a.cases:
            c = ratios.get((case, "CalculiX, 16 threads"))
            for name, _, _ in programs[:-1]:
                if c and (case, name) in ratios:
                    print(f"{case}: {name} / CalculiX = {ratios[(case, name)] / c:.2f}")
    print(f"\n(work files in {work})")


if __name__ == "__main__":
    main()
