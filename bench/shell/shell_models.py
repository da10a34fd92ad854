#!/usr/bin/env python3
"""Shell data files for examples and benchmarks.

  shell_models.py plate N [file.dts]       simply supported square plate, N x N cells
  shell_models.py plate-plastic N [file]   the same plate of four von Mises layers,
                                           loaded past first yield in five increments
  shell_models.py roof N [file.dts]        Scordelis-Lo roof, a quarter, N x N cells
  shell_models.py roof-full N [file.dts]   the whole Scordelis-Lo roof, 2N x 2N cells
  shell_models.py plate-large N [file]     the plate on the corotational road (LARGE 2)
  shell_models.py roof-large N [file]      the quarter roof on the corotational road
  shell_models.py roof-ccx N file.inp      the whole roof as CalculiX S4 elements on
                                           the same nodes (linear static)

Every cell of the grid is two triangles (diagonals alternate); the CalculiX
deck takes the cell itself as one S4 quadrilateral. Sizes: a plate of N x N
cells has 6 (N + 1)^2 degrees of freedom; roof-full N = 91 gives about
200,000.
"""
import math
import sys


def grid(nx, ny, f):
    nodes, ids, tris, quads = [], {}, [], []
    for j in range(ny + 1):
        for i in range(nx + 1):
            nodes.append(f(i / nx, j / ny))
            ids[i, j] = len(nodes)
    for j in range(ny):
        for i in range(nx):
            a, b, c, d = ids[i, j], ids[i + 1, j], ids[i + 1, j + 1], ids[i, j + 1]
            quads.append((a, b, c, d))
            if (i + j) % 2 == 0:
                tris += [(a, b, c), (a, c, d)]
            else:
                tris += [(a, b, d), (b, c, d)]
    return nodes, ids, tris, quads


def g(v):
    return "%.12g" % v


# A von Mises card without hardening (law 8, associated flow): E 200000,
# nu 0, yield stress 200.
VON_MISES = ["STEEL", "1", "2 2 8 2 3 2", "200000 0 0 0 0 0 200 1 1 1 0 1 0",
             "1 1 1 0 1 0 1 0 0 0 0 0 1 0 0 0", "0 0 0 0 0 0", "0 0 1",
             "0 200000 0 0 200000 0 0 100000 100000 100000", "0 0 0", "0 0 0 0 0 0 1 1 1 1 1 1",
             "0 0", "0 0 0 0 0 0 0 0 0 0", "0", "0", "0"]


def shell_text(title, nodes, tris, E, nu, t, rho, phase, nfix, iecho=2, layers=1, card=None,
               lines=((1, 1.0, 1e-6, 10),)):
    o = ["SHELL", "0 0 0 0 0", "START1", "TITLE: " + title,
         "%d %d 1 %d 1 1 1 0 6 0 %d 0 0 0 0" % (len(nodes), len(tris), layers, iecho)]
    for e, (a, b, c) in enumerate(tris, 1):
        o.append("%d 1 0 0.0 1 1 3 1 1 %d %d %d 0.0 0.0 0.0" % (e, a, b, c))
    o.append("1 %d" % layers)
    for _ in range(layers):
        o += ["P %s 0 0 0" % g(t / layers), "1 1 1.0"]
    for n, (x, y, z) in enumerate(nodes, 1):
        o.append("%d %s %s %s" % (n, g(x), g(y), g(z)))
    o += card or ["ELASTIC", "1", "2 2 0 1 1 1",
                  "%s %s 0.0 %s 0 0 0 0 0 0 0 0 0" % (g(E), g(nu), g(rho)),
                  "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0",
                  "%s %s %s %s %s %s %s 0 0 0" % (g(nu), g(E), g(nu), g(nu), g(E), g(nu), g(nu)),
                  "0 0 0", "0 0 0 0 0 0 1 1 1 1 1 1", "0 0", "0 0 0 0 0 0 0 0 0 0", "0", "0", "0"]
    o += ["END_MATERIALS", "G1", "G2", "G3", "G4", "G5", "G6", "1"]
    o += phase
    o.append("%d 0" % len(nfix))
    o += ["%d %s 0 0 0 0 0 0" % (n, code) for n, code in nfix]
    o += ["0.0", "0.0"]
    o += ["%d %s 1.0 %s %d 0 0 0 0 0 0 0 0 0 0 1 1 1 0" % (k, g(f), g(tol), it) + " 0" * 17
          for k, f, tol, it in lines]
    return "\n".join(o) + "\n"


