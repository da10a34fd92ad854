#!/usr/bin/env python3
"""Plane ("MEC2D") data files of 8-node quadrilaterals: the meshes of the
plane examples and the growing rectangle of the plane benchmark.

  plane_mesh.py rect N [--solver S] [--incs K] > rect.dts   N x N/2 elements
  plane_mesh.py rect-dynamic N STEPS [base]             the strip swinging: base.dts, base.din
  plane_mesh.py plate | cylinder | footing      > example.dts
  plane_mesh.py cantilever NX NY FLOW TANGENT [L H] > cant.dts   plane-stress plastic cantilever

The mesh writer takes nodes (x, y), elements of eight nodes numbered around
the element counter-clockwise from a corner (corner, mid-side, corner, ...),
restraints, point loads and side loads, and writes the data file.
"""
import math
import sys

# Gauss points per direction of the 8-node quadrilaterals.
GAUSS = 3


class Mesh:
    def __init__(self):
        self.xy = []          # node coordinates, node k+1 at index k
        self.key = {}         # rounded coordinates -> node number
        self.elements = []    # eight node numbers each

    def node(self, x, y):
        k = (round(x, 9), round(y, 9))
        if k not in self.key:
            self.xy.append((x, y))
            self.key[k] = len(self.xy)
        return self.key[k]

    def quad8(self, point, i, j, nx, ny):
        """Element (i, j) of a mapped block: point(u, v) maps [0,1]^2."""
        def p(a, b):
            return self.node(*point((i + a) / nx, (j + b) / ny))
        self.elements.append([p(0, 0), p(0.5, 0), p(1, 0), p(1, 0.5), p(1, 1), p(0.5, 1), p(0, 1), p(0, 0.5)])

    def nodes_where(self, test):
        return [n + 1 for n, (x, y) in enumerate(self.xy) if test(x, y)]


def material_card(E, nu, thick, yield_stress=0.0, law=0, rho=0.0):
    rho = float(rho)
    """Isotropic material: law 0 elastic (no yield stress: 0 fits its field of
    the material echo); a plastic law with von Mises
    yield, perfect plasticity (straight hardening curve of slope 0; the
    fracture energy only scales the hardening variable)."""
    codes = "2 2 %d 1 3 1" % law
    return ("MAT\n1\n%s\n"
            "%.10g %.10g %.10g %r 0. 0. %.10g 4.0 0 0 0 1 1e9 4 0 0 0 1 1e9 1 0 0 0 0 0 0 0 0 0\n"
            "100. 0.0 0 0 0 0\n0 0 0\n"
            "%.10g %.10g %.10g %.10g %.10g %.10g %.10g 0 0 1 1 1 1 0 0\n"
            "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\n") % (codes, E, nu, thick, rho, yield_stress, nu, E, nu, nu, E, nu, nu)


def write(mesh, title, ntype, material, restraints, loads=(), sides=(), card="", incs=1, solver=2,
          curve="", ipath=1, notes="", dynamic=False):
    """restraints: (node, code, ux, uy); loads: (node, fx, fy); sides:
    (element, three nodes in the element's order, normal pressure)."""
    out = []
    w = out.append
    npoin, nelem = len(mesh.xy), len(mesh.elements)
    w("MEC2D\n%d 0 0 0 0\nSTART1\n%s\n" % (ipath, title))
    w("%d %d 1 1 1 1 %d 0 %d 1 0 1 0 0 0\n" % (npoin, nelem, max(incs, 10), solver))
    if solver == 3:  # GMRES: Krylov subspace, iteration limit, tolerance, restarts
        w("50 2000 1e-10 0\n")
    for e, ns in enumerate(mesh.elements, 1):
        w("%d 1 0 0.0 %d 1 8 %d 1  %s\n" % (e, ntype, GAUSS, " ".join(map(str, ns))))
    w("1 P 1\n1 1.0\n")
    for n, (x, y) in enumerate(mesh.xy, 1):
        w("%d %.12g %.12g\n" % (n, x, y))
    w(material)
    w("END_MATERIALS\n")
    w(curve if curve else "CURV,    0\n")
    w("1\nLOADS\n1 1\n")
    loads = list(loads)
    # The point-load list ends with the mesh's last node.
    if loads and loads[-1][0] != npoin:
        loads.append((npoin, 0.0, 0.0))
    w("1 %d %d 0 %d %d %d 0 0 0\n" % (incs, 1 if loads else 0, 1 if sides else 0, dynamic, dynamic))
    for n, fx, fy in loads:
        w("%d\n%.12g %.12g\n" % (n, fx, fy))
    if sides:
        w("%d\n" % len(sides))
        for e, ns, p in sides:
            w("%d\n%s\n%s\n" % (e, " ".join(map(str, ns)), " ".join("%.12g 0.0" % p for _ in ns)))
    w("NO HEAT\n%d 0\n" % len(restraints))
    for n, code, ux, uy in restraints:
        w("%d %s %.12g %.12g\n" % (n, code, ux, uy))
    w("0\n0\n")
    w(card)
    if notes:
        w(notes)
    return "".join(out)


