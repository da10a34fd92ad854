"""Writes the 3D examples of examples/ (run from this folder:
python3 make_examples.py). Each example carries its notes after its last
increment card, where the program never reads."""
import itertools
from zelk3d import HEX_FACES, Stage, data_file, displ_curve, hex_mesh, increment_card, tet_mesh
import make_data

CUBE_NOTES = """
NOTES (the program stops reading after the last increment card above)

What it models: a unit cube (1 x 1 x 1) of 2 x 2 x 2 eight-node hexahedra,
linear elastic, E = 210000, nu = 0.3. The faces x = 0, y = 0 and z = 0 are
symmetry planes (each held normal to itself), and the face z = 1 carries a
pull of 100 per unit area (a face pressure of -100).

Expected result: uniform uniaxial stress, ZZ-STRESS = 100 at every Gauss
point and zero for the other components; displacements
  uz = 100 / E * z        = 4.761905E-04 on z = 1
  ux = -nu * 100 / E * x  = -1.428571E-04 on x = 1 (uy likewise on y = 1).

How to read the file: header (type, flags, START1, title, size line:
NPOIN NELEM NMATC MLAYR NMATS NFASE NINCM IMICRO SOLVER IRENU IECHO ICOUP
ICYCL IFREQ IELMF), element cards (number, material, 0, length, type 6,
stage, nodes per element, Gauss points per direction, 1, nodes, three
angles), composite block (one layer "P" of material 1), coordinates,
material card (name, number, six model codes, sixteen property groups,
three table counts), END_MATERIALS, curve block, last stage, then per
stage: title, active stages, load control (continuation, increments, point
loads, gravity, face loads, dynamic, ...), face pressures (count, then
element / four corner nodes / pressure), a closing line, the fixity block
(count, 0; node, code of three 0/1 digits, three prescribed values), the two
thermal counts, and the increment cards (repeat count, load-factor
increment, time step, tolerance, iteration limit, four output codes,
algorithm, arc-length data, five result switches, sixteen variable switches).

Files written beside this one: cube_tension.mec.sal (the results listing),
cube_tension.post.msh and cube_tension.post.res (GiD mesh and results, text
because IECHO is 2), cube_tension.mem (memory log) and fort.7 (restart).
"""

CANTILEVER_NOTES = """
NOTES (the program stops reading after the last increment card above)

What it models: a cantilever of length L = 10 along x with a unit square
section (1 x 1), meshed with 10 x 1 x 2 twenty-node hexahedra (3 x 3 x 3 Gauss
points), linear elastic with E = 100000 and nu = 0. The end x = 0 is clamped
(every node held in x, y and z); the end x = 10 carries a shear force of -1
along z as a uniform traction, given as the consistent nodal forces of each
eight-node end face (-1/12 of the face's force at its corners, 1/3 at its
mid-edge nodes; the nodal-load list ends with the highest node number).

Expected result: Timoshenko's tip deflection
  w = P L^3 / (3 E I) + P L / (k G A) = -0.0400 - 0.00024 = -0.04024
(I = 1/12, G = E/2, A = 1, k = 5/6); the Z-DESP. of the end-face nodes on
the beam axis (x = 10, z = 0.5) is within 1 % of it. The history curve
"TIP DEFLECTION" records that deflection against the increment number in
the file cantilever_hex20.AA.
"""

TET_NOTES = """
NOTES (the program stops reading after the last increment card above)

What it models: a unit cube block of 48 ten-node tetrahedra (each of the
2 x 2 x 2 cells split into six around its diagonal; four Gauss points each),
linear elastic with E = 210000 and nu = 0.3, held on the symmetry planes
x = 0, y = 0 and z = 0 and pressed by a pressure of 50 on z = 1 (eight
triangular faces, corner nodes listed anticlockwise seen from outside).

Expected result: uniform uniaxial compression, ZZ-STRESS = -50 at every
Gauss point; uz = -50 / E * z = -2.380952E-04 on z = 1 and
ux = nu * 50 / E * x = 7.142857E-05 on x = 1 (uy likewise on y = 1).
"""


def annotate(text, first_line, notes):
    lines = text.rstrip("\n").split("\n")
    lines[0] = "DOD3A      " + first_line
    return "\n".join(lines) + "\n" + notes


def tet_block():
    m, ids = tet_mesh(2, 2, 2, make_data.unit(2), nnode=10, ngaus=2)
    st = Stage(1, title="PRESSURE ON THE TOP FACE")
    make_data.symmetry(st, m)
    for e, nodes in enumerate(m.elements, start=1):
        corners = nodes[:4]
        for face in itertools.combinations(corners, 3):
            if all(abs(m.coords[n - 1][2] - 1) < 1e-12 for n in face):
                p = [m.coords[n - 1] for n in face]
                nz = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0])
                face = face if nz > 0 else (face[0], face[2], face[1])
                st.faces.append((e, list(face), 50.0))
    st.cards = [increment_card(1, 1.0)]
    return data_file(m, [st], make_data.E, make_data.NU, "Block of 10-node tetrahedra under pressure")


if __name__ == "__main__":
    out = {
        "cube_tension.dts": annotate(make_data.cube_tension(), "cube in tension: see the notes at the end",
                                     CUBE_NOTES),
        "cantilever_hex20.dts": annotate(make_data.cantilever(example=True),
                                         "cantilever, tip load: see the notes at the end", CANTILEVER_NOTES),
        "tet10_block_pressure.dts": annotate(tet_block(), "tetrahedral block under pressure: see the notes at the end",
                                             TET_NOTES),
    }
    for name, text in out.items():
        with open("../../../examples/" + name, "w") as f:
            f.write(text)