def plate(n, plastic=False):
    """Square plate of side 1, D = E t^3 / (12 (1 - nu^2)) = 1, pressure 1,
    edges simply supported (w held, rotations free). Plastic: four von Mises
    layers of thickness 0.025 (first yield near pressure 7, collapse near 12),
    pressure 6 in one increment, then 1 more in each of four."""
    nodes, ids, tris, _ = grid(n, n, lambda s, t: (s, t, 0.0))
    incs = 5 if plastic else 1
    phase = ["PRESSURE", "1", "1 %d 0 0 0 1 0 0 0 0 0 0.0" % incs, str(len(tris))]
    for e in range(1, len(tris) + 1):
        phase += ["%d 0 0" % e, "0.0 0.0 -1.0"]
    phase.append("END")
    fix = []
    for (i, j), node in sorted(ids.items(), key=lambda kv: kv[1]):
        if i in (0, n) or j in (0, n):
            code = "001000"
            if (i, j) == (0, 0):
                code = "111000"
            elif (i, j) == (n, 0):
                code = "011000"
            fix.append((node, code))
    if plastic:
        return shell_text("Simply supported plastic plate under pressure", nodes, tris, 0, 0, 0.1, 0.0, phase,
                          fix, layers=4, card=VON_MISES, lines=((1, 6.0, 1e-4, 40), (4, 1.0, 1e-4, 40)))
    return shell_text("Simply supported plate under pressure", nodes, tris, 10920.0, 0.3, 0.1, 0.0, phase, fix)


def roof_geometry(n, full):
    R, L, phi = 25.0, 50.0, math.radians(40.0)
    if full:
        f = lambda s, a: (-L / 2 + s * L, R * math.sin((2 * a - 1) * phi), R * math.cos((2 * a - 1) * phi))
        return grid(2 * n, 2 * n, f)
    return grid(n, n, lambda s, a: (s * L / 2, R * math.sin(a * phi), R * math.cos(a * phi)))


def roof(n, full=False):
    """Scordelis-Lo roof: R 25, L 50, t 0.25, E 4.32e8, nu 0, self weight 90
    per unit area, rigid diaphragms at the curved ends."""
    nodes, ids, tris, _ = roof_geometry(n, full)
    m = 2 * n if full else n
    phase = ["SELF WEIGHT", "1", "1 1 0 1 0 0 0 0 0 0 0 0.0", "0 0 -1 1.0", "0 0", "END"]
    fix = []
    for (i, j), node in sorted(ids.items(), key=lambda kv: kv[1]):
        d = [0] * 6
        if full:
            if i in (0, m):
                d[1] = d[2] = 1
            if (i, j) == (m // 2, m // 2):
                d[0] = 1  # the axial rigid motion
        else:
            if i == 0:
                d[0] = d[4] = d[5] = 1
            if j == 0:
                d[1] = d[3] = d[5] = 1
            if i == m:
                d[1] = d[2] = 1
        if any(d):
            fix.append((node, "".join(map(str, d))))
    return shell_text("Scordelis-Lo roof", nodes, tris, 4.32e8, 0.0, 0.25, 360.0, phase, fix)


def roof_ccx(n):
    nodes, ids, _, quads = roof_geometry(n, True)
    m = 2 * n
    o = ["*HEADING", "Scordelis-Lo roof, S4, linear static", "*NODE"]
    o += ["%d, %s, %s, %s" % (k, g(x), g(y), g(z)) for k, (x, y, z) in enumerate(nodes, 1)]
    o.append("*ELEMENT, TYPE=S4, ELSET=ROOF")
    o += ["%d, %d, %d, %d, %d" % ((e,) + q) for e, q in enumerate(quads, 1)]
    ends = [ids[i, j] for (i, j) in ids if i in (0, m)]
    o += ["*NSET, NSET=ENDS"] + [str(k) for k in sorted(ends)]
    o += ["*NSET, NSET=MID", str(ids[m // 2, m // 2])]
    o += ["*MATERIAL, NAME=EL", "*ELASTIC", "4.32e8, 0.0", "*DENSITY", "360.0",
          "*SHELL SECTION, ELSET=ROOF, MATERIAL=EL", "0.25",
          "*BOUNDARY", "ENDS, 2, 3", "MID, 1, 1",
          "*STEP", "*STATIC", "*DLOAD", "ROOF, GRAV, 1.0, 0., 0., -1.",
          "*NODE PRINT, NSET=MID", "U", "*NODE FILE", "U", "*END STEP"]
    return "\n".join(o) + "\n"


def corotational(text):
    """The same data on the corotational road: LARGE = 2 on the second line."""
    lines = text.split("\n")
    lines[1] = "0 2 0 0 0"
    return "\n".join(lines)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    kind, n = argv[1], int(argv[2])
    text = {"plate": lambda: plate(n), "plate-plastic": lambda: plate(n, True), "roof": lambda: roof(n), "roof-full": lambda: roof(n, True),
            "roof-ccx": lambda: roof_ccx(n), "plate-large": lambda: corotational(plate(n)),
            "roof-large": lambda: corotational(roof(n))}[kind]()
    if len(argv) > 3:
        with open(argv[3], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv)
