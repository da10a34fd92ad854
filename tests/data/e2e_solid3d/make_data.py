"""Writes the data files of the 3D end-to-end tests. Run from this folder:
python3 make_data.py"""
import math
from zelk3d import (HEX_FACES, Model, Stage, data_file, displ_curve, hex_mesh,
                    increment_card, tet_mesh)

E, NU = 210000.0, 0.3


def unit(n):
    return lambda i, j, k: (i / n, j / n, k / n)


def symmetry(stage, m):
    """Planes x = 0, y = 0, z = 0 held normal to themselves."""
    for n, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
        if dofs:
            stage.restrain(n, dofs)


def top_faces(m, cells, n, side="+z", level=None):
    out = []
    for (i, j, k), e in cells.items():
        if k == n - 1:
            out.append((e, [m.elements[e - 1][c - 1] for c in HEX_FACES[side]]))
    return out


def cube_tension(nincs=1, factors=(1.0,), solver=6, stages=1, restart="START1", last_stage=None,
                 shuffled=False, irenu=0):
    """2x2x2 hexahedra on the unit cube, quarter symmetry planes, 100 pulling on z = 1."""
    m, ids, cells = hex_mesh(2, 2, 2, unit(2))
    if shuffled:
        m = m.shuffled()
    st = []
    for s in range(stages):
        stage = Stage(nincs, title=f"STAGE {s + 1}")
        if s == 0:
            for e, nodes in top_faces(m, cells, 2):
                stage.faces.append((e, nodes, -100.0))
        symmetry(stage, m)
        stage.cards = [increment_card(nincs, f) for f in factors]
        st.append(stage)
    return data_file(m, st, E, NU, "Unit cube in tension", solver=solver, restart=restart,
                     last_stage=last_stage, irenu=irenu)


# MacNeal and Harder's distorted seven-hexahedron patch inside the unit cube.
MH_INNER = [(0.249, 0.342, 0.192), (0.826, 0.288, 0.288), (0.850, 0.649, 0.263), (0.273, 0.750, 0.230),
            (0.320, 0.186, 0.643), (0.677, 0.305, 0.683), (0.788, 0.693, 0.644), (0.165, 0.745, 0.702)]
MH_OUTER = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]


def patch_field(x, y, z):
    return (1e-3 * (2 * x + y + z) / 2, 1e-3 * (x + 2 * y + z) / 2, 1e-3 * (x + y + 2 * z) / 2)


def prescribe_boundary(stage, m, on_boundary):
    for n, p in enumerate(m.coords, start=1):
        if on_boundary(p):
            stage.restrain(n, (0, 1, 2), patch_field(*p))


def patch_hex8():
    m = Model()
    o = [m.node(*p) for p in MH_OUTER]
    i = [m.node(*p) for p in MH_INNER]
    cells = [i,                                   # inner
             [o[0], o[1], o[2], o[3], i[0], i[1], i[2], i[3]],   # bottom
             [i[4], i[5], i[6], i[7], o[4], o[5], o[6], o[7]],   # top
             [o[0], o[1], i[1], i[0], o[4], o[5], i[5], i[4]],   # front
             [i[3], i[2], o[2], o[3], i[7], i[6], o[6], o[7]],   # back
             [o[0], i[0], i[3], o[3], o[4], i[4], i[7], o[7]],   # left
             [i[1], o[1], o[2], i[2], i[5], o[5], o[6], i[6]]]   # right
    for c in cells:
        m.element(c, 2)
    st = Stage(1, title="PATCH")
    prescribe_boundary(st, m, lambda p: p in [tuple(map(float, q)) for q in MH_OUTER] or p in MH_OUTER)
    st.cards = [increment_card(1, 1.0)]
    return data_file(m, [st], 1.0e6, 0.25, "Distorted hexahedral patch")


def distorted(n):
    """Unit cube grid with its interior nodes moved off the grid by up to a
    quarter of a cell, a fixed pattern."""
    def point(i, j, k):
        x, y, z = i / n, j / n, k / n
        if 0 < i < n and 0 < j < n and 0 < k < n:
            h = 0.25 / n
            x += h * math.sin(1.7 * i + 2.3 * j + 0.7 * k)
            y += h * math.sin(0.9 * i + 1.1 * j + 2.9 * k)
            z += h * math.sin(2.1 * i + 0.5 * j + 1.3 * k)
        return (x, y, z)
    return point


def patch_tet(nnode):
    m, ids = tet_mesh(3, 3, 3, distorted(3), nnode=nnode, ngaus=2 if nnode == 10 else 1)
    st = Stage(1, title="PATCH")
    prescribe_boundary(st, m, lambda p: any(abs(c) < 1e-12 or abs(c - 1) < 1e-12 for c in p))
    st.cards = [increment_card(1, 1.0)]
    return data_file(m, [st], 1.0e6, 0.25, f"Distorted {nnode}-node tetrahedral patch")


