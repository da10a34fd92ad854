"""Writes the data files of the 3D nonlinear end-to-end tests. Run from this
folder: python3 make_data.py"""
from nonlinear3d import plastic_card, unit_cube_stage, with_material
from zelk3d import data_file, hex_mesh, increment_card

E, NU, S0 = 200000.0, 0.3, 200.0
# Load factors of a uniaxial cycle in units of the yield strain: loading past
# yield in uneven steps, unloading, reverse yield, reloading.
CYCLE = (0.5, 1.5, 2.2, 4.0, 1.0, 0.0, -1.5, -3.0, -5.0, -2.0, 1.0, 3.0, 6.0)


def uniaxial_cycle(law, h, hkin):
    m, ids, cells = hex_mesh(1, 1, 1, lambda i, j, k: (float(i), float(j), float(k)))
    stage = unit_cube_stage(m, S0 / E)
    prev = 0.0
    for f in CYCLE:
        stage.cards.append(increment_card(1, f - prev, tol=1e-10, itmax=30, noutp=(0, 3, 0, 0)))
        prev = f
    stage.nincs = len(CYCLE)
    text = data_file(m, [stage], E, NU, f"Uniaxial cycle, law {law}", ninc_max=len(CYCLE))
    return with_material(text, plastic_card(law, E, NU, S0, h, hkin))


if __name__ == "__main__":
    for law in (1, 8, 9, 10):
        for kind, h, hkin in (("iso", 20000.0, 0.0), ("kin", 0.0, 20000.0)):
            with open(f"cycle_law{law}_{kind}.dts", "w") as f:
                f.write(uniaxial_cycle(law, h, hkin))
