"""Writes the data files of the 3D nonlinear end-to-end tests. Run from this
folder: python3 make_data.py"""
from nonlinear3d import card, elastic_card, orthotropic_group, plastic_card, unit_cube_stage, with_composite, with_material
from zelk3d import Stage, data_file, hex_mesh, increment_card, quarter_tube

E, NU, S0 = 200000.0, 0.3, 200.0
# Load factors of a uniaxial cycle in units of the yield strain: loading past
# yield in uneven steps, unloading, reverse yield, reloading.
CYCLE = (0.5, 1.5, 2.2, 4.0, 1.0, 0.0, -1.5, -3.0, -5.0, -2.0, 1.0, 3.0, 6.0)


def unit_cube():
    m, ids, cells = hex_mesh(1, 1, 1, lambda i, j, k: (float(i), float(j), float(k)))
    return m


def uniaxial_cycle(law, h, hkin, restart="START1", cards=None):
    """The cycle; with cards, the file ends after that many increment cards
    (same header, so a restart file it leaves fits the whole file)."""
    m = unit_cube()
    stage = unit_cube_stage(m, S0 / E)
    prev = 0.0
    for f in CYCLE[:cards]:
        stage.cards.append(increment_card(1, f - prev, tol=1e-10, itmax=30, noutp=(0, 3, 0, 0)))
        prev = f
    stage.nincs = len(CYCLE)
    text = data_file(m, [stage], E, NU, f"Uniaxial cycle, law {law}", ninc_max=len(CYCLE), restart=restart)
    return with_material(text, plastic_card(law, E, NU, S0, h, hkin))


# Two elastic materials without lateral contraction; the layer mixes them
# 0.6 / 0.4.
E1, E2, K1, K2 = 100000.0, 300000.0, 0.6, 0.4


def composite(kind, axis, phi=0.0, length=1):
    """Unit cube (or a bar of `length` cubes along axis) of one composite layer ("P", or "SP" with xx the parallel
    direction), the layer turned by phi degrees about z, pulled by a strain
    of 1e-3 along axis (0 x, 2 z, 1 y) with the opposite faces held normal."""
    cells = [1, 1, 1]
    cells[axis] = length
    m, ids, _ = hex_mesh(*cells, lambda i, j, k: (float(i), float(j), float(k)))
    stage = Stage(1, title="PULL")
    for n, x in enumerate(m.coords, start=1):
        dofs = [d for d in range(3) if abs(x[d]) < 1e-12]
        vals = [0.0, 0.0, 0.0]
        if abs(x[axis] - length) < 1e-12:
            dofs.append(axis)
            vals[axis] = 1e-3 * length
        if dofs:
            stage.restrain(n, dofs, vals)
    stage.cards = [increment_card(1, 1.0, noutp=(0, 3, 0, 0))]
    text = data_file(m, [stage], E1, 0.0, f"{kind} composite pulled along axis {axis + 1}")
    text = with_material(text, elastic_card(E1, 0.0, "MATRIX", 1) + elastic_card(E2, 0.0, "FIBRE", 2))
    if kind == "P":
        layer = [f"P 1.0 {phi!r} 0.0 0.0", f"2 1 {K1} 2 {K2}"]
    else:
        layer = [f"SP 1.0 {phi!r} 0.0 0.0", f"1 {K1} 2 {K2} 1 0 0 0 0 0"]
    return with_composite(text, layer, 2)


def neo_hookean_stretch(formulation):
    """Unit cube of compressible neo-Hookean material (law 22, E = 1000,
    nu = 0.3) stretched to twice its height in ten increments, faces free to
    contract; formulation 1 total, 2 updated Lagrangian."""
    m = unit_cube()
    stage = unit_cube_stage(m, 0.1)
    stage.nincs = 10
    stage.cards = [increment_card(10, 1.0, tol=1e-8, itmax=20, noutp=(0, 3, 0, 0))]
    text = data_file(m, [stage], 1000.0, 0.3, f"Neo-Hookean stretch, formulation {formulation}")
    lines = text.splitlines()
    lines[1] = f"1 1 {formulation} {formulation} 0"
    text = "\n".join(lines) + "\n"
    return with_material(text, card("RUBBER", 1, [0, 0, 22, 1, 1, 2],
                                    {1: [1000.0, 0.3, 0, 0, 0, 0, 0.0], 9: orthotropic_group(1000.0, 0.3),
                                     12: [1, 1, 1, 1, 1, 1]}))


