#!/usr/bin/env python3
"""A space frame of beams for the beam program and for CalculiX.

    beam_frame.py NX NY NZ [--large] [--incs N] [--per M] [--out name]

writes <name>.dts and <name>.sec (the beam program, "RUVUV3O") and
<name>.inp (CalculiX: B31 elements, NLGEOM with --large, the same
increments) for a frame of NX x NY bays and NZ storeys: columns at every
grid point, beams along x and y at every floor, each member cut into M
2-node beams of one axis point. The columns are fixed at their feet; every
top-floor node carries a horizontal load along x and a vertical one, so the
frame sways and bends. Elements: M (NZ (NX+1)(NY+1) + (NZ) (NX (NY+1) + NY (NX+1))).
"""
import argparse

E, NU, RHO = 2.1e11, 0.3, 7850.0
BAY, STOREY = 6.0, 3.5
B, H = 0.3, 0.4  # rectangular section, m


def build(nx, ny, nz, per):
    nodes, index = [], {}

    def node(p):
        key = tuple(round(c, 9) for c in p)
        if key not in index:
            nodes.append(key)
            index[key] = len(nodes)
        return index[key]

    members = []
    grid = lambda i, j, k: (i * BAY, j * BAY, k * STOREY)
    for k in range(nz):
        for i in range(nx + 1):
            for j in range(ny + 1):
                members.append((grid(i, j, k), grid(i, j, k + 1)))
    for k in range(1, nz + 1):
        for j in range(ny + 1):
            for i in range(nx):
                members.append((grid(i, j, k), grid(i + 1, j, k)))
        for i in range(nx + 1):
            for j in range(ny):
                members.append((grid(i, j, k), grid(i, j + 1, k)))
    elements = []
    for a, b in members:
        pts = [tuple(a[c] + (b[c] - a[c]) * s / per for c in range(3)) for s in range(per + 1)]
        ids = [node(p) for p in pts]
        elements += list(zip(ids[:-1], ids[1:]))
    feet = [index[tuple(round(c, 9) for c in grid(i, j, 0))] for i in range(nx + 1) for j in range(ny + 1)]
    top = [index[tuple(round(c, 9) for c in grid(i, j, nz))] for i in range(nx + 1) for j in range(ny + 1)]
    return nodes, elements, feet, top


def section_file(ny, nz):
    out = ["RECTANGULAR STEEL SECTION     %.3g X %.3g" % (B, H), "1 %d %d 0 0" % (ny * nz, 4 * ny * nz),
           "1 %d %d" % (ny * nz, 4 * ny * nz)]
    quads = []
    for i in range(ny):
        for k in range(nz):
            y0, y1 = -B / 2 + B * i / ny, -B / 2 + B * (i + 1) / ny
            z0, z1 = -H / 2 + H * k / nz, -H / 2 + H * (k + 1) / nz
            quads.append(((y0, z0), (y1, z0), (y1, z1), (y0, z1)))
    v = 0
    for q in quads:
        for y, z in q:
            v += 1
            out.append("%d %.9g %.9g" % (v, y, z))
    for n in range(len(quads)):
        out.append("%d %d %d %d %d 1" % (n + 1, 4 * n + 1, 4 * n + 2, 4 * n + 3, 4 * n + 4))
    return "\n".join(out) + "\n"


def zelk_file(nodes, elements, feet, top, large, incs, fx, fz, solver=2):
    out = ["RUVUV3O", "1 %d 0" % (1 if large else 0), "START1", "TITLE: Space frame of %d beams" % len(elements),
           # an unsymmetric solver (2 banded, 6 sparse): the large-rotation tangent is not symmetric
           "%d %d 1 1 %d 0 %d 1 0" % (len(nodes), len(elements), max(incs, 1), solver)]
    for e, (a, b) in enumerate(elements, 1):
        out.append("%d 1 0 0.0 1 2 1 1 %d %d" % (e, a, b))
    out.append("1 1 1")
    for n, (x, y, z) in enumerate(nodes, 1):
        out.append("%d %.9g %.9g %.9g" % (n, x, y, z))
    out += ["'STEEL'", "1", "2 2 0 1 1 1",
            "%g %g 0 %g 0 0 250 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" % (E, NU, RHO), "0 0 0 0 0 0",
            "0 0 0 1.0 %g %g %g %g %g %g %g 0 0 0" % (NU, E, NU, NU, E, NU, NU),
            "0 0 0 0 0 0 0 0 0 1 1 1 1 1 1", "0 0", "0 0 0 0 0 0 0 0 0 0", "0", "0", "0",
            "END_MATERIALS", "CURV,    0", "1", "TOP LOADS", "0 %d 1 0 0 0 1" % incs]
    loaded = sorted(top)
    for n in loaded:
        out += ["%d" % n, "%g 0 %g 0 0 0" % (fx, fz)]
    if loaded[-1] != len(nodes):  # the node records end with the last node
        out += ["%d" % len(nodes), "0 0 0 0 0 0"]
    out.append("END")
    out.append("%d 0" % len(feet))
    out += ["%d 111111 0 0 0 0 0 0" % n for n in feet]
    out += ["0", "0", "%d %.9g 1.0 0.01 30 0 1 0 0 2 0 0 0 0 0" % (incs, 1.0 / incs)]
    return "\n".join(out) + "\n"


