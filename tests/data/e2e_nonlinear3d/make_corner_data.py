"""Tresca bars of tests/e2e_nonlinear3d/corner_returns_test.cpp: two unit
cubes stacked along z (E = 200000, nu = 0.3, yield 200, perfectly plastic,
NMATX 1; the test swaps the tangent code), on their symmetry planes x = 0,
y = 0, z = 0.
tresca_pull.dts: the top pulled to the strain 0.004 in 8 increments.
tresca_tension_shear.dts: pulled to 0.002 in 4, then sheared (every node's
x displacement grows as 0.004 z over 8 increments, top and bottom held in z)."""
from nonlinear3d import card, orthotropic_group, with_material
from zelk3d import Stage, data_file, hex_mesh, increment_card

E, NU, H = 200000.0, 0.3, 2.0


def tresca():
    return card("TRESCA", 1, [1, 1, 8, 1, 3, 1],
                {1: [E, NU, 0, 0, 0, 0, 200], 2: [1, 1, 1, 0, 1, 0], 3: [1, 1, 1, 0, 1, 0], 4: [1, 0, 0],
                 6: [1, 0, 0, 0], 9: orthotropic_group(E, NU), 12: [1] * 6})


def pull(m, strain, n):
    st = Stage(n, title="PULL")
    for node, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
        vals = [0.0, 0.0, 0.0]
        if abs(z - H) < 1e-12:
            dofs.append(2)
            vals[2] = strain * H
        if dofs:
            st.restrain(node, dofs, vals)
    st.cards = [increment_card(n, 1.0 / n, itmax=50)]
    return st


def shear(m, g, n):
    st = Stage(n, title="SHEAR", continuation=1)
    for node, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [0]
        if abs(y) < 1e-12:
            dofs.append(1)
        if abs(z) < 1e-12 or abs(z - H) < 1e-12:
            dofs.append(2)
        st.restrain(node, dofs, [g * z, 0.0, 0.0])
    st.cards = [increment_card(n, 1.0 / n, itmax=50)]
    return st


def main():
    m, _, _ = hex_mesh(1, 1, 2, lambda i, j, k: (float(i), float(j), float(k)))
    for name, stages in (("tresca_pull", [pull(m, 0.004, 8)]),
                         ("tresca_tension_shear", [pull(m, 0.002, 4), shear(m, 0.004, 8)])):
        text = with_material(data_file(m, stages, E, NU, name.replace("_", " "), ninc_max=20), tresca())
        with open(name + ".dts", "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