def damage_bar(n, curve=1):
    """Unit cube of law 4 (von Mises damage threshold 3, E = 30000, nu = 0,
    fracture energy 0.01, linear (1) or exponential (2) softening) pulled on
    z = 1 to a strain of 0.012 in n increments."""
    m = unit_cube()
    stage = unit_cube_stage(m, 1e-4)
    stage.nincs = n
    stage.cards = [increment_card(n, 120.0 / n, tol=1e-8, itmax=30, noutp=(0, 3, 0, 0))]
    text = data_file(m, [stage], 30000.0, 0.0, f"Damage softening, curve {curve}", ninc_max=n)
    return with_material(text, card("CONCRETE", 1, [2, 2, 4, 1, 1, 1],
                                    {1: [30000.0, 0.0, 0, 0, 0, 0, 3.0], 4: [1, 0, 0], 6: [1, 0, 0, 0],
                                     7: [3.0, 1.0, curve, 0, 0, 0.01] + [0] * 8,
                                     9: orthotropic_group(30000.0, 0.0), 12: [1, 1, 1, 1, 1, 1]}))


def damage_bar_arc(n=60, arctype=4):
    """The damage cube of damage_bar under a force of 1 on its top face (a
    quarter on each top node) whose factor the arc-length control sets,
    through the peak and down the softening branch to a strain of 0.012 in n
    increments: type 4, the z displacement of node 8 (0.012 / n per
    increment); type 3, the spherical path over all DOFs (the four top
    nodes: twice that); type 6, the spherical path over the relative z
    displacement of the pair 4-8 (the pair file holds two pairs per
    increment card, of which the first half counts)."""
    text = damage_bar(n)
    lines = text.splitlines()
    at = lines.index("PULL")
    stage = Stage(n, title="PULL")
    m = unit_cube()
    for k, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
        if dofs:
            stage.restrain(k, dofs)
        if abs(z - 1) < 1e-12:
            stage.load(k, (0.0, 0.0, 0.25))
    step = 0.012 / n
    length, node = {3: (2 * step, 8), 4: (step, 8), 6: (step, 2)}[arctype]
    card = (f"1 0.5 1.0 1e-08 30 0 3 0 0 2 {arctype} {length!r} {node} 3 0 1 1 1 0 " + " ".join(["0"] * 16))
    stage.cards = [card] * n
    return "\n".join(lines[:at] + stage.lines(m.npoin)) + "\n"


def unloaded_bar(control, factors=None):
    """A bar 1 x 1 x 4 of law 8 (E = 200000, nu = 0.3, yield stress 200,
    slope against total strain 25000 past yield) pulled on z = 4 to a stress
    of 250, unloaded elastically to 200 and then to exactly zero load: by a
    force of 200 per load factor on its top ("force", factors 1, 0.25,
    -0.25, -1) or by the top's displacement of 0.004 per factor ("disp",
    factors 1, 2, -0.5, -0.75); or through the factors given."""
    m, ids, cells = hex_mesh(1, 1, 4, lambda i, j, k: (float(i), float(j), float(k)))
    if factors is None:
        factors = (1.0, 0.25, -0.25, -1.0) if control == "force" else (1.0, 2.0, -0.5, -0.75)
    stage = Stage(len(factors), title="PULL AND RELEASE")
    for n, (x, y, z) in enumerate(m.coords, start=1):
        dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
        top = abs(z - 4) < 1e-12
        if top and control == "disp":
            dofs.append(2)
        if dofs:
            stage.restrain(n, dofs, (0.0, 0.0, 4 * S0 / E if top else 0.0))
        if top and control == "force":
            stage.load(n, (0.0, 0.0, S0 / 4))
    stage.cards = [increment_card(1, f, tol=1e-8, itmax=20, noutp=(0, 3, 0, 0)) for f in factors]
    text = data_file(m, [stage], E, NU, f"Bar unloaded to zero load under {control} control", ninc_max=4)
    h = 25000.0 * E / (E - 25000.0)
    return with_material(text, plastic_card(8, E, NU, S0, h, 0.0))


