#!/usr/bin/env python3
"""Writes the cube of make_cube.py as a CalculiX input deck (the peer of the
speed comparison): n x n x n C3D8 elements on the unit cube, E = 210000,
nu = 0.3, bottom face held, a pull of 1 on the top face, one linear static
step, displacements and stresses written. Usage: make_cube_inp.py n [file]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_cube import hexahedra  # noqa: E402


def cube_inp(n):
    m = n + 1
    node = lambda i, j, k: 1 + i + m * (j + m * k)
    h = 1.0 / n
    out = ["*HEADING", f"Benchmark cube {n}x{n}x{n}", "*NODE"]
    for k in range(m):
        for j in range(m):
            for i in range(m):
                out.append(f"{node(i, j, k)}, {i * h:.8g}, {j * h:.8g}, {k * h:.8g}")
    out.append("*ELEMENT, TYPE=C3D8, ELSET=EALL")
    for e, c in enumerate(hexahedra(n), 1):
        out.append(f"{e}, " + ", ".join(map(str, c)))
    top = list(range(n * n * (n - 1) + 1, n ** 3 + 1))
    out.append("*NSET, NSET=BOTTOM")
    bottom = [node(i, j, 0) for j in range(m) for i in range(m)]
    out += [", ".join(map(str, bottom[p:p + 16])) for p in range(0, len(bottom), 16)]
    out.append("*ELSET, ELSET=TOP")
    out += [", ".join(map(str, top[p:p + 16])) for p in range(0, len(top), 16)]
    out += ["*MATERIAL, NAME=STEEL", "*ELASTIC", "210000.0, 0.3", "*SOLID SECTION, ELSET=EALL, MATERIAL=STEEL",
            "*BOUNDARY", "BOTTOM, 1, 3, 0.0", "*STEP", "*STATIC", "*DLOAD", "TOP, P2, -1.0",
            "*NODE FILE", "U", "*EL FILE", "S", "*END STEP"]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    n = int(sys.argv[1])
    path = sys.argv[2] if len(sys.argv) > 2 else f"cube{n}.inp"
    with open(path, "w") as f:
        f.write(cube_inp(n))
