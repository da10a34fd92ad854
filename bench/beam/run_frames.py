#!/usr/bin/env python3
"""Runs the beam program on building frames of growing size (beam_frame.py,
large rotations, the sparse direct solver of code 6 or with --solver 2 the
banded LU) and prints, per frame:
elements, DOFs, the half band after renumbering, wall time, time per
increment, peak memory and, when the program writes phase times
(ZELK_PHASE_TIMES), the elapsed time per increment of assembly (element
matrices, constitutive update, assembly, internal forces) and of the
solver (factorisation and substitutions), with the factorisations of the
run. With --calculix it runs CalculiX on the same frame (B31, NLGEOM, the
same increments) and prints its wall time, ZELK's share of it and how far
apart the two roof sways are. Not a test; run it on a quiet machine.

    run_frames.py --zelk build/zelk [--sizes 2x2x3 3x2x5 4x3x6 5x4x8 6x5x11]
                  [--incs 5] [--per 16] [--fx 1e7] [--solver 6] [--threads N]
                  [--calculix] [--keep DIR]

The frames are office buildings: bays of 6 m, storeys of 3.5 m, 0.3 x 0.4 m
steel members fixed at the feet, each member cut into --per beams (16 keeps
the two programs' answers within 2 %, compare_calculix.py), a horizontal
and a vertical load on every roof node; 6x5x11 is a 36 x 30 m plan of 11
storeys, 19,888 elements, 114,894 DOFs, and --fx 1e7 sways its roof by
about a tenth of its height. --threads N gives both programs
N processors (ZELK_BLAS_THREADS; OMP_NUM_THREADS and CalculiX's
CCX_NPROC_* variables); without it each chooses.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import beam_frame  # noqa: E402
from compare_calculix import calculix_displacement, zelk_displacement  # noqa: E402

ASSEMBLY = ["constitutive", "element", "assembly", "forces"]
SOLVER = ["factorisation", "solution"]


def timed(cmd, cwd, env):
    """Runs cmd under /usr/bin/time -v: (return code, wall s, peak MB, stderr)."""
    t0 = time.time()
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, env=env, capture_output=True, text=True)
    wall = time.time() - t0
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    return r.returncode, wall, (int(m.group(1)) / 1024 if m else -1), r.stderr


def phases(path):
    """Per-increment sums of the phase file, or None when the program wrote none."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        lines = [l.split() for l in f if l.strip()]
    rows = [dict(zip(lines[0], map(float, r))) for r in lines[1:]]
    if not rows:
        return None
    n = len(rows)
    wall = lambda names: sum(r.get(p + "_wall", 0.0) for r in rows for p in names) / n
    return wall(ASSEMBLY), wall(SOLVER), int(sum(r["factorisations"] for r in rows))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--zelk", required=True)
    p.add_argument("--ccx", default="ccx")
    p.add_argument("--sizes", nargs="+", default=["2x2x3", "3x2x5", "4x3x6", "5x4x8", "6x5x11"])
    p.add_argument("--incs", type=int, default=5)
    p.add_argument("--per", type=int, default=16)
    p.add_argument("--fx", type=float, default=1.0e7, help="horizontal load per roof node, N")
    p.add_argument("--threads", type=int, default=0)
    p.add_argument("--solver", type=int, default=6, help="ZELK's solver code: 6 sparse direct, 2 banded LU")
    p.add_argument("--calculix", action="store_true", help="run CalculiX on every frame too")
    p.add_argument("--keep", help="keep the runs in this directory")
    a = p.parse_args()
    zelk = os.path.abspath(a.zelk)
    env = dict(os.environ)
    if a.threads:
        n = str(a.threads)
        env.update(ZELK_BLAS_THREADS=n, OMP_NUM_THREADS=n, CCX_NPROC_EQUATION_SOLVER=n, CCX_NPROC_RESULTS=n,
                   CCX_NPROC_STIFFNESS=n)
    print("%-9s %8s %8s %6s %9s %9s %8s | %9s %9s %5s" % ("frame", "elements", "DOFs", "band", "wall s",
                                                        "s/incr", "peak MB", "assembly", "solver", "facts") +
          (" | %9s %8s %8s %7s" % ("ccx s", "ccx MB", "zelk/ccx", "sway %") if a.calculix else ""))
    for size in a.sizes:
        nx, ny, nz = (int(v) for v in size.split("x"))
        nodes, elements, feet, top = beam_frame.build(nx, ny, nz, a.per)
        if a.keep:
            d = os.path.join(a.keep, size)
            os.makedirs(d, exist_ok=True)
            ctx = None
        else:
            ctx = tempfile.TemporaryDirectory(prefix="zelk-beam-bench-")
            d = ctx.name
        with open(os.path.join(d, "frame.dts"), "w") as f:
            f.write(beam_frame.zelk_file(nodes, elements, feet, top, True, a.incs, a.fx, -5.0e4, a.solver))
        with open(os.path.join(d, "frame.sec"), "w") as f:
            f.write(beam_frame.section_file(2, 2))
        with open(os.path.join(d, "frame.inp"), "w") as f:
            f.write(beam_frame.calculix_file(nodes, elements, feet, top, True, a.incs, a.fx, -5.0e4))
        zenv = dict(env, FOR005="frame.dts", ZELK_PHASE_TIMES="phases.txt")
        rc, wall, peak, err = timed([zelk], d, zenv)
        listing = os.path.join(d, "frame.mec.sal")
        band = "-"
        if os.path.exists(listing):
            m = re.search(r"\(CON RESTRICCIONES\):\s+(\d+)", open(listing, encoding="latin-1").read())
            band = m.group(1) if m else "-"
        row = "%-9s %8d %8d %6s %9.1f %9.2f %8.0f" % (size, len(elements), 6 * len(nodes), band, wall,
                                                     wall / a.incs, peak)
        split = phases(os.path.join(d, "phases.txt"))
        row += " | %9.2f %9.2f %5d" % split if split else " | %9s %9s %5s" % ("-", "-", "-")
        if rc != 0:
            row += "  (zelk exit %d: %s)" % (rc, err.strip().split("\n")[0][:80])
        if a.calculix:
            crc, cwall, cpeak, _ = timed([a.ccx, "-i", "frame"], d, env)
            corner = top[-1]
            uz = zelk_displacement(listing, corner) if rc == 0 else None
            uc = calculix_displacement(os.path.join(d, "frame.dat"), corner) if crc == 0 else None
            sway = "%7.2f" % (100.0 * (uz[0] - uc[0]) / uc[0]) if uz and uc else "%7s" % "-"
            row += " | %9.1f %8.0f %8.2f %s" % (cwall, cpeak, wall / cwall, sway)
            if crc != 0:
                row += "  (ccx exit %d)" % crc
        print(row, flush=True)
        if ctx:
            ctx.cleanup()


if __name__ == "__main__":
    main()