def card(repeat, factor, out_level=0, post=3, iters=30, tol=0.1, dtime=0.0):
    dtime = float(dtime)
    return ("%d %.12g %r %g %d %d %d 0 0 2 0 0.0 0 0 %d  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
            % (repeat, factor, dtime, tol, iters, out_level, 3, post))


def rectangle(nx, ny, lx, ly):
    m = Mesh()
    for j in range(ny):
        for i in range(nx):
            m.quad8(lambda u, v: (lx * u, ly * v), i, j, nx, ny)
    return m


def strip(n):
    """The strip 2 x 1 of n x n/2 elements, clamped at x = 0, a unit end load."""
    nx, ny = n, max(n // 2, 1)
    lx, ly = 2.0, 1.0
    m = rectangle(nx, ny, lx, ly)
    fix = [(k, "11", 0.0, 0.0) for k in m.nodes_where(lambda x, y: abs(x) < 1e-12)]
    end = m.nodes_where(lambda x, y: abs(x - lx) < 1e-12)
    loads = [(k, 0.0, -1.0 / len(end)) for k in end]
    return m, fix, loads, nx, ny


def rect_model(n, solver, incs):
    """Cantilever strip of n x n/2 elements, clamped at x = 0, end load."""
    m, fix, loads, nx, ny = strip(n)
    return write(m, "BENCHMARK STRIP %d X %d" % (nx, ny), 3, material_card(2.0e5, 0.3, 1.0), fix, loads,
                 card=card(incs, 1.0 / incs, post=0), incs=incs, solver=solver)


def rect_dynamic(n, steps, dt=2e-7):
    """The strip in steel (density 7.85e-9) swinging under its end load
    switched on at t = 0: Newmark 1/4, 1/2, consistent mass, about 25 steps
    a period of the first bending mode, results every 10 steps; the data
    file and its dynamic record."""
    m, fix, loads, nx, ny = strip(n)
    dts = write(m, "SWINGING STRIP %d X %d" % (nx, ny), 3, material_card(2.0e5, 0.3, 1.0, rho=7.85e-9), fix, loads,
                card=card(steps, 1.0 / steps, post=0, tol=1e-6, dtime=dt), incs=steps, solver=6, dynamic=True)
    return dts, "0 %.12g 1 %d 1 0.0 0.0 0.25 0.5 0 0.0 0.0 0.0 0.0 10\n1.0 0.0\n" % (dt, steps)


def graded(u, beta):
    return u if beta == 0 else (math.exp(beta * u) - 1.0) / (math.exp(beta) - 1.0)


def plate_model(a=1.0, L=10.0, nr=12, nt=8, beta=3.0, notes=""):
    """Quarter of a square plate 2L x 2L with a central hole of radius a,
    plane stress, unit thickness, unit tension along x on the edge x = L."""
    m = Mesh()

    def lower(u, v):  # theta 0..45 degrees, out to the edge x = L
        t, g = v * math.pi / 4, graded(u, beta)
        return ((1 - g) * a * math.cos(t) + g * L, (1 - g) * a * math.sin(t) + g * L * v)

    def upper(u, v):  # theta 45..90 degrees, out to the edge y = L
        t, g = (1 + v) * math.pi / 4, graded(u, beta)
        return ((1 - g) * a * math.cos(t) + g * L * (1 - v), (1 - g) * a * math.sin(t) + g * L)

    for block in (lower, upper):
        for j in range(nt):
            for i in range(nr):
                m.quad8(block, i, j, nr, nt)
    fix = [(k, "10", 0.0, 0.0) for k in m.nodes_where(lambda x, y: abs(x) < 1e-9)]
    fix += [(k, "01", 0.0, 0.0) for k in m.nodes_where(lambda x, y: abs(y) < 1e-9)]
    fix.sort()
    # Consistent forces of a unit traction on x = L: 1/6, 2/3, 1/6 of each side.
    force = {}
    h = L / nt
    for j in range(nt):
        for frac, share in ((0.0, 1 / 6), (0.5, 2 / 3), (1.0, 1 / 6)):
            k = m.node(L, (j + frac) * h)
            force[k] = force.get(k, 0.0) + share * h
    loads = sorted((k, f, 0.0) for k, f in force.items())
    return write(m, "PLATE WITH A HOLE IN TENSION", 3, material_card(2.0e5, 0.3, 1.0), fix, loads,
                 card=card(1, 1.0), notes=notes)


def cylinder_model(a=1.0, b=2.0, h=0.5, p=100.0, nr=8, nz=2, notes=""):
    """Axisymmetric thick cylinder a < r < b under internal pressure p; a
    slice of height h held in z on both faces (no axial strain)."""
    m = Mesh()
    for j in range(nz):
        for i in range(nr):
            m.quad8(lambda u, v: (a + (b - a) * u, h * v), i, j, nr, nz)
    fix = [(k, "01", 0.0, 0.0) for k in m.nodes_where(lambda x, y: abs(y) < 1e-9 or abs(y - h) < 1e-9)]
    # The inner side of each element of the first ring: its nodes 7, 8, 1.
    sides = [(j * nr + 1, [m.elements[j * nr][6], m.elements[j * nr][7], m.elements[j * nr][0]], p)
             for j in range(nz)]
    return write(m, "THICK CYLINDER UNDER INTERNAL PRESSURE", 5, material_card(2.0e5, 0.3, 0.0), fix,
                 sides=sides, card=card(1, 1.0), notes=notes)


def grid(xs, ys):
    """Elements between the breakpoints xs (increasing) and ys (increasing)."""
    m = Mesh()
    for j in range(len(ys) - 1):
        for i in range(len(xs) - 1):
            x0, x1, y0, y1 = xs[i], xs[i + 1], ys[j], ys[j + 1]
            m.quad8(lambda u, v: (x0 + (x1 - x0) * u, y0 + (y1 - y0) * v), 0, 0, 1, 1)
    return m


def footing_model(c=100.0, step=0.002, incs=30, law=8, gauss=2, notes=""):
    """Half of a rigid smooth strip footing of half-width 1 on a von Mises
    soil 5 wide and 5 deep, of cohesion c (yield stress c sqrt(3)), plane
    strain, pushed down by `step` per increment."""
    global GAUSS
    GAUSS = gauss
    xs = [0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.25, 4.0, 5.0]
    ys = [-5.0, -3.75, -2.75, -2.0, -1.5, -1.0, -0.75, -0.5, -0.25, 0.0]
    m = grid(xs, ys)
    W, D = xs[-1], -ys[0]
    under = set(m.nodes_where(lambda x, y: abs(y) < 1e-9 and x <= 1.0 + 1e-9))
    fix = []
    for k, (x, y) in enumerate(m.xy, 1):
        if k in under:
            fix.append((k, "11" if x < 1e-9 else "01", 0.0, -step))
        elif abs(y + D) < 1e-9:
            fix.append((k, "11", 0.0, 0.0))
        elif x < 1e-9 or abs(x - W) < 1e-9:
            fix.append((k, "10", 0.0, 0.0))
    return write(m, "RIGID STRIP FOOTING ON A VON MISES SOIL", 4,
                 material_card(1.0e5, 0.3, 0.0, c * math.sqrt(3.0), law), fix,
                 card=card(incs, 1.0, post=3, iters=100, tol=0.01), incs=incs, notes=notes)


def cantilever_model(nx, ny, flow, tangent, L=2000.0, h=200.0, tip=45.0, incs=20):
    """Plane-stress cantilever of perfectly plastic von Mises steel (law 8,
    NFLUG flow, NMATX tangent), clamped at x = 0, its end section raised to
    `tip` in `incs` increments (the example of docs/plane.md on NMATX)."""
    global GAUSS
    GAUSS = 3
    m = rectangle(nx, ny, L, h)
    fix = []
    for k, (x, y) in enumerate(m.xy, 1):
        if abs(x) < 1e-9:
            fix.append((k, "11", 0.0, 0.0))
        elif abs(x - L) < 1e-9:
            fix.append((k, "01", 0.0, tip / incs))
    mat = material_card(2.0e5, 0.3, 1.0, 250.0, 8).replace("2 2 8 1 3 1", "2 2 8 %d 3 %d" % (flow, tangent))
    return write(m, "PLANE-STRESS CANTILEVER", 3, mat, fix,
                 card=card(incs, 1.0, post=0, iters=100, tol=0.01), incs=incs)


PLATE_NOTES = """
Notes (the program stops reading at the last increment card above).

What it models: a square plate 20 x 20 of unit thickness with a central
circular hole of radius 1 (diameter to width d/W = 0.1), pulled along x by
a uniform traction of 1 on its two ends; plane stress, E = 200000,
nu = 0.3. By symmetry one quarter is meshed (x > 0, y > 0): 192 eight-node
quadrilaterals with 3 x 3 Gauss points, graded toward the hole; the edge
x = 0 is held in x, the edge y = 0 in y, and the end x = 10 carries the
consistent nodal forces of the traction (1/6, 2/3, 1/6 of each side).

Expected result: the stress concentration at the top of the hole (x = 0,
y = 1), where XX-STRESS peaks. In an infinite plate it is 3 times the
applied stress (Kirsch); for this finite width Heywood's formula gives
Kt = (2 + (1 - d/W)^3) / (1 - d/W) = 3.03 on the gross section. The
listing's largest XX-STRESS is 2.99, at the Gauss point nearest the top
of the hole (0.015 in from its edge, where the stress has already fallen
by a few per cent); far from the hole XX-STRESS is 1. Checked in the
tests: the largest XX-STRESS within 0.1 of 3.03.

The mesh was written by bench/plane2d/plane_mesh.py ("plate").
Files written beside this one: .mec.sal (listing), .post.msh and .post.res
(GiD), .mem; fort.7 (restart), fort.24 (iterations per increment) and
fort.34 (copy of the GiD displacements) in the working directory.
"""

CYLINDER_NOTES = """
Notes (the program stops reading at the last increment card above).

What it models: a thick cylinder of inner radius a = 1 and outer radius
b = 2 under an internal pressure p = 100, axisymmetric (x is the radius r,
y the axis z), E = 200000, nu = 0.3. A slice of height 0.5 is meshed with
8 x 2 eight-node quadrilaterals; both faces z = 0 and z = 0.5 are held in
z, so the axial strain is zero (the plane-strain Lame problem). The
pressure is a side load on the inner face (a positive normal pressure
pushes into the element); the program integrates it round the whole
circumference (2 pi r).

Expected result (Lame): sigma_r = A - B / r^2, sigma_t = A + B / r^2 with
A = p a^2 / (b^2 - a^2) = 33.333 and B = p a^2 b^2 / (b^2 - a^2) = 133.33;
sigma_z = nu (sigma_r + sigma_t) = 20; radial displacement
u(r) = (1 + nu) / E ((1 - 2 nu) A r + B / r): u(a) = 0.953333E-03 and
u(b) = 0.606667E-03. The listing gives R-DESP 0.953329E-03 at r = 1 and
0.606665E-03 at r = 2, and at the Gauss points nearest the bore
(r = 1.0141) RR-STRESS -95.71 and TT-STRESS 163.26 against -96.32 and
162.99 of the closed form there. Checked in the tests: both radial
displacements within 0.1 %, the hoop stress there within 1 %.

The mesh was written by bench/plane2d/plane_mesh.py ("cylinder").
Files written beside this one: .mec.sal (listing), .post.msh and .post.res
(GiD), .mem; fort.7, fort.24 and fort.34 in the working directory.
"""

FOOTING_NOTES = """
Notes (the program stops reading at the last increment card above).

What it models: a rigid, smooth strip footing of width B = 2 pushed into a
soil block 10 wide and 5 deep, plane strain. By symmetry the half x > 0
is meshed: 99 eight-node quadrilaterals with 2 x 2 Gauss points, finer
under the footing. The soil is elastic-perfectly plastic, von Mises yield
with yield stress 173.205 = c sqrt(3), so that its cohesion (the yield
stress in pure shear, as Tresca's in plane strain) is c = 100; E = 100000,
nu = 0.3; law code 8 (implicit return), strain hardening with a straight
curve of slope 0. The footing is a prescribed settlement of 0.002 per
increment on the surface nodes with x <= 1 (their x left free: smooth);
the base is held, the sides are held in x. 30 increments.

Expected result: the bearing pressure rises, the soil yields from the
footing's edge, and the pressure levels off at the limit load. For a
rigid smooth strip on a cohesive (Tresca / von Mises in plane strain)
soil Prandtl's solution is q_u = (2 + pi) c = 514.2. The footing force is
the sum of the Y-REAC reactions of the nodes under it (half-width 1, so it
equals the mean pressure): 98.7 at the first increment (elastic), 481 at
the 11th, 537.0 at the last, where it grows by less than 0.1 per
increment. The mesh overestimates Prandtl's value by 4.4 %, as coarse
meshes of plastic incompressible flow do. Checked in the tests: the last
pressure within 8 % of 514.2 and levelled off.

The mesh was written by bench/plane2d/plane_mesh.py ("footing").
Files written beside this one: .mec.sal (listing), .post.msh and .post.res
(GiD), .mem; fort.7, fort.24 and fort.34 in the working directory.
"""


if __name__ == "__main__":
    if sys.argv[1:2] == ["examples"]:
        for name, text in (("plate_hole_plane_stress.dts", plate_model(notes=PLATE_NOTES)),
                           ("thick_cylinder_axisymmetric.dts", cylinder_model(notes=CYLINDER_NOTES)),
                           ("strip_footing_von_mises.dts", footing_model(notes=FOOTING_NOTES))):
            with open(sys.argv[2] + "/" + name, "w") as f:
                f.write(text)
        sys.exit(0)
    if sys.argv[1:2] == ["footing"]:
        sys.exit(sys.stdout.write(footing_model()) and 0)
    if sys.argv[1:2] == ["cylinder"]:
        sys.exit(sys.stdout.write(cylinder_model()) and 0)
    if sys.argv[1:2] == ["cantilever"]:
        a = sys.argv[2:]
        sys.exit(sys.stdout.write(cantilever_model(*[int(x) for x in a[:4]], *[float(x) for x in a[4:]])) and 0)
    if sys.argv[1:2] == ["plate"]:
        sys.exit(sys.stdout.write(plate_model(*[float(x) for x in sys.argv[2:]])) and 0)
    if sys.argv[1:2] == ["rect-dynamic"]:
        base = sys.argv[4] if len(sys.argv) > 4 else "strip"
        for ext, text in zip((".dts", ".din"), rect_dynamic(int(sys.argv[2]), int(sys.argv[3]))):
            with open(base + ext, "w") as f:
                f.write(text)
        sys.exit(0)
    args = sys.argv[1:]
    if not args or args[0] != "rect":
        sys.exit(__doc__)
    opts = {"--solver": 2, "--incs": 1}
    for k in range(2, len(args) - 1, 2):
        opts[args[k]] = int(args[k + 1])
    sys.stdout.write(rect_model(int(args[1]), opts["--solver"], opts["--incs"]))
