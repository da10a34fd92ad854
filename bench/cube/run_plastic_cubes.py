#!/usr/bin/env python3
"""Runs zelk on elasto-plastic cubes (make_plastic_cube.py) and prints, per
size: elements, DOFs, wall time, peak memory, the time per increment split
into constitutive update, element matrices, assembly, solve, internal forces
(strains, B^T sigma, convergence test), output and the rest, and the
iterations of each increment.

  bench/cube/run_plastic_cubes.py [--zelk build/zelk] [--sizes 10 20 30 40]
                                  [--past 10] [--keep DIR]

Wall time and peak memory come from /usr/bin/time; a second run is sampled
by perf (as run_cubes.py --split): the main thread's samples under each
routine give that phase, and the solve is the wall time the other phases
leave (MUMPS runs its threads outside the main thread)."""
import argparse
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_plastic_cube import plastic_cube  # noqa: E402
from run_cubes import split_run, timed_run  # noqa: E402

# Innermost listed routine of a sample decides its phase.
PHASES = [
    # the layer managers call the laws; the compiler folds CONSTITUTIVEMAIN away
    ("constitutive", ["CONSTITUTIVEMAIN(", "P_MNGER_V3D(", "SP_MNGER_V3D(", "NT_MNGER_V3D(", "MODUCO(",
                      "IMPORTINFON3("]),
    ("element", ["RIGIV3D("]),
    ("assembly", ["assembleElement(", "assembleGlobal(", "KGLOB_V3D("]),
    ("solve", ["SOLVER_PARDISO_NON_SYM(", "factorise("]),
    ("output", ["OUTPUT_V3D(", "POSPRO_V3D(", "GEOPOST_V3D(", "OUTCU_V3D(", "SAVE_START_V3D(", "DAMAGE_V3D("]),
    ("forces", ["RESIDU_V3D(", "CONVER_V3D(", "UPDAT_V3D("]),
    ("input", ["INPUV3D(", "LOADPS3D(", "INPU3_V3D(", "INCREMV3D(", "INPU1("]),
]


def iterations(listing):
    return [int(x) for x in re.findall(r"IITER\.=\s*(\d+)", listing)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zelk", default=os.path.join(HERE, "..", "..", "build", "zelk"))
    ap.add_argument("--sizes", type=int, nargs="+", default=[10, 20, 30, 40])
    ap.add_argument("--past", type=int, default=10)
    ap.add_argument("--keep")
    a = ap.parse_args()
    zelk = os.path.abspath(a.zelk)
    print(f"cores: {os.cpu_count()}, load: {os.getloadavg()[0]:.1f}")
    print("n elements DOFs wall[s] peak[GiB] | per increment [s]: constitutive element assembly solve forces "
          "output rest | iterations")
    for n in a.sizes:
        with tempfile.TemporaryDirectory(dir=a.keep) as d:
            data = f"pcube{n}.dts"
            with open(os.path.join(d, data), "w") as f:
                f.write(plastic_cube(n, a.past))
            ok, wall, peak, err = timed_run(zelk, data, d)
            row = f"{n} {n ** 3} {3 * (n + 1) ** 3} {wall:.1f} {peak:.2f}"
            if not ok:
                print(row + " FAILED: " + err.strip().split("\n")[0][:120], flush=True)
                continue
            with open(os.path.join(d, f"pcube{n}.mec.sal"), errors="replace") as f:
                its = iterations(f.read())
            for f in os.listdir(d):
                if f != data:
                    os.remove(os.path.join(d, f))
            # the laws' frames are deep: a larger stack copy reaches main
            t = split_run(zelk, data, d, PHASES, stack=65528)
            known = sum(v for p, v in t.items() if p != "solve")
            t["solve"] = max(wall - known, 0.0)
            ninc = 1 + a.past
            parts = [t.get(p, 0.0) / ninc for p in ("constitutive", "element", "assembly", "solve", "forces", "output")]
            rest = (t.get("input", 0.0) + t.get("other", 0.0)) / ninc
            print(row + " | " + " ".join(f"{v:.2f}" for v in parts + [rest]) + " | " + " ".join(map(str, its)),
                  flush=True)


if __name__ == "__main__":
    main()
