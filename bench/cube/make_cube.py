#!/usr/bin/env python3
"""Writes the data file of a cube of n x n x n eight-node hexahedra: linear
elastic (E = 210000, nu = 0.3), bottom face held, a pull of 1 on the top
face, one increment. Usage: make_cube.py n solver-code [file]"""
import sys


def hexahedra(n):
    """Node lists of the n^3 eight-node hexahedra, element by element (x fastest)."""
    m = n + 1
    node = lambda i, j, k: 1 + i + m * (j + m * k)
    for k in range(n):
        for j in range(n):
            for i in range(n):
                c = [node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k)]
                yield c + [x + m * m for x in c]


def mesh_lines(n):
    """Element cards, the one-layer composite of material 1 and the node
    coordinates of the unit cube of n x n x n hexahedra."""
    m = n + 1
    node = lambda i, j, k: 1 + i + m * (j + m * k)
    out = [f"{e} 1 0 1.0 6 1 8 2 1 " + " ".join(map(str, c)) + " 0 0 0" for e, c in enumerate(hexahedra(n), 1)]
    out += ["1 1", "P 1.0 0.0 0.0 0.0", "1 1 1.0"]
    h = 1.0 / n
    for k in range(m):
        for j in range(m):
            for i in range(m):
                out.append(f"{node(i, j, k)} {i * h:.8g} {j * h:.8g} {k * h:.8g}")
    return out


def steel(rho):
    """The elastic steel (E = 210000, nu = 0.3) of density rho."""
    G = 210000.0 / 2.6
    return ["STEEL", "1", "0 0 0 1 1 1", f"210000.0 0.3 0.0 {rho!r} 0.0 0.0 1.0E30", "0 0 0 0 0 0",
            "0 0 0 0 0 0", "0 0 0", "0 0 0", "0 0 0 0", "0 0 0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0",
            f"0.3 210000.0 0.3 0.3 210000.0 0.3 0.3 {G!r} {G!r} {G!r}", "0 0 0", "0 0 0 0 0 0",
            "1 1 1 1 1 1", "0 0", "0 0 0 0", "0 0", "0 0 0 0", "0", "0", "0"]


def top_face(n):
    """The face loads of a pull of 1 on the top face."""
    m = n + 1
    node = lambda i, j, k: 1 + i + m * (j + m * k)
    out = [str(n * n)]
    for j in range(n):
        for i in range(n):
            top = n * n * (n - 1) + 1 + i + n * j
            out += [str(top), f"{node(i, j, n)} {node(i + 1, j, n)} {node(i + 1, j + 1, n)} {node(i, j + 1, n)}",
                    "-1.0"]
    return out


def cube(n, solver, echo=0):
    m = n + 1
    npoin, nelem = m ** 3, n ** 3
    node = lambda i, j, k: 1 + i + m * (j + m * k)
    out = ["DOD3A", "1 0 0 0 0", "START1", f"TITLE: Benchmark cube {n}x{n}x{n}",
           f"{npoin} {nelem} 1 1 1 1 1 0 {solver} {1 if solver == 2 else 0} {echo} 1 0 0 0"]
    out += mesh_lines(n)
    out += steel(0.0) + ["END_MATERIALS", "CURV,    0", "1", "PULL ON THE TOP FACE", "1 1",
                         "0 1 0 0 1 0 0 0 0 0 0.0"] + top_face(n)
    out += ["END OF LOADS", f"{m * m} 0"]
    out += [f"{node(i, j, 0)} 111 0 0 0" for j in range(m) for i in range(m)]
    out += ["0", "0", "1 1.0 1.0 1.0E-8 5 0 1 0 0 2 0 0.0 0 0 0 1 1 0 0 " + " ".join(["0"] * 16)]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    n, solver = int(sys.argv[1]), int(sys.argv[2])
    path = sys.argv[3] if len(sys.argv) > 3 else f"cube{n}_s{solver}.dts"
    with open(path, "w") as f:
        f.write(cube(n, solver))
