"""Material cards and models of the 3D nonlinear end-to-end tests; builds on
the mesh and stage writers of ../e2e_solid3d/zelk3d.py."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e_solid3d"))
from zelk3d import Stage, data_file, hex_mesh, increment_card, num  # noqa: E402


def card(name, number, codes, groups):
    """A material card: the sixteen property groups by number (missing ones
    are zeros of the group's length), then three empty temperature tables."""
    sizes = [7, 6, 6, 3, 3, 4, 14, 3, 10, 3, 6, 6, 2, 4, 2, 4]
    lines = [name, str(number), " ".join(map(str, codes))]
    for g, n in enumerate(sizes, start=1):
        vals = groups.get(g, [0] * n)
        assert len(vals) == n, (g, vals)
        lines.append(" ".join(num(float(v)) for v in vals))
    return lines + ["0", "0", "0"]


def orthotropic_group(E, nu):
    G = E / (2 * (1 + nu))
    return [nu, E, nu, nu, E, nu, nu, G, G, G]


def plastic_card(law, E, nu, s0, h, hkin, name="STEEL", number=1):
    """Von Mises (associated), yield stress s0, straight hardening curve of
    plastic slope h (given as a slope against plastic strain through the
    conversion h_card = h E / (E + h)) and Prager modulus hkin."""
    hcard = h * E / (E + h)
    return card(name, number, [2, 2, law, 2, 3, 2],
                {1: [E, nu, 0, 0, 0, 0, s0], 2: [1, 1, 1, hcard, 1, 0], 3: [1, 1, 1, hcard, 1, 0],
                 4: [1, 0, 0], 6: [1, 0, 0, 0], 8: [hkin, 0, 0], 9: orthotropic_group(E, nu),
                 12: [1, 1, 1, 1, 1, 1]})


def with_material(text, card_lines):
    """Replaces the elastic card that data_file writes."""
    lines = text.splitlines()
    start = lines.index("ELASTIC")
    end = lines.index("END_MATERIALS")
    return "\n".join(lines[:start] + card_lines + lines[end:]) + "\n"


def unit_cube_stage(m, u, title="PULL"):
    """Symmetry planes x = 0, y = 0, z = 0; the face z = 1 pulled by u in z
    (scaled by the load factor)."""
    stage = Stage(0, title=title)
    for n, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
        vals = [0.0, 0.0, 0.0]
        if abs(z - 1) < 1e-12:
            dofs.append(2)
            vals[2] = u
        if dofs:
            stage.restrain(n, dofs, vals)
    return stage


def elastic_card(E, nu, name, number):
    return card(name, number, [0, 0, 0, 1, 1, 1],
                {1: [E, nu, 0, 0, 0, 0, 0.0], 9: orthotropic_group(E, nu), 12: [1, 1, 1, 1, 1, 1]})


def with_composite(text, layer_lines, nmats):
    """Replaces the composite block (one composite of one layer) and sets the
    number of simple materials in the size line."""
    lines = text.splitlines()
    size = lines[4].split()
    size[4] = str(nmats)
    lines[4] = " ".join(size)
    at = lines.index("P 1.0 0.0 0.0 0.0")
    return "\n".join(lines[:at] + layer_lines + lines[at + 2:]) + "\n"
