#!/usr/bin/env python3
"""Writes the data file and the dynamic data of an elastic steel cube of
n x n x n eight-node hexahedra (E = 210000, nu = 0.3, density 7.85e-9, side
1) swinging under a pull of 1 on its top face switched on at t = 0, bottom
face held: `steps` Newmark steps (beta 1/4, gamma 1/2) of 2e-8 (about 40 a
period of the first mode), consistent mass (`imass` 1) or lumped (2),
results every 10 steps. Usage: make_dynamic_cube.py n [steps] [imass] [base]
writes base.dts and base.din (default dcube<n>)."""
import sys

from make_cube import mesh_lines, steel, top_face

RHO, DT = 7.85e-9, 2e-8


def dynamic_cube(n, steps, solver=6):
    m = n + 1
    node = lambda i, j, k: 1 + i + m * (j + m * k)
    out = ["DOD3A", "1 0 0 0 0", "START1", f"TITLE: Dynamic benchmark cube {n}x{n}x{n}",
           f"{m ** 3} {n ** 3} 1 1 1 1 {steps} 0 {solver} 0 0 1 0 0 0"]
    out += mesh_lines(n)
    out += steel(RHO) + ["END_MATERIALS", "CURV,    0", "1", "PULL ON THE TOP FACE", "1 1",
                         f"0 {steps} 0 0 1 1 1 0 0 0 0.0"] + top_face(n)
    out += ["END OF LOADS", f"{m * m} 0"]
    out += [f"{node(i, j, 0)} 111 0 0 0" for j in range(m) for i in range(m)]
    out += ["0", "0", f"{steps} 1.0 {DT!r} 1.0E-8 10 0 0 0 0 2 0 0.0 0 0 0 0 0 0 0 " + " ".join(["0"] * 16)]
    return "\n".join(out) + "\n"


def dynamic_record(steps, imass):
    return f"0 {DT!r} 1 {steps} {imass} 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 10\n1.0 0.0\n"


if __name__ == "__main__":
    n = int(sys.argv[1])
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    imass = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    base = sys.argv[4] if len(sys.argv) > 4 else f"dcube{n}"
    with open(base + ".dts", "w") as f:
        f.write(dynamic_cube(n, steps))
    with open(base + ".din", "w") as f:
        f.write(dynamic_record(steps, imass))