def staged_bar(law, stage2, continuation=0, factors=(-1.25,), support=0.0):
    """The bar of unloaded_bar (law 8, or law 0 elastic) pulled in a first
    stage to load factor 1.25 (stress 250), then given the factors listed in
    a second stage. stage2 "none": the second stage lists no loads, so the
    reference load stays the first stage's; "same": it lists the first
    stage's loads again, which add to the reference load (twice the first).
    continuation is the second stage's load-continuation switch; support, a
    second-stage load along z on node 1, which both stages hold in z."""
    m, ids, cells = hex_mesh(1, 1, 4, lambda i, j, k: (float(i), float(j), float(k)))
    stages = []
    for s, loaded, steps in ((1, True, (1.25,)), (2, stage2 == "same", factors)):
        stage = Stage(len(steps), title=f"STAGE {s}", continuation=continuation if s == 2 else 0)
        for n, (x, y, z) in enumerate(m.coords, start=1):
            dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
            if dofs:
                stage.restrain(n, dofs)
            if loaded and abs(z - 4) < 1e-12:
                stage.load(n, (0.0, 0.0, S0 / 4))
        if s == 2 and support:
            stage.load(1, (0.0, 0.0, support))
        stage.cards = [increment_card(1, f, tol=1e-8, itmax=20, noutp=(0, 3, 0, 0)) for f in steps]
        stages.append(stage)
    text = data_file(m, stages, E, NU, f"Bar pulled and released in two stages, law {law}", ninc_max=4)
    if law == 0:
        return with_material(text, elastic_card(E, NU, "STEEL", 1))
    h = 25000.0 * E / (E - 25000.0)
    return with_material(text, plastic_card(law, E, NU, S0, h, 0.0))


def released_bar(continuation):
    """The elastic bar of staged_bar stretched in a first stage by its top's
    displacement to stress 200, its top let go in a second stage without
    loads (factor 0), whose load-continuation switch is continuation."""
    m, ids, cells = hex_mesh(1, 1, 4, lambda i, j, k: (float(i), float(j), float(k)))
    stages = []
    for s in (1, 2):
        stage = Stage(1, title=f"STAGE {s}", continuation=continuation if s == 2 else 0)
        for n, (x, y, z) in enumerate(m.coords, start=1):
            dofs = [d for d, c in enumerate((x, y, z)) if abs(c) < 1e-12]
            top = s == 1 and abs(z - 4) < 1e-12
            if top:
                dofs.append(2)
            if dofs:
                stage.restrain(n, dofs, (0.0, 0.0, 4 * S0 / E if top else 0.0))
        stage.cards = [increment_card(1, 1.0 if s == 1 else 0.0, tol=1e-8, itmax=20, noutp=(0, 3, 0, 0))]
        stages.append(stage)
    text = data_file(m, stages, E, NU, f"Bar let go in a second stage, switch {continuation}", ninc_max=4)
    return with_material(text, elastic_card(E, NU, "STEEL", 1))


def plastic_cylinder(pressures, nr=10, nt=2):
    """Quarter of a plane-strain slice (thickness 0.1) of a cylinder a = 1,
    b = 2 of 20-node hexahedra, von Mises without hardening (law 8,
    E = 200000, nu = 0.3, yield stress 200), under the internal pressures
    given (one increment each)."""
    m, st = quarter_tube(1.0, 2.0, 0.1, nr, nt, 1.0, len(pressures))
    prev = 0.0
    for p in pressures:
        st.cards.append(increment_card(1, p - prev, tol=1e-8, itmax=30, noutp=(0, 3, 0, 0)))
        prev = p
    text = data_file(m, [st], E, NU, "Thick-walled cylinder past first yield", ninc_max=len(pressures))
    return with_material(text, plastic_card(8, E, NU, S0, 0.0, 0.0))


