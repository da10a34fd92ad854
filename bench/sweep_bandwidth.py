#!/usr/bin/env python3
"""The conjugate gradients' sweeps of the single-precision factor beside the
machine's plain read, in the same minute: the elastic n^3 cube's factor
(bench_factor_solve, kept in a file after its first run), its solve on the
copy (two sweeps: forward and back) timed `reps` times, and a plain read of
as many bytes on as many threads (bench_dgemm read) before and after, for
`rounds` rounds. Prints per round the sweep's GB/s (the bytes of the copy's
panels, each from its diagonal down, read twice per median solve), the
plain read's GB/s and their ratio; with --cg also the conjugate-gradient
iterations (their sweeps alone, and the whole iteration counted as two
sweeps).

    python3 bench/sweep_bandwidth.py --build build     # 40^3, 16 threads; some 3 GB

The 40^3 factor takes some 25 s to make the first time and 2.3 GB of
/tmp (--factor names the file)."""
import argparse
import os
import re
import subprocess


def run(cmd, env=None):
    return subprocess.run(cmd, env=env, check=True, capture_output=True, text=True).stdout


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--n", type=int, default=40)
    ap.add_argument("--threads", type=int, default=16)
    ap.add_argument("--reps", type=int, default=15)
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--factor", default=None)
    ap.add_argument("--cg", action="store_true", help="the conjugate gradients too (a minute more)")
    a = ap.parse_args()
    factor = a.factor or f"/tmp/zelk_sweep_cube{a.n}.factor"
    solve = os.path.join(a.build, "bench", "bench_factor_solve")
    dgemm = os.path.join(a.build, "bench", "bench_dgemm")
    env = dict(os.environ, BENCH_FACTOR=factor)
    if not a.cg:
        env["BENCH_SWEEPS"] = "1"

    def read(gb):
        out = run([dgemm, "read", f"{gb / 1.073741824:.3f}", str(a.threads)])
        return float(re.search(r"GB/s ([0-9.]+)", out).group(1))

    print(f"{a.n}^3 cube, {a.threads} threads")
    # A first run makes the factor's file (when missing) and gives the bytes of a sweep.
    gb = float(re.search(r"a sweep reads ([0-9.]+) GB", run([solve, str(a.n), "1", str(a.threads)],
                                                            dict(env, BENCH_SWEEPS="1"))).group(1))
    for r in range(a.rounds):
        before = read(gb)
        out = run([solve, str(a.n), str(a.reps), str(a.threads)], env)
        after = read(gb)
        sweep = float(re.search(r"sweep +\d+ thr +([0-9.]+) GB/s", out).group(1))
        ms = re.search(r"single +\d+ thr +([0-9.]+) ms per solve \(median ([0-9.]+)\)", out)
        plain = max(before, after)
        print(f"round {r + 1}: a sweep reads {gb:.3f} GB; solve {float(ms.group(2)):.1f} ms (median, "
              f"min {float(ms.group(1)):.1f}); sweep GB/s {sweep:.1f}   plain read GB/s {plain:.1f} "
              f"({before:.1f}, {after:.1f})   sweep / read {sweep / plain:.2f}   load {load():.1f}")
        cg = re.search(r"cg +\d+ thr +([0-9.]+) ms per iteration, ([0-9.]+) in its solve.*"
                       r"sweeps ([0-9.]+) GB/s, iterations ([0-9.]+) GB/s", out)
        if cg:
            print(f"         conjugate gradients: {cg.group(1)} ms an iteration, {cg.group(2)} in its solve; "
                  f"sweeps {cg.group(3)} GB/s, whole iteration {cg.group(4)} GB/s "
                  f"({float(cg.group(3)) / plain:.2f} and {float(cg.group(4)) / plain:.2f} of the read)")


if __name__ == "__main__":
    main()
