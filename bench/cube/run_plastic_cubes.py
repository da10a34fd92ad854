#!/usr/bin/env python3
"""Runs zelk on elasto-plastic cubes (make_plastic_cube.py) and prints, per
size: elements, DOFs, wall time, peak memory, the machine's load, then per
increment (averaged over the run) the main thread's processor time of the
program's phases, the processor time of the whole process in the solver's
phases (its threads work there), the processor time other threads burnt
while the main thread worked (idle BLAS or OpenMP threads spinning), and
the counts: symbolic analyses, numeric factorisations (and those of them in
single precision), conjugate-gradient iterations on a kept factor, and the
Newton iterations of every increment.

  bench/cube/run_plastic_cubes.py [--zelk build/zelk] [--sizes 10 20 30 40]
                                  [--past 10] [--threads 4] [--keep DIR]
                                  [--no-krylov]

One run per size under /usr/bin/time (wall, peak memory), with
ZELK_PHASE_TIMES: the program writes, increment by increment, the processor
time of the whole process (factorisation threads included), of the main
thread, and the elapsed time of each phase (constitutive update, element matrices, assembly,
analysis, factorisation, solution, internal forces, output, other) and its
counts. --threads sets ZELK_BLAS_THREADS (0: the program chooses from the
load); --no-krylov sets ZELK_SPD_KRYLOV=0 (a new factorisation at every
Newton iteration, as before)."""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_plastic_cube import plastic_cube  # noqa: E402
from run_cubes import timed  # noqa: E402

PROGRAM = ["constitutive", "element", "assembly", "forces", "output", "other"]
SOLVER = ["analysis", "factorisation", "solution"]
COUNTS = ["iterations", "analyses", "factorisations", "single_factorisations", "krylov"]


def read_phases(path):
    """Rows of the phase file as dicts of floats, one per increment."""
    with open(path) as f:
        lines = [l.split() for l in f if l.strip()]
    head = lines[0]
    return [dict(zip(head, map(float, row))) for row in lines[1:]]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zelk", default=os.path.join(HERE, "..", "..", "build", "zelk"))
    ap.add_argument("--sizes", type=int, nargs="+", default=[10, 20, 30, 40])
    ap.add_argument("--past", type=int, default=10)
    ap.add_argument("--threads", type=int, default=4)
    ap.add_argument("--no-krylov", action="store_true")
    ap.add_argument("--keep")
    a = ap.parse_args()
    zelk = os.path.abspath(a.zelk)
    print(f"cores: {os.cpu_count()}, threads: {a.threads or 'from the load'}, "
          f"krylov: {'off' if a.no_krylov else 'on'}")
    print("n elements DOFs wall[s] peak[GiB] load | main thread s per increment: " + " ".join(PROGRAM) +
          " | process s per increment: " + " ".join(SOLVER) + " | spinning | analyses factorisations single krylov"
          " | iterations | elapsed s per increment: " + " ".join(PROGRAM + SOLVER))
    for n in a.sizes:
        with tempfile.TemporaryDirectory(dir=a.keep) as d:
            data = f"pcube{n}.dts"
            with open(os.path.join(d, data), "w") as f:
                f.write(plastic_cube(n, a.past))
            env = dict(os.environ, FOR005=data, ZELK_PHASE_TIMES="phases.txt")
            if a.threads:
                env["ZELK_BLAS_THREADS"] = str(a.threads)
            if a.no_krylov:
                env["ZELK_SPD_KRYLOV"] = "0"
            load = os.getloadavg()[0]
            ok, wall, peak, _, err = timed([zelk], d, env)
            row = f"{n} {n ** 3} {3 * (n + 1) ** 3} {wall:.1f} {peak:.2f} {load:.1f}"
            if not ok:
                print(row + " FAILED: " + err.strip().split("\n")[0][:120], flush=True)
                continue
            rows = read_phases(os.path.join(d, "phases.txt"))
            ninc = len(rows)
            def per(key):
                return sum(r[key] for r in rows) / ninc

            main = [per(p + "_main") for p in PROGRAM]
            solver = [per(p + "_cpu") for p in SOLVER]
            spin = sum(per(p + "_cpu") - per(p + "_main") for p in PROGRAM)
            counts = [int(sum(r.get(c, 0) for r in rows)) for c in COUNTS[1:]]  # older binaries: no single
            its = [int(r["iterations"]) for r in rows]
            elapsed = [per(p + "_wall") for p in PROGRAM + SOLVER]
            print(row + " | " + " ".join(f"{v:.2f}" for v in main) + " | " + " ".join(f"{v:.2f}" for v in solver) +
                  f" | {spin:.2f} | " + " ".join(map(str, counts)) + " | " + " ".join(map(str, its)) +
                  " | " + " ".join(f"{v:.2f}" for v in elapsed), flush=True)


if __name__ == "__main__":
    main()
