"""Writes the nonlinear 3D examples of examples/ (run from this folder:
python3 make_examples.py). Each example carries its notes after its last
increment card, where the program never reads."""
import os

import make_data
from make_data import E, NU, S0
from nonlinear3d import card, orthotropic_group, plastic_card, with_material
from zelk3d import Model, Stage, data_file, hex_mesh, increment_card

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples")
READING = """
How to read the file: see the notes of cube_tension.dts for the blocks in
order. The material card gives the name, the number, the six model codes
(yield criterion, plastic potential, law, flow, hardening, tangent) and
sixteen property groups; the fixity block prescribes displacements, scaled
by the load factor that the increment cards add up."""

PLASTIC_NOTES = """
NOTES (the program stops reading after the last increment card above)

What it models: a steel bar 1 x 1 x 4 of four eight-node hexahedra, von
Mises plasticity with linear isotropic hardening (law 8, implicit return):
E = 200000, nu = 0.3, yield stress 200, plastic modulus h = 20000 (the card
gives the slope against total strain, E h / (E + h) = 18181.8). The faces
x = 0, y = 0, z = 0 are symmetry planes; the end z = 4 is moved along z by
the load factor times 0.004 (the yield strain times the length). Load
factors: 0.5, 1, 2, 3 (loading past yield), then two unloading increments
of -0.5 each back to 2.

Expected result: uniaxial stress zz at every Gauss point,
  factor 0.5 and 1: elastic, ZZ-STRESS = 100 and 200;
  factor 2 and 3:   ZZ-STRESS = 200 + E h / (E + h) (strain - 0.001)
                    = 218.182 and 236.364, ZZ-STRAIP = (stress - 200) / h
                    = 0.909091E-03 and 0.181818E-02;
  unloading:        elastic, 236.364 - E 0.0005 = 136.364 and 36.364 at
                    the end, the plastic strain staying 0.181818E-02;
                    released to zero stress the bar would keep an
                    elongation of 4 x 0.181818E-02 = 0.727273E-02.
""" + READING + """

Files written beside this one: plastic_bar_unloading.mec.sal (listing),
.post.msh and .post.res (GiD), .mem and fort.7 (restart).
"""

COMPOSITE_NOTES = """
NOTES (the program stops reading after the last increment card above)

What it models: a bar 4 x 1 x 1 of four eight-node hexahedra made of one
serial/parallel ("SP") layer of two linear elastic materials without
lateral contraction: a matrix (E = 100000, volume fraction 0.6) and a fibre
(E = 300000, 0.4). The layer card "SP 1.0 0 0 0" gives its volume fraction
and three angles; its data line "1 0.6 2 0.4 1 0 0 0 0 0" gives the two
materials with their fractions, then one flag per stress component (xx, yy,
xy, zz, xz, yz): 1 parallel (equal strains), 0 serial (equal stresses).
The fibres run along x. The faces x = 0, y = 0, z = 0 are held normal to
themselves and the end x = 4 is moved by 0.004: a strain of 1e-3 along the
fibres.

Expected result: along the parallel direction the components share the
strain, so XX-STRESS = (0.6 x 100000 + 0.4 x 300000) x 1e-3 = 180 at every
Gauss point, all other stresses zero. Pulled along z (a serial direction)
the same bar would carry 1e-3 / (0.6 / 100000 + 0.4 / 300000) = 136.364.
""" + READING + """

Files written beside this one: sp_composite_bar.mec.sal (listing), .post.msh
and .post.res (GiD), .mem and fort.7 (restart).
"""

RUBBER_NOTES = """
NOTES (the program stops reading after the last increment card above)

What it models: a unit cube of compressible neo-Hookean rubber (law 22,
E = 1000, nu = 0.3, so mu = 384.615 and lambda = 576.923), large
displacements in the updated Lagrangian form (header line "1 1 2 2 0"),
stretched to twice its height in ten increments of 0.1, its faces free to
contract (x = 0, y = 0, z = 0 held normal to themselves).

Expected result: uniaxial stress. With the Kirchhoff stress
tau = mu (b - 1) + lambda ln J 1, the lateral stretch l2 makes tau_xx = 0
and the force on the unit reference face is tau_zz / l1. At l1 = 2:
l2 = 0.798078 (X-DESP. and Y-DESP. -0.201922 on x = 1 and y = 1) and the
four top nodes carry Z-REAC. 161.686 each (646.745 in all).
""" + READING + """

Files written beside this one: rubber_block_stretch.mec.sal (listing),
.post.msh and .post.res (GiD), .mem and fort.7 (restart).
"""

