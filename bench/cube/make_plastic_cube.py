#!/usr/bin/env python3
"""Writes the data file of an elasto-plastic cube of n x n x n eight-node
hexahedra: von Mises (law 8, E = 200000, nu = 0.3, yield stress 200, linear
hardening), bottom face held, top face pulled by a prescribed displacement
(held in x and y), one increment to 0.8 of the yield strain and `past`
increments of 0.3 of it past yield, full Newton (the tangent at every
iteration). The criterion (and associated potential) may be another:
1 Tresca, 3 Mohr-Coulomb of 30 degrees (ratio 3), 4 Drucker-Prager of 30
degrees, these two perfectly plastic and sheared (the top moved along x)
instead of pulled. Usage: make_plastic_cube.py n [past] [file] [criterion]"""
import sys

from make_cube import mesh_lines

E, NU, S0, H = 200000.0, 0.3, 200.0, 10000.0


def material(criterion=2):
    G = E / (2 * (1 + NU))
    # the cones perfectly plastic
    angle, ratio, h = (30, 3, 0.0) if criterion in (3, 4) else (0, 1, H)
    return ["STEEL", "1", f"{criterion} {criterion} 8 2 3 2", f"{E} {NU} 0 0 {angle} {angle} {S0}",
            f"1 1 1 {h} 1 0", f"1 1 1 {h} 1 0", f"{ratio} 0 0", "0 0 0", f"{ratio} 0 0 0", " ".join(["0"] * 14), "0 0 0",
            f"{NU} {E} {NU} {NU} {E} {NU} {NU} {G!r} {G!r} {G!r}", "0 0 0", "0 0 0 0 0 0", "1 1 1 1 1 1",
            "0 0", "0 0 0 0", "0 0", "0 0 0 0", "0", "0", "0"]


def card(dfact):
    # tolerance, 20 iterations, results printed at the end only (no echo of
    # each increment), full Newton, no GiD results
    return f"1 {dfact!r} 1.0 1.0E-6 20 0 0 0 0 2 0 0.0 0 0 0 0 0 0 0 " + " ".join(["0"] * 16)


def plastic_cube(n, past=10, solver=6, criterion=2):
    m = n + 1
    npoin, nelem = m ** 3, n ** 3
    node = lambda i, j, k: 1 + i + m * (j + m * k)
    nincs = 1 + past
    out = ["DOD3A", "1 0 0 0 0", "START1", f"TITLE: Plastic benchmark cube {n}x{n}x{n}",
           f"{npoin} {nelem} 1 1 1 1 {nincs} 0 {solver} 0 0 1 0 0 0"]
    out += mesh_lines(n)
    out += material(criterion) + ["END_MATERIALS", "CURV,    0", "1", "PULL ON THE TOP FACE", "1 1",
                         f"0 {nincs} 0 0 0 0 0 0 0 0 0.0", "END OF LOADS", f"{2 * m * m} 0"]
    ey = S0 / E
    out += [f"{node(i, j, 0)} 111 0 0 0" for j in range(m) for i in range(m)]
    top = f"0 0 {ey!r}" if criterion in (1, 2) else f"{2 * ey!r} 0 0"  # the cones sheared, off their apex
    out += [f"{node(i, j, n)} 111 {top}" for j in range(m) for i in range(m)]
    out += ["0", "0", card(0.8)] + [card(0.3)] * past
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    n = int(sys.argv[1])
    past = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    path = sys.argv[3] if len(sys.argv) > 3 else f"plastic_cube{n}.dts"
    criterion = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    with open(path, "w") as f:
        f.write(plastic_cube(n, past, criterion=criterion))
