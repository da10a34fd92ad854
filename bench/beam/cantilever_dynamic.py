#!/usr/bin/env python3
"""A steel cantilever swinging under a step tip load, for the cost of the
beam program's dynamics.

    cantilever_dynamic.py [--nel N] [--steps S] [--large] [--imass M] [--out name]

writes <name>.dts, <name>.din and <name>.sec: a cantilever 10 long along X of
N 2-node beams of one axis point (section 0.1 x 0.2 in 4 x 4 patches), fixed
at x = 0, a tip load along Z applied at the first of S Newmark steps
(beta 1/4, gamma 1/2) and held, so that the beam swings about its static
shape; the mass option M (1 consistent, any other value lumped); small or
large rotations (banded LU, code 2, either way). The tip's Z displacement is
the history curve. Run it under callgrind on one element thread:

    python3 bench/beam/cantilever_dynamic.py --large --imass 1
    FOR005=cant.dts ZELK_ELEMENT_THREADS=1 valgrind --tool=callgrind build/zelk
"""
import argparse

E, NU, RHO = 2.1e11, 0.3, 7850.0
L, B, H = 10.0, 0.1, 0.2


def section_file(ny=4, nz=4):
    out = ["RECTANGULAR STEEL SECTION     %.3g X %.3g" % (B, H), "1 %d %d 0 0" % (ny * nz, 4 * ny * nz),
           "1 %d %d" % (ny * nz, 4 * ny * nz)]
    v = 0
    for i in range(ny):
        for k in range(nz):
            y0, y1 = -B / 2 + B * i / ny, -B / 2 + B * (i + 1) / ny
            z0, z1 = -H / 2 + H * k / nz, -H / 2 + H * (k + 1) / nz
            for y, z in ((y0, z0), (y1, z0), (y1, z1), (y0, z1)):
                v += 1
                out.append("%d %.9g %.9g" % (v, y, z))
    for n in range(ny * nz):
        out.append("%d %d %d %d %d 1" % (n + 1, 4 * n + 1, 4 * n + 2, 4 * n + 3, 4 * n + 4))
    return "\n".join(out) + "\n"


def zelk_file(nel, steps, large, dt, load, tol):
    npoin = nel + 1
    out = ["RUVUV3O", "1 %d 0" % (1 if large else 0), "START1", "TITLE: Cantilever of %d beams" % nel,
           "%d %d 1 1 %d 0 2 0 0" % (npoin, nel, steps)]
    for e in range(1, nel + 1):
        out.append("%d 1 0 0.0 1 2 1 1 %d %d" % (e, e, e + 1))
    out.append("1 1 1")
    for n in range(1, npoin + 1):
        out.append("%d %.9g 0 0" % (n, L * (n - 1) / nel))
    out += ["'STEEL'", "1", "2 2 0 1 1 1",
            "%g %g 0 %g 0 0 250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" % (E, NU, RHO), "0 0 0 0 0 0",
            "0 0 0 1 %g %g %g %g %g %g %g 0 0 0" % (NU, E, NU, NU, E, NU, NU),
            "0 0 0 0 0 0 0 0 0 1 1 1 1 1 1", "0 0", "0 0 0 0 0 0 0 0 0 0", "0", "0", "0",
            "END_MATERIALS", "CURV,    1", "SWING", "X IINCS    0    0    0    0    0",
            "Y DISPL%5d%5d%5d%5d%5d" % (npoin, 3, 1, 0, 0),
            "1", "TIP LOAD", "0 %d 1 0 0 1 1" % steps, "%d" % npoin, "0 0 %g 0 0 0" % load, "END",
            "1 0", "1 111111 0 0 0 0 0 0", "0", "0",
            "%d 1.0 %.9g %g 30 0 0 0 0 2 0 0 0 0 0" % (steps, dt, tol)]
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--nel", type=int, default=300)
    p.add_argument("--steps", type=int, default=30)
    p.add_argument("--large", action="store_true")
    p.add_argument("--imass", type=int, default=1)
    p.add_argument("--dt", type=float, default=0.01, help="time step (the first period is about 0.57)")
    p.add_argument("--load", type=float, default=1000.0, help="tip load along Z")
    p.add_argument("--tol", type=float, default=1e-2, help="convergence tolerance, percent")
    p.add_argument("--out", default="cant")
    a = p.parse_args()
    with open(a.out + ".dts", "w") as f:
        f.write(zelk_file(a.nel, a.steps, a.large, a.dt, a.load, a.tol))
    with open(a.out + ".din", "w") as f:
        # load-factor table: the whole load from the first step on
        f.write("0 %.9g 1 %d %d 0 0 0.25 0.5 0 0 0 0 0 0\n1 0 1\n" % (a.dt, a.steps, a.imass))
    with open(a.out + ".sec", "w") as f:
        f.write(section_file())


if __name__ == "__main__":
    main()
