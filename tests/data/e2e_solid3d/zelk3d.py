"""Writes 3D ("DOD3A") data files: meshes, one elastic material, loads and
fixities, one list per block in the order the program reads them."""
import itertools
import math

HEX8_CORNERS = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1),
                (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]
# Mid-edge nodes 9..20 of the 20-node hexahedron as pairs of corners (1-based).
HEX20_EDGES = [(1, 2), (2, 3), (3, 4), (4, 1), (1, 5), (2, 6), (3, 7), (4, 8),
               (5, 6), (6, 7), (7, 8), (8, 5)]
# Mid-edge nodes 5..10 of the 10-node tetrahedron.
TET10_EDGES = [(1, 2), (2, 3), (3, 1), (1, 4), (2, 4), (3, 4)]
# Faces of the hexahedron seen from outside, anticlockwise, by side.
HEX_FACES = {"-x": (1, 5, 8, 4), "+x": (2, 3, 7, 6), "-y": (1, 2, 6, 5),
             "+y": (4, 8, 7, 3), "-z": (1, 4, 3, 2), "+z": (5, 6, 7, 8)}


def num(v):
    return repr(float(v)) if isinstance(v, float) else str(v)


class Model:
    def __init__(self):
        self.coords = []      # index i -> (x, y, z) of node i + 1
        self.elements = []    # node lists (1-based)
        self.ngaus = []
        self._key = {}

    def node(self, x, y, z, key=None):
        """Node at (x, y, z); a key (any hashable) makes shared nodes unique."""
        if key is not None and key in self._key:
            return self._key[key]
        self.coords.append((x, y, z))
        n = len(self.coords)
        if key is not None:
            self._key[key] = n
        return n

    def midnode(self, a, b):
        key = ("mid",) + tuple(sorted((a, b)))
        pa, pb = self.coords[a - 1], self.coords[b - 1]
        return self.node(*[(u + v) / 2 for u, v in zip(pa, pb)], key=key)

    def element(self, nodes, ngaus):
        self.elements.append(list(nodes))
        self.ngaus.append(ngaus)
        return len(self.elements)

    @property
    def npoin(self):
        return len(self.coords)

    def shuffled(self, seed=7):
        """The same mesh with its nodes numbered in a scattered order, so that
        the renumbering has work to do and no band follows the numbering."""
        import random
        new = list(range(1, self.npoin + 1))
        random.Random(seed).shuffle(new)
        m = Model()
        m.coords = [None] * self.npoin
        for old, n in enumerate(new, start=1):
            m.coords[n - 1] = self.coords[old - 1]
        m.elements = [[new[n - 1] for n in nodes] for nodes in self.elements]
        m.ngaus = list(self.ngaus)
        return m


def grid(nx, ny, nz, point):
    """Node keys of a structured grid; point(i, j, k) gives the coordinates."""
    m = Model()
    ids = {}
    for k in range(nz + 1):
        for j in range(ny + 1):
            for i in range(nx + 1):
                ids[i, j, k] = m.node(*point(i, j, k), key=("g", i, j, k))
    return m, ids


def hex_mesh(nx, ny, nz, point, nnode=8, ngaus=2, mid=None):
    """Hexahedra on a structured grid. mid(i2, j2, k2) gives the coordinates of
    a mid-edge node on the doubled grid (defaults to the edge midpoint)."""
    m, ids = grid(nx, ny, nz, point)
    cells = {}
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                corners = [ids[i + (a > 0), j + (b > 0), k + (c > 0)] for a, b, c in HEX8_CORNERS]
                nodes = list(corners)
                if nnode == 20:
                    for p, q in HEX20_EDGES:
                        if mid is None:
                            nodes.append(m.midnode(corners[p - 1], corners[q - 1]))
                        else:
                            (a1, b1, c1), (a2, b2, c2) = HEX8_CORNERS[p - 1], HEX8_CORNERS[q - 1]
                            i2 = 2 * i + (a1 > 0) + (a2 > 0)
                            j2 = 2 * j + (b1 > 0) + (b2 > 0)
                            k2 = 2 * k + (c1 > 0) + (c2 > 0)
                            nodes.append(m.node(*mid(i2, j2, k2), key=("m", i2, j2, k2)))
                cells[i, j, k] = m.element(nodes, ngaus)
    return m, ids, cells