# Cantilever: length 10, width 1 (y), depth 1 (z), clamped at x = 0, shear force
# -1 on the end face as a uniform traction.
CANT = dict(L=10.0, b=1.0, h=1.0, nx=10, ny=1, nz=2, E=1.0e5, nu=0.0, P=-1.0)


def cantilever(example=False):
    c = CANT
    m, ids, cells = hex_mesh(c["nx"], c["ny"], c["nz"],
                             lambda i, j, k: (c["L"] * i / c["nx"], c["b"] * j / c["ny"], c["h"] * k / c["nz"]),
                             nnode=20, ngaus=3)
    st = Stage(1, title="TIP LOAD")
    for n, (x, y, z) in enumerate(m.coords, start=1):
        if abs(x) < 1e-12:
            st.restrain(n, (0, 1, 2))
    # consistent loads of a uniform traction on each 8-node end face:
    # -1/12 of the face force at the corners, 1/3 at the mid-edge nodes
    tau = c["P"] / (c["b"] * c["h"])
    for (i, j, k), e in cells.items():
        if i != c["nx"] - 1:
            continue
        nodes = m.elements[e - 1]
        area = (c["b"] / c["ny"]) * (c["h"] / c["nz"])
        for local in (2, 3, 7, 6):
            st.load(nodes[local - 1], (0.0, 0.0, -tau * area / 12))
        for local in (10, 15, 18, 14):
            st.load(nodes[local - 1], (0.0, 0.0, tau * area / 3))
    st.cards = [increment_card(1, 1.0)]
    tip = ids[c["nx"], 0, c["nz"] // 2]
    return data_file(m, [st], c["E"], c["nu"], "Cantilever of 20-node hexahedra",
                     curves=[displ_curve("TIP DEFLECTION", tip, 3)] if example else ())


# Thick-walled cylinder, inner radius 1, outer 2, internal pressure 100, a
# quarter of a slice of thickness 0.25 held in z (plane strain).
CYL = dict(a=1.0, b=2.0, t=0.25, nr=4, nt=8, p=100.0)


def cylinder(shuffled=False):
    c = CYL
    def polar(i2, j2, k2, nr2, nt2):
        r = c["a"] + (c["b"] - c["a"]) * i2 / nr2
        th = 0.5 * math.pi * j2 / nt2
        return (r * math.cos(th), r * math.sin(th), c["t"] * k2)
    m, ids, cells = hex_mesh(c["nr"], c["nt"], 1, lambda i, j, k: polar(i, j, k, c["nr"], c["nt"]),
                             nnode=20, ngaus=2,
                             mid=lambda i2, j2, k2: polar(i2, j2, k2 / 2, 2 * c["nr"], 2 * c["nt"]))
    if shuffled:
        m = m.shuffled()
    st = Stage(1, title="INTERNAL PRESSURE")
    for n, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [2]
        if abs(y) < 1e-12:
            dofs.append(1)
        if abs(x) < 1e-12:
            dofs.append(0)
        st.restrain(n, dofs)
    for (i, j, k), e in cells.items():
        if i == 0:
            nodes = m.elements[e - 1]
            st.faces.append((e, [nodes[q - 1] for q in HEX_FACES["-x"]], c["p"]))
    st.cards = [increment_card(1, 1.0)]
    return data_file(m, [st], E, NU, "Thick-walled cylinder under internal pressure",
                     solver=2 if shuffled else 6, irenu=1 if shuffled else 0)


if __name__ == "__main__":
    files = {
        "cube_tension.dts": cube_tension(),
        "cube_tension_banded.dts": cube_tension(solver=2),
        "cube_two_increments.dts": cube_tension(nincs=2, factors=(0.5,)),
        "cube_stages_full.dts": cube_tension(stages=2, factors=(0.5,)),
        "cube_stages_first.dts": cube_tension(stages=2, factors=(0.5,), last_stage=1),
        "cube_stages_resume.dts": cube_tension(stages=2, factors=(0.5,), restart="START2"),
        "patch_hex8.dts": patch_hex8(),
        "patch_tet4.dts": patch_tet(4),
        "patch_tet10.dts": patch_tet(10),
        "cantilever_hex20.dts": cantilever(),
        "cylinder_hex20.dts": cylinder(),
        # Nodes numbered in a scattered order, banded solver with renumbering.
        "cube_shuffled.dts": cube_tension(solver=2, shuffled=True, irenu=1),
        "cylinder_shuffled.dts": cylinder(shuffled=True),
    }
    for name, text in files.items():
        with open(name, "w") as f:
            f.write(text)
