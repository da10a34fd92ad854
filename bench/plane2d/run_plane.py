#!/usr/bin/env python3
"""Runs the plane program ("MEC2D") on a growing strip of eight-node
quadrilaterals (n x n/2 elements, plane stress, clamped at one end, loaded at
the other) through each solver code and prints, per size and code: elements,
DOFs, wall time and peak memory per run, and with --split the time per
increment of each phase (threads of the sparse factorisation are not
sampled: "other" holds what no listed routine covers), with the element matrices and the residual also per
element (constant per element when they grow linearly).

  bench/plane2d/run_plane.py [--zelk build/zelk] [--sizes 8 16 32 64]
                             [--solvers 1 2 3 4 5 6] [--incs 3] [--split] [--all] [--keep DIR]

Wall time and peak memory come from /usr/bin/time -v; the split samples a
second run with perf, as bench/cube/run_cubes.py does for the 3D program.
Codes: 1 frontal, 2 banded LU, 3 element-by-element GMRES, 4 banded
Cholesky, 5 banded LDL^T, 6 sparse direct."""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "cube"))
from plane_mesh import rect_model  # noqa: E402
from run_cubes import split_run, timed_run  # noqa: E402

# Routine -> phase; the innermost listed routine of a sample decides.
PHASES = [
    ("input", ["INPUV2D(", "LOADPS_V2D(", "INPU3_V2D(", "INCREM_V2D(", "INPU1("]),
    ("numbering", ["RENUMN_V2D(", "PERMUT_V2D(", "CALC_NBA_V2D(", "STARTENDPARDISO_V2D("]),
    ("element matrices", ["ELEMENT_MATRICES_V2D(", "RIGI_V2D(", "KMATRI_V2D("]),
    ("solution", ["SOLVER_V2D(", "FRONT_V2D(", "SOLV_LU_V2D(", "COMP_LU_V2D(", "SOLV_CHO_V2D(", "COMP_CHO_V2D(",
                  "SOLV_LDL_V2D(", "COMP_LDL_V2D(", "GMRES_V2D(", "MAINSOLVERPARDISO_V2D(",
                  "SOLVER_PARDISO_NON_SYM(", "KGLOB_V2D(", "ENSAMB_V2D("]),
    ("residual", ["RESIDU_V2D(", "CONVER_V2D(", "UPDAT_V2D(", "FINISH_V2D("]),
    ("output", ["OUTPUT_V2D(", "POSPRO_V2D(", "GEOPOST_V2D(", "OUTCU_V2D(", "SAVE_START_V2D(",
                "MENERG_V2D(", "DAMAGE_V2D("]),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zelk", default=os.path.join(HERE, "..", "..", "build", "zelk"))
    ap.add_argument("--sizes", type=int, nargs="+", default=[8, 16, 32, 64])
    ap.add_argument("--solvers", type=int, nargs="+", default=[1, 2, 3, 4, 5, 6])
    ap.add_argument("--incs", type=int, default=3)
    ap.add_argument("--split", action="store_true")
    ap.add_argument("--keep")
    ap.add_argument("--all", action="store_true", help="run codes 1 and 3 at every size too")
    a = ap.parse_args()
    zelk = os.path.abspath(a.zelk)
    print(f"cores: {os.cpu_count()}  increments per run: {a.incs}")
    head = "n solver elements DOFs wall[s] peak[MiB]"
    if a.split:
        head += " | per increment [s]: " + " ".join(p.replace(" ", "_") for p, _ in PHASES) + " other"
        head += " | per element [us]: element_matrices residual"
    print(head)
    for n in a.sizes:
        nx, ny = n, max(n // 2, 1)
        elements = nx * ny
        dofs = 2 * ((2 * nx + 1) * (2 * ny + 1) - elements)
        for solver in a.solvers:
            # The frontal solver holds a front of at most 100 equations (the
            # model check refuses wider ones from n = 32 on), and the
            # unpreconditioned GMRES takes minutes from n = 32 on.
            if solver in (1, 3) and n > 16 and not a.all:
                continue
            with tempfile.TemporaryDirectory(dir=a.keep) as d:
                data = f"strip{n}.dts"
                with open(os.path.join(d, data), "w") as f:
                    f.write(rect_model(n, solver, a.incs))
                ok, wall, peak, err = timed_run(zelk, data, d)
                row = f"{n} {solver} {elements} {dofs} {wall:.3f} {peak * 1024:.1f}"
                if not ok:
                    print(row + " FAILED: " + err.strip().split("\n")[0][:120], flush=True)
                    continue
                if a.split:
                    for f in os.listdir(d):
                        if f != data:
                            os.remove(os.path.join(d, f))
                    t = split_run(zelk, data, d, PHASES)
                    row += " | " + " ".join(f"{t.get(p, 0.0) / a.incs:.3f}" for p, _ in PHASES + [("other", [])])
                    per = [1e6 * t.get(p, 0.0) / a.incs / elements for p in ("element matrices", "residual")]
                    row += " | " + " ".join(f"{v:.1f}" for v in per)
                print(row, flush=True)


if __name__ == "__main__":
    main()