def tet_mesh(nx, ny, nz, point, nnode=4, ngaus=1):
    """Each grid cell split into six tetrahedra around its main diagonal, the
    same diagonal in every cell so that the faces match."""
    m, ids = grid(nx, ny, nz, point)
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                for perm in itertools.permutations(range(3)):
                    v = [0, 0, 0]
                    path = [ids[i, j, k]]
                    for axis in perm:
                        v[axis] += 1
                        path.append(ids[i + v[0], j + v[1], k + v[2]])
                    if tet_volume(m, path) < 0:
                        path[1], path[2] = path[2], path[1]
                    nodes = list(path)
                    if nnode == 10:
                        for p, q in TET10_EDGES:
                            nodes.append(m.midnode(path[p - 1], path[q - 1]))
                    m.element(nodes, ngaus)
    return m, ids


def tet_volume(m, nodes):
    p = [m.coords[n - 1] for n in nodes[:4]]
    a = [p[1][c] - p[0][c] for c in range(3)]
    b = [p[2][c] - p[0][c] for c in range(3)]
    c = [p[3][c] - p[0][c] for c in range(3)]
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0])
            + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6


def elastic_card(E, nu, name="ELASTIC", number=1):
    """A linear elastic material card. The card gives every orthotropic slot
    (the elastic matrix is built from them) including the shear moduli, so a
    restart computes with the same constants as the fresh run. The yield
    stress, which no elastic law reads, is 0: it prints in its field of the
    material echo (1.0E30 filled it with asterisks)."""
    G = E / (2 * (1 + nu))
    e, n, g = num(float(E)), num(float(nu)), num(float(G))
    return [name, str(number), "0 0 0 1 1 1",
            f"{e} {n} 0.0 0.0 0.0 0.0 0.0", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0", "0 0 0",
            "0 0 0 0", "0 0 0 0 0 0 0 0 0 0 0 0 0 0", "0 0 0",
            f"{n} {e} {n} {n} {e} {n} {n} {g} {g} {g}",
            "0 0 0", "0 0 0 0 0 0", "1.0 1.0 1.0 1.0 1.0 1.0", "0 0", "0 0 0 0", "0 0", "0 0 0 0",
            "0", "0", "0"]


def increment_card(repeat, dfact, tol=1e-8, itmax=10, noutp=(0, 3, 0, 0), kresl=2, ipost=(1, 1, 1, 0)):
    return (f"{repeat} {num(float(dfact))} 1.0 {num(float(tol))} {itmax} "
            + " ".join(map(str, noutp)) + f" {kresl} 0 0.0 0 0 0 " + " ".join(map(str, ipost))
            + " " + " ".join(["0"] * 16))


