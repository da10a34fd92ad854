#!/usr/bin/env python3
"""The nonlinear 3D runs measured against the machine itself, in one command:
every figure beside the machine's own DGEMM speed taken in the same minutes
(on a shared virtual machine an absolute time means little).

  bench/machine_yardstick.py [--build build] [--elastic 40] [--plastic 40]
                             [--factor 40] [--dgemm 8000] [--past 10]
                             [--threads 16]

Runs, one after the other:
  1. bench_dgemm: C = A B of --dgemm x --dgemm doubles on 1 and --threads threads;
  2. the whole zelk run of the elastic --elastic cube (bench/cube/make_cube.py,
     solver code 6, one increment) with ZELK_PHASE_TIMES: wall time, peak
     memory and the elapsed time of each phase;
  3. the whole zelk run of the elasto-plastic --plastic cube
     (bench/cube/make_plastic_cube.py, --past increments past yield): wall,
     Newton iterations, factorisations, conjugate-gradient iterations;
  4. bench_solvers on the --factor cube: our factorisation on the threads the
     program takes (16 here), then ours, CHOLMOD's (ZELK_SPD_OWN_FACTOR=0),
     CHOLMOD's and ours again on one thread (ZELK_BLAS_THREADS=1);
  5. bench_dgemm again, so that a change of the machine's speed during the
     runs shows;
  6. bench_dgemm read: a plain read, on --threads threads, of as many bytes as
     the plastic run's factor in single precision (the floor of one sweep).
Then prints the ratios the targets name:
  - whole elastic run / its factorisation (target: at most 1.5);
  - plastic run / elastic run (target: at most 8);
  - plastic run / its floor (target: at most 1.2): the floor is its
    conjugate-gradient iterations (those of solutions given up too) times
    two reads of the single-precision factor at the speed of step 6, plus
    its factorisations' flops at the DGEMM speed of steps 1 and 5 on
    --threads threads (those in single precision too, as the figure was
    first defined; the element side is not in it);
  - factorisation GFLOP/s / DGEMM GFLOP/s on the same threads (target: 0.5 or more);
  - one-thread factorisation, ours / CHOLMOD's (target: at most 1).
Needs the zelk, bench_solvers and bench_dgemm targets built (Release).
The load average is printed with every figure."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "cube"))
from make_cube import cube  # noqa: E402
from make_plastic_cube import plastic_cube  # noqa: E402
from run_cubes import timed  # noqa: E402

PHASES = ["other", "constitutive", "element", "assembly", "analysis", "factorisation", "solution", "forces",
          "output"]


def load1():
    return os.getloadavg()[0]


def dgemm(bench, n, threads):
    """GFLOP/s per thread count."""
    out = subprocess.run([bench, str(n)] + [str(t) for t in threads], stdout=subprocess.PIPE, text=True,
                         check=True).stdout
    return {int(m.group(1)): float(m.group(2))
            for m in re.finditer(r"threads (\d+) seconds [\d.]+ GFLOP/s ([\d.]+)", out)}


def read_phases(path):
    with open(path) as f:
        rows = [l.split() for l in f if l.strip()]
    head = rows[0]
    return [dict(zip(head, map(float, r))) for r in rows[1:]]


def zelk_run(zelk, text, name, env_extra=None):
    """(wall s, peak GiB, phase rows) of one run in a fresh directory."""
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, name), "w") as f:
            f.write(text)
        env = dict(os.environ, FOR005=name, ZELK_PHASE_TIMES="phases.txt", **(env_extra or {}))
        ok, wall, peak, _, err = timed([zelk], d, env)
        if not ok:
            sys.exit(f"zelk failed on {name}: {err.strip()[:300]}")
        return wall, peak, read_phases(os.path.join(d, "phases.txt"))


def read_speed(bench, gib, threads):
    """GB/s of a plain read of gib GiB of floats on `threads` threads."""
    out = subprocess.run([bench, "read", f"{gib:.3f}", str(threads)], stdout=subprocess.PIPE, text=True,
                         check=True).stdout
    m = re.search(r"GB/s ([\d.]+)", out)
    if not m:
        sys.exit("bench_dgemm read printed no speed: " + out[:300])
    return float(m.group(1))


def factor(bench, n, env_extra):
    """(factorisation s, GFLOP/s, threads) of bench_solvers on the n^3 cube."""
    env = dict(os.environ, **env_extra)
    out = subprocess.run([bench, str(n)], stdout=subprocess.PIPE, text=True, env=env, check=True).stdout
    m = re.search(r"factor +([\d.]+) s +([\d.]+) GFLOP/s .*?\| (\d+) threads", out)
    if not m:
        sys.exit("bench_solvers printed no factorisation: " + out[:300])
    return float(m.group(1)), float(m.group(2)), int(m.group(3))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--elastic", type=int, default=40)
    ap.add_argument("--plastic", type=int, default=40)
    ap.add_argument("--factor", type=int, default=40)
    ap.add_argument("--dgemm", type=int, default=8000)
    ap.add_argument("--past", type=int, default=10)
    ap.add_argument("--threads", type=int, default=16)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    zelk = os.path.join(build, "zelk")
    bench_dgemm = os.path.join(build, "bench", "bench_dgemm")
    bench_solvers = os.path.join(build, "bench", "bench_solvers")

    print(f"cores {os.cpu_count()}, load {load1():.1f}", flush=True)
    load = load1()
    g0 = dgemm(bench_dgemm, a.dgemm, [1, a.threads])
    print(f"DGEMM {a.dgemm}: 1 thread {g0[1]:.1f} GFLOP/s, {a.threads} threads {g0[a.threads]:.1f} GFLOP/s"
          f" (load {load:.1f})", flush=True)

    load = load1()
    wall_e, peak_e, rows = zelk_run(zelk, cube(a.elastic, 6), f"cube{a.elastic}.dts")
    split = {p: sum(r[p + "_wall"] for r in rows) for p in PHASES}
    print(f"elastic {a.elastic}^3: wall {wall_e:.2f} s, peak {peak_e:.2f} GiB (load {load:.1f}); phases, "
          "elapsed s: " + ", ".join(f"{p} {split[p]:.2f}" for p in PHASES), flush=True)

    load = load1()
    wall_p, peak_p, rows = zelk_run(zelk, plastic_cube(a.plastic, a.past), f"pcube{a.plastic}.dts")
    counts = {k: int(sum(r.get(k, 0) for r in rows))
              for k in ("iterations", "factorisations", "single_factorisations", "krylov", "krylov_abandoned")}
    values_p = max(r.get("factor_values", 0.0) for r in rows)
    flops_p = max(r.get("factor_flops", 0.0) for r in rows)
    newton = " ".join(str(int(r["iterations"])) for r in rows)
    psplit = {p: sum(r[p + "_wall"] for r in rows) for p in PHASES}
    print(f"plastic {a.plastic}^3: wall {wall_p:.1f} s, peak {peak_p:.2f} GiB (load {load:.1f}); "
          f"factorisations {counts['factorisations']}, CG iterations {counts['krylov']} "
          f"(and {counts['krylov_abandoned']} of solutions given up), Newton iterations "
          f"{newton}; phases, elapsed s: " + ", ".join(f"{p} {psplit[p]:.2f}" for p in PHASES), flush=True)

    load = load1()
    t_own, gf_own, th_own = factor(bench_solvers, a.factor, {"ZELK_BLAS_THREADS": str(a.threads)})
    print(f"factorisation {a.factor}^3, ours on {th_own} threads: {t_own:.2f} s, {gf_own:.1f} GFLOP/s "
          f"(load {load:.1f})", flush=True)
    # One thread each, ours, CHOLMOD's, CHOLMOD's, ours: a drift of the host's
    # speed during the four runs weighs on both alike.
    ours1 = {"ZELK_BLAS_THREADS": "1"}
    cholmod1 = {"ZELK_BLAS_THREADS": "1", "ZELK_SPD_OWN_FACTOR": "0"}
    runs = []
    for who, env in (("ours", ours1), ("CHOLMOD's", cholmod1), ("CHOLMOD's", cholmod1), ("ours", ours1)):
        load = load1()
        t, gf, _ = factor(bench_solvers, a.factor, env)
        runs.append((who, t, gf, load))
    t_own1 = (runs[0][1] + runs[3][1]) / 2.0
    t_ch1 = (runs[1][1] + runs[2][1]) / 2.0
    gf_own1 = (runs[0][2] + runs[3][2]) / 2.0
    print(f"factorisation {a.factor}^3 on one thread: " +
          ", ".join(f"{w} {t:.2f} s ({g:.1f} GFLOP/s, load {l:.1f})" for w, t, g, l in runs) +
          f"; means ours {t_own1:.2f} s, CHOLMOD's {t_ch1:.2f} s", flush=True)

    load = load1()
    g1 = dgemm(bench_dgemm, a.dgemm, [1, a.threads])
    print(f"DGEMM {a.dgemm} again: 1 thread {g1[1]:.1f} GFLOP/s, {a.threads} threads {g1[a.threads]:.1f} "
          f"GFLOP/s (load {load:.1f})", flush=True)
    dg = (g0[a.threads] + g1[a.threads]) / 2.0
    dg1 = (g0[1] + g1[1]) / 2.0

    load = load1()
    gib = values_p * 4.0 / (1 << 30)
    rd = read_speed(bench_dgemm, max(gib, 0.01), a.threads)
    sweeps = 2.0 * (counts["krylov"] + counts["krylov_abandoned"]) * values_p * 4.0 / (rd * 1e9)
    factorising = flops_p / (dg * 1e9) * counts["factorisations"]
    floor_p = sweeps + factorising
    print(f"read of the plastic factor in floats ({gib:.2f} GiB) on {a.threads} threads: {rd:.1f} GB/s "
          f"(load {load:.1f}); floor of the plastic run {floor_p:.1f} s: sweeps {sweeps:.1f} s, "
          f"factorisations {factorising:.1f} s ({flops_p * 1e-12:.2f} TFLOP each)", flush=True)

    print()
    print("| figure | value | target |")
    print("|---|---|---|")
    print(f"| elastic {a.elastic}^3: whole run / factorisation | {wall_e / max(split['factorisation'], 1e-9):.2f} "
          f"| at most 1.5 |")
    print(f"| plastic {a.plastic}^3 / elastic {a.elastic}^3, whole runs | {wall_p / wall_e:.2f} | at most 8 |")
    print(f"| plastic {a.plastic}^3 / its floor | {wall_p / max(floor_p, 1e-9):.2f} | at most 1.2 |")
    print(f"| factorisation {a.factor}^3 GFLOP/s / DGEMM GFLOP/s, {a.threads} threads | {gf_own / dg:.2f} "
          f"| 0.5 or more |")
    print(f"| factorisation {a.factor}^3 GFLOP/s / DGEMM GFLOP/s, 1 thread | {gf_own1 / dg1:.2f} | |")
    print(f"| factorisation {a.factor}^3 on one thread, ours / CHOLMOD's | {t_own1 / t_ch1:.2f} | at most 1 |")


if __name__ == "__main__":
    main()
