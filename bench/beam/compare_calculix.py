#!/usr/bin/env python3
"""The answers of the beam program beside CalculiX's on the same space
frame (beam_frame.py): the roof corner's sway and settlement at the end of
the load, for a coarse and a fine subdivision of the members, at a small
load (linear range) and at a load that sways the roof through large
rotations (NLGEOM, the same equal increments in both). Answers only: the
times of these runs mean nothing (run_frames.py times).

    compare_calculix.py --zelk build/zelk [--frame 2 2 3] [--per 2 8]
                        [--small-fx 2e4] [--large-fx 1.5e7] [--fz=-5e4] [--incs 10]
                        [--ccx ccx] [--keep DIR]

CalculiX expands every B31 beam into C3D8I solids; where members meet, the
expanded sections overlap, so its joints are stiffer over the depth of the
section, and its section stiffness is that of the solid's integration. The
beam program integrates its section from the quadrilaterals of the section
file (beam_frame.py --patches).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import beam_frame  # noqa: E402


def zelk_displacement(listing, node):
    """Displacements (ux, uy, uz) of `node` in the last DISPLACEMENTS block of the listing."""
    text = open(listing, encoding="latin-1").read()
    block = text.rsplit("DISPLACEMENTS", 1)[-1]
    m = re.search(r"^\s+%d\s+(\S+)\s+(\S+)\s+(\S+)" % node, block, re.M)
    return tuple(float(v) for v in m.groups()) if m else None


def calculix_displacement(dat, node):
    """Displacements of `node` in the last displacement block of the .dat file."""
    text = open(dat).read()
    block = text.rsplit("displacements (vx,vy,vz)", 1)[-1]
    m = re.search(r"^\s+%d\s+(\S+)\s+(\S+)\s+(\S+)" % node, block, re.M)
    return tuple(float(v) for v in m.groups()) if m else None


def run_pair(zelk, ccx, frame, per, fx, fz, incs, patches, workdir, threads, solver):
    nx, ny, nz = frame
    nodes, elements, feet, top = beam_frame.build(nx, ny, nz, per)
    with open(os.path.join(workdir, "frame.dts"), "w") as f:
        f.write(beam_frame.zelk_file(nodes, elements, feet, top, True, incs, fx, fz, solver))
    with open(os.path.join(workdir, "frame.sec"), "w") as f:
        f.write(beam_frame.section_file(*patches))
    with open(os.path.join(workdir, "frame.inp"), "w") as f:
        f.write(beam_frame.calculix_file(nodes, elements, feet, top, True, incs, fx, fz))
    corner = top[-1]  # the roof corner farthest from the origin
    env = dict(os.environ, FOR005="frame.dts", OMP_NUM_THREADS=str(threads), ZELK_BLAS_THREADS=str(threads))
    rz = subprocess.run([zelk], cwd=workdir, env=env, capture_output=True, text=True)
    rc = subprocess.run([ccx, "-i", "frame"], cwd=workdir, env=env, capture_output=True, text=True)
    uz = zelk_displacement(os.path.join(workdir, "frame.mec.sal"), corner) if rz.returncode == 0 else None
    uc = calculix_displacement(os.path.join(workdir, "frame.dat"), corner) if rc.returncode == 0 else None
    return len(elements), corner, uz, uc, rz, rc


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--zelk", required=True)
    p.add_argument("--ccx", default="ccx")
    p.add_argument("--frame", type=int, nargs=3, default=[2, 2, 3], metavar=("NX", "NY", "NZ"))
    p.add_argument("--per", type=int, nargs="+", default=[2, 8], help="elements per member: coarse, fine")
    p.add_argument("--small-fx", type=float, default=2e4, help="horizontal load per roof node, small, N")
    p.add_argument("--large-fx", type=float, default=1.5e7, help="the same, large rotations, N")
    p.add_argument("--fz", type=float, default=-5e4, help="vertical load per roof node in both, N")
    p.add_argument("--incs", type=int, default=10)
    p.add_argument("--patches", type=int, nargs=2, default=[2, 2])
    p.add_argument("--threads", type=int, default=2)
    p.add_argument("--solver", type=int, default=6, help="ZELK's solver code (2 and 6 give the same answers)")
    p.add_argument("--keep", help="keep the runs in this directory")
    a = p.parse_args()
    zelk = os.path.abspath(a.zelk)
    print("frame %s, %d increments, roof corner: sway ux and settlement uz, m" % ("x".join(map(str, a.frame)), a.incs))
    print("%-6s %4s %8s | %12s %12s | %12s %12s | %8s %8s" %
          ("load", "per", "elements", "zelk ux", "zelk uz", "ccx ux", "ccx uz", "ux %", "uz %"))
    for name, fx in (("small", a.small_fx), ("large", a.large_fx)):
        fz = a.fz
        for per in a.per:
            if a.keep:
                d = os.path.join(a.keep, "%s-per%d" % (name, per))
                os.makedirs(d, exist_ok=True)
                ctx = None
            else:
                ctx = tempfile.TemporaryDirectory(prefix="zelk-ccx-")
                d = ctx.name
            n, corner, uz, uc, rz, rc = run_pair(zelk, a.ccx, a.frame, per, fx, fz, a.incs, a.patches, d, a.threads,
                                                a.solver)
            if uz is None or uc is None:
                why = []
                if uz is None:
                    why.append("zelk exit %d: %s" % (rz.returncode, rz.stderr.strip().split("\n")[-1][:100]))
                if uc is None:
                    why.append("ccx exit %d" % rc.returncode)
                print("%-6s %4d %8d | %s" % (name, per, n, "; ".join(why)), flush=True)
            else:
                dx = 100.0 * (uz[0] - uc[0]) / uc[0]
                dz = 100.0 * (uz[2] - uc[2]) / uc[2]
                print("%-6s %4d %8d | %12.6g %12.6g | %12.6g %12.6g | %8.2f %8.2f" %
                      (name, per, n, uz[0], uz[2], uc[0], uc[2], dx, dz), flush=True)
            if ctx:
                ctx.cleanup()


if __name__ == "__main__":
    main()