class Stage:
    def __init__(self, nincs, title="LOAD STAGE", continuation=0):
        self.nincs = nincs
        self.title = title
        self.continuation = continuation
        self.nodal = {}      # node -> (fx, fy, fz)
        self.faces = []      # (element, corner nodes, pressure)
        self.fix = {}        # node -> [code digits as a list of 3 flags, values]
        self.cards = []

    def load(self, node, f):
        old = self.nodal.get(node, (0.0, 0.0, 0.0))
        self.nodal[node] = tuple(a + b for a, b in zip(old, f))

    def restrain(self, node, dofs, values=(0.0, 0.0, 0.0)):
        flags, vals = self.fix.get(node, ([0, 0, 0], [0.0, 0.0, 0.0]))
        for d in dofs:
            flags[d] = 1
            vals[d] = values[d]
        self.fix[node] = (flags, vals)

    def lines(self, npoin):
        out = [self.title[:72], "1 1",
               f"{self.continuation} {self.nincs} {int(bool(self.nodal))} 0 {int(bool(self.faces))} 0 0 0 0 0 0.0"]
        if self.nodal:
            # the list ends with the record of the highest node number
            for n in sorted(self.nodal):
                if n != npoin:
                    out += [str(n), " ".join(num(float(v)) for v in self.nodal[n])]
            out += [str(npoin), " ".join(num(float(v)) for v in self.nodal.get(npoin, (0.0, 0.0, 0.0)))]
        if self.faces:
            out.append(str(len(self.faces)))
            for e, nodes, p in self.faces:
                out += [str(e), " ".join(map(str, nodes)), num(float(p))]
        out.append("END OF LOADS")
        out.append(f"{len(self.fix)} 0")
        for n in sorted(self.fix):
            flags, vals = self.fix[n]
            code = flags[0] * 100 + flags[1] * 10 + flags[2]
            out.append(f"{n} {code:03d} " + " ".join(num(float(v)) for v in vals))
        out += ["0", "0"]   # no prescribed temperatures, no convection faces
        out += self.cards
        return out


def data_file(model, stages, E, nu, title, ninc_max=10, solver=6, irenu=0, iecho=2,
              curves=(), restart="START1", last_stage=None, fracl=1.0):
    nstage = len(stages)
    lines = ["DOD3A", "1 0 0 0 0", restart, "TITLE: " + title,
             f"{model.npoin} {len(model.elements)} 1 1 1 {nstage} {ninc_max} 0 {solver} {irenu} {iecho} 1 0 0 0"]
    order = sorted(range(len(model.elements)), key=lambda e: -len(model.elements[e]))
    assert order[0] == 0 or len(model.elements[order[0]]) == len(model.elements[0])
    for e, nodes in enumerate(model.elements, start=1):
        lines.append(f"{e} 1 0 {num(float(fracl))} 6 1 {len(nodes)} {model.ngaus[e - 1]} 1 "
                     + " ".join(map(str, nodes)) + " 0.0 0.0 0.0")
    lines += ["1 1", "P 1.0 0.0 0.0 0.0", "1 1 1.0"]
    for i, (x, y, z) in enumerate(model.coords, start=1):
        lines.append(f"{i} {x!r} {y!r} {z!r}")
    lines += elastic_card(E, nu)
    lines.append("END_MATERIALS")
    lines.append(f"CURV,{len(curves):5d}")
    for c in curves:
        lines += c
    lines.append(str(nstage if last_stage is None else last_stage))
    for s in stages:
        lines += s.lines(model.npoin)
    return "\n".join(lines) + "\n"


def displ_curve(title, node, dof):
    """History curve of one displacement against the increment number."""
    return [title[:16], "X-IINCS", "Y-DISPL", f"{node} {dof} 1"]


def quarter_tube(a, b, t, nr, nt, pressure, nincs, title="INTERNAL PRESSURE", shuffled=False):
    """Quarter of a plane-strain slice of a tube a < r < b, thickness t, of
    nr x nt 20-node hexahedra: held in z everywhere and on its two symmetry
    planes, the face r = a under the pressure given. Returns the model and
    its stage (without increment cards); shuffled scatters the node numbers."""
    def polar(i2, j2, k2, nr2, nt2):
        r = a + (b - a) * i2 / nr2
        th = 0.5 * math.pi * j2 / nt2
        return (r * math.cos(th), r * math.sin(th), t * k2)
    m, ids, cells = hex_mesh(nr, nt, 1, lambda i, j, k: polar(i, j, k, nr, nt), nnode=20, ngaus=2,
                             mid=lambda i2, j2, k2: polar(i2, j2, k2 / 2, 2 * nr, 2 * nt))
    if shuffled:
        m = m.shuffled()
    st = Stage(nincs, title=title)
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
            st.faces.append((e, [nodes[q - 1] for q in HEX_FACES["-x"]], pressure))
    return m, st