def calculix_file(nodes, elements, feet, top, large, incs, fx, fz):
    out = ["*NODE, NSET=NALL"]
    out += ["%d, %.9g, %.9g, %.9g" % (n, x, y, z) for n, (x, y, z) in enumerate(nodes, 1)]
    # B31 with the section's y axis: horizontal for beams, global x for columns.
    out.append("*ELEMENT, TYPE=B31, ELSET=COLS")
    cols = [(e, a, b) for e, (a, b) in enumerate(elements, 1) if abs(nodes[a - 1][2] - nodes[b - 1][2]) > 1e-9]
    beams = [(e, a, b) for e, (a, b) in enumerate(elements, 1) if abs(nodes[a - 1][2] - nodes[b - 1][2]) <= 1e-9]
    out += ["%d, %d, %d" % t for t in cols]
    out.append("*ELEMENT, TYPE=B31, ELSET=BEAMS")
    out += ["%d, %d, %d" % t for t in beams]
    out += ["*NSET, NSET=FEET"] + ["%d," % n for n in feet]
    out += ["*MATERIAL, NAME=STEEL", "*ELASTIC", "%g, %g" % (E, NU), "*DENSITY", "%g" % RHO]
    # CalculiX's rectangle: first dimension along the section's 1-direction.
    out += ["*BEAM SECTION, ELSET=COLS, MATERIAL=STEEL, SECTION=RECT", "%g, %g" % (H, B), "1., 0., 0."]
    out += ["*BEAM SECTION, ELSET=BEAMS, MATERIAL=STEEL, SECTION=RECT", "%g, %g" % (H, B), "0., 0., 1."]
    out += ["*BOUNDARY", "FEET, 1, 6", "*STEP%s, INC=%d" % (", NLGEOM" if large else "", 10 * incs),
            "*STATIC, DIRECT", "%.9g, 1.0" % (1.0 / incs), "*CLOAD"]
    for n in sorted(top):
        out += ["%d, 1, %g" % (n, fx), "%d, 3, %g" % (n, fz)]
    out += ["*NODE PRINT, NSET=NALL", "U", "*END STEP"]
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("nx", type=int)
    p.add_argument("ny", type=int)
    p.add_argument("nz", type=int)
    p.add_argument("--large", action="store_true", help="large rotations (CalculiX: NLGEOM)")
    p.add_argument("--incs", type=int, default=5, help="equal load increments")
    p.add_argument("--per", type=int, default=4, help="beam elements per member")
    p.add_argument("--fx", type=float, default=2.0e4, help="horizontal load per top node, N")
    p.add_argument("--fz", type=float, default=-5.0e4, help="vertical load per top node, N")
    p.add_argument("--patches", type=int, nargs=2, default=[2, 2], metavar=("NY", "NZ"),
                   help="quadrilaterals across the section's width and depth (the elastic section "
                   "is integrated exactly with any; each adds section points to every element)")
    p.add_argument("--solver", type=int, default=2, help="solver code: 2 banded LU, 6 sparse direct")
    p.add_argument("--out", default="frame")
    a = p.parse_args()
    nodes, elements, feet, top = build(a.nx, a.ny, a.nz, a.per)
    open(a.out + ".dts", "w").write(zelk_file(nodes, elements, feet, top, a.large, a.incs, a.fx, a.fz, a.solver))
    open(a.out + ".sec", "w").write(section_file(*a.patches))
    open(a.out + ".inp", "w").write(calculix_file(nodes, elements, feet, top, a.large, a.incs, a.fx, a.fz))
    print("%s: %d nodes, %d elements, %d DOFs" % (a.out, len(nodes), len(elements), 6 * len(nodes)))


if __name__ == "__main__":
    main()