NOTCHED_NOTES = """
NOTES (the program stops reading after the last increment card above)

What it models: a concrete plate 400 x 400 mm, 50 mm thick, with a central
slot 100 x 100 mm, pulled at its two ends. By symmetry one quarter is
modelled, 0 < x < 200, 0 < y < 50, 0 < z < 200 mm, of fifteen eight-node
hexahedra of 50 mm: a 4 x 4 grid in x and z whose element at the corner
x < 50, z < 50 is the quarter of the slot and is left out. The plane x = 0
and the ligament z = 0, 50 < x < 200 are symmetry planes (held normal to
themselves), y = 0 is held in y. The top z = 200 carries 1000 N in z per
unit load factor, spread over its nodes, so the load factor is the force on
the quarter in kN (with 1 N the factor would pass 9999.99 and print as
asterisks).

Material (law 4, isotropic damage with the von Mises equivalent stress):
E = 30000 MPa, nu = 0.2, tensile strength ft = 3 MPa, fracture energy
Gf = 0.1 N/mm with exponential softening, regularised over the element
length 50 mm (the fourth value of every element card), so the dissipated
energy does not depend on the mesh.

Solution: arc length of type 4 (displacement control): each increment
moves the top corner node 43 (x = 200, y = 0) by 0.002 mm along z, and the
load factor follows, through the peak and down the softening branch; 60
increments to 0.12 mm.

Expected result:
  peak load: of the order of ft times the ligament of the quarter, 3 MPa x
  150 x 50 mm^2 = 22.5 kN; the notch tip concentrates the stress and the
  run peaks at a load factor of about 19 (19 kN, increment 6; "FACTOR DE
  CARGA TOTAL ACUMULADO"); the load then falls to about 0.8 kN at the end,
  the ligament cracked through.
  dissipated energy (last "DISIPACION GLOBAL -medida energetica-" line):
  Gf times the crack area, 0.1 N/mm x 7500 mm^2 = 750 N mm, and a little
  more where the corner of the slot damages beside the crack band: about
  801 N mm with these 60 increments, 800 with 120 of 0.001 mm and 799 with
  240. The line sums the energy each increment dissipates, integrated along
  the softening curve, so it hardly depends on the step.
  stresses: ZZ-STRESS of the ligament elements 1 to 3 falls from about 3
  MPa to nearly zero; the elements above stay elastic and unload.
""" + READING + """

Files written beside this one: notched_block_damage.mec.sal (listing),
.post.msh and .post.res (GiD), .mem and fort.7 (restart).
"""


def notched_block():
    h, nx, nz, n = 50.0, 4, 4, 60
    E, nu, ft, gf = 30000.0, 0.2, 3.0, 0.1
    grid, ids, cells = hex_mesh(nx, 1, nz, lambda i, j, k: (h * i, h * j, h * k))
    slot = cells[0, 0, 0]
    kept = [e for i, e in enumerate(grid.elements, start=1) if i != slot]
    used = sorted({p for e in kept for p in e})
    number = {old: new for new, old in enumerate(used, start=1)}
    m = Model()
    m.coords = [grid.coords[p - 1] for p in used]
    m.elements = [[number[p] for p in e] for e in kept]
    m.ngaus = [2] * len(kept)
    stage = Stage(n, title="PULL THROUGH THE PEAK")
    for k, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [d for d, c in ((0, x), (1, y), (2, z)) if abs(c) < 1e-9]
        if dofs:
            stage.restrain(k, dofs)
        if abs(z - nz * h) < 1e-9:
            wx = 0.5 if abs(x) < 1e-9 or abs(x - nx * h) < 1e-9 else 1.0
            stage.load(k, (0.0, 0.0, wx * 500.0 / nx))
    node = [k for k, (x, y, z) in enumerate(m.coords, start=1)
            if abs(x - nx * h) < 1e-9 and abs(y) < 1e-9 and abs(z - nz * h) < 1e-9][0]
    arc = f"1 0.5 1.0 1e-06 30 0 3 0 0 2 4 0.002 {node} 3 0 1 1 1 0 " + " ".join(["0"] * 16)
    stage.cards = [arc] * n
    text = data_file(m, [stage], E, nu, "Notched concrete plate cracking under displacement control",
                     ninc_max=n, fracl=h)
    text = with_material(text, card("CONCRETE", 1, [2, 2, 4, 1, 1, 1],
                                    {1: [E, nu, 0, 0, 0, 0, ft], 4: [1, 0, 0], 6: [1, 0, 0, 0],
                                     7: [ft, 1.0, 2, 0, 0, gf] + [0] * 8,
                                     9: orthotropic_group(E, nu), 12: [1, 1, 1, 1, 1, 1]}))
    return text + NOTCHED_NOTES


def plastic_bar():
    m, ids, cells = hex_mesh(1, 1, 4, lambda i, j, k: (float(i), float(j), float(k)))
    stage = Stage(0, title="PULL AND RELEASE")
    for n, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
        if abs(z - 4) < 1e-12:
            dofs.append(2)
        if dofs:
            stage.restrain(n, dofs, (0.0, 0.0, 4 * S0 / E if abs(z - 4) < 1e-12 else 0.0))
    factors = [0.5, 0.5, 1.0, 1.0, -0.5, -0.5]
    stage.cards = [increment_card(1, f, tol=1e-8, itmax=20, noutp=(0, 3, 0, 0)) for f in factors]
    stage.nincs = len(factors)
    text = data_file(m, [stage], E, NU, "Steel bar loaded past yield and unloaded", ninc_max=len(factors))
    text = with_material(text, plastic_card(8, E, NU, S0, 20000.0, 0.0))
    return text + PLASTIC_NOTES


def main():
    files = {"plastic_bar_unloading.dts": plastic_bar(),
             "sp_composite_bar.dts": make_data.composite("SP", 0, length=4) + COMPOSITE_NOTES,
             "rubber_block_stretch.dts": make_data.neo_hookean_stretch(2) + RUBBER_NOTES,
             "notched_block_damage.dts": notched_block()}
    for name, text in files.items():
        with open(os.path.join(OUT, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