def bad_material(kind):
    """The first increment of the isotropic cycle of law 8 with one wrong
    value on its material card."""
    text = uniaxial_cycle(8, 20000.0, 0.0, cards=1)
    lines = text.splitlines()
    at = lines.index("STEEL")
    if kind == "negative_yield":
        lines[at + 3] = lines[at + 3].replace(" 200.0", " -200.0")
    elif kind == "poisson_half":
        lines[at + 3] = lines[at + 3].replace(" 0.3 ", " 0.5 ", 1)
    elif kind == "curve_one_point":
        # curve type 5 ("HARD. STEEL") with one stress-strain point
        lines[at + 4] = "5.0 1.0" + lines[at + 4][len("1.0 1.0"):]
        lines.insert(lines.index("END_MATERIALS"), "0.002 220.0")
    elif kind == "fracture_energy":
        # law 4 with a damage stress of 3 and a fracture energy of 1e-8:
        # softening needs elements shorter than 2 E Gf / 3^2 = 4.4e-4
        lines[at + 2] = "2 2 4 1 1 1"
        lines[at + 9] = "3.0 1.0 2.0 0.0 0.0 1e-08 0 0 0 0 0 0 0 0"
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    for law in (1, 8, 9, 10):
        for kind, h, hkin in (("iso", 20000.0, 0.0), ("kin", 0.0, 20000.0)):
            with open(f"cycle_law{law}_{kind}.dts", "w") as f:
                f.write(uniaxial_cycle(law, h, hkin))
    # Stopped after increment 5 (unloading from 4 to 1 yield strains) and
    # resumed from the restart file.
    with open("cycle_law8_kin_cut5.dts", "w") as f:
        f.write(uniaxial_cycle(8, 0.0, 20000.0, cards=5))
    with open("cycle_law8_kin_resume.dts", "w") as f:
        f.write(uniaxial_cycle(8, 0.0, 20000.0, restart="START2"))
    for name, kind, axis, phi in (("p_x", "P", 0, 0.0), ("p_z", "P", 2, 0.0), ("sp_x", "SP", 0, 0.0),
                                  ("sp_z", "SP", 2, 0.0), ("sp_turned_y", "SP", 1, 90.0),
                                  ("sp_turned_x", "SP", 0, 90.0)):
        with open(f"composite_{name}.dts", "w") as f:
            f.write(composite(kind, axis, phi))
    for kind in ("negative_yield", "poisson_half", "curve_one_point", "fracture_energy"):
        with open(f"bad_{kind}.dts", "w") as f:
            f.write(bad_material(kind))
    # 0.8 of the first yield pressure 86.46, then up to the pressure whose
    # plastic zone reaches r = 1.5 (144.16)
    with open("cylinder_plastic.dts", "w") as f:
        f.write(plastic_cylinder([69.17 + (144.16 - 69.17) * k / 8 for k in range(9)]))
    for control in ("force", "disp"):
        with open(f"unload_to_zero_{control}.dts", "w") as f:
            f.write(unloaded_bar(control))
    # Pulled to 250 in one increment, then released to zero load in the
    # next: a restart file of the first increment resumes right before the
    # unloading.
    with open("unload_to_zero_restart.dts", "w") as f:
        f.write(unloaded_bar("force", (1.25, -0.25, -1.0)))
    # Pulled in one stage, released in the next: without new loads (the
    # plastic bar through 200 first, as one full-Newton step from the
    # plastic tangent to zero load would overshoot into reverse yield), or
    # with the first stage's loads listed again.
    for name, args in (("law0_none", (0, "none")), ("law8_none", (8, "none", 0, (-0.25, -1.0))),
                       ("law0_same0", (0, "same", 0)), ("law0_same1", (0, "same", 1)),
                       ("law8_same0", (8, "same", 0)), ("law0_support", (0, "none", 0, (-1.25,), 10.0))):
        with open(f"stages_{name}.dts", "w") as f:
            f.write(staged_bar(*args))
    for continuation in (0, 1):
        with open(f"stages_released{continuation}.dts", "w") as f:
            f.write(released_bar(continuation))
    with open("damage_bar_arc.dts", "w") as f:
        f.write(damage_bar_arc())
    # (type 4, 60 increments) is damage_bar_arc.dts
    for arctype, n in ((3, 60), (3, 120), (4, 120), (6, 60), (6, 120)):
        with open(f"damage_bar_arc{arctype}_{n}.dts", "w") as f:
            f.write(damage_bar_arc(n, arctype))
    for n in (60, 120):
        with open(f"damage_bar_arc6_{n}.arc", "w") as f:
            f.write("4 8\n" * (2 * n))
    for n in (60, 120):
        with open(f"damage_bar_{n}.dts", "w") as f:
            f.write(damage_bar(n))
    for formulation in (1, 2):
        with open(f"neo_hookean_{formulation}.dts", "w") as f:
            f.write(neo_hookean_stretch(formulation))
