"""Writes the data files of the 3D restart tests. Run from this folder:
python3 make_restart_data.py

A unit cube of 2x2x2 hexahedra pulled on z = 1 in two stages of three
increments, one card per increment (load factor increments 0.2, 0.3, 0.5 in
each stage, so the load factor ends at 1 and 2). For each family (solver
code 2, 6, and the variants at the end):
  restart_<f>_full.dts          the uninterrupted run;
  restart_<f>_cut<k>.dts        the same file ending after the first card of
                                stage k, with stage k as the last stage: the
                                run stops after that increment;
  restart_<f>_mid1.dts          ending after the second card of stage 1: the
                                run stops after increment 2, whose results
                                follow the save of increment 1;
  restart_<f>_end1.dts          ending after stage 1 (its last increment is
                                saved);
  restart_<f>_resume.dts        the whole file with the restart option START2;
  restart_coupled_fail.dts      the whole file with a card that stops the run
                                in increment 2 of stage 1.
"""
from make_data import E, NU, symmetry, top_faces, unit
from zelk3d import Stage, data_file, displ_curve, hex_mesh, increment_card

FACTORS = (0.2, 0.3, 0.5)


def cube(solver, restart="START1", cut_stage=None, cut_cards=1, large=0, icoup=1, curves=(), iecho=2,
         shuffled=False, irenu=0):
    m, ids, cells = hex_mesh(2, 2, 2, unit(2))
    if shuffled:
        m = m.shuffled()
    stages = []
    for s in range(2):
        stage = Stage(len(FACTORS), title=f"STAGE {s + 1}")
        if s == 0:
            for e, nodes in top_faces(m, cells, 2):
                stage.faces.append((e, nodes, -100.0))
        symmetry(stage, m)
        stage.cards = [increment_card(1, f) for f in FACTORS]
        stages.append(stage)
    text = data_file(m, stages, E, NU, "Unit cube in tension, three increments per stage",
                     solver=solver, restart=restart, last_stage=cut_stage, curves=curves,
                     iecho=iecho, irenu=irenu)
    lines = text.splitlines()
    lines[1] = f"1 {large} 0 0 0"
    size = lines[4].split()
    size[11] = str(icoup)
    lines[4] = " ".join(size)
    if cut_stage is not None:
        # The same file up to a card of the stage (same header, so the
        # restart file fits the whole file's model).
        card = increment_card(1, FACTORS[cut_cards - 1])
        at = [i for i, l in enumerate(lines) if l == card][cut_stage - 1]
        lines = lines[:at + 1]
    return "\n".join(lines) + "\n"


def family(name, stops=("cut1", "cut2"), **kw):
    cuts = {"cut1": dict(cut_stage=1), "cut2": dict(cut_stage=2),
            "mid1": dict(cut_stage=1, cut_cards=2), "end1": dict(cut_stage=1, cut_cards=3)}
    files = {f"restart_{name}_full.dts": cube(**kw),
             f"restart_{name}_resume.dts": cube(restart="START2", **kw)}
    for stop in stops:
        files[f"restart_{name}_{stop}.dts"] = cube(**cuts[stop], **kw)
    return files


if __name__ == "__main__":
    files = {}
    files.update(family("2", stops=("cut1", "cut2", "mid1", "end1"), solver=2))
    files.update(family("6", solver=6))
    # Large displacements: the first stiffness after the restart reads the
    # Gauss points' iteration records.
    files.update(family("large", solver=6, large=1))
    # A header coupling code of 2, which the stage reader replaces by 1, and
    # a history curve of the top corner's z displacement.
    coupled = dict(solver=2, icoup=2, curves=[displ_curve("TOP CORNER UZ", 27, 3)])
    files.update(family("coupled", **coupled))
    # GiD results in one binary file (echo code 1) in place of the text pair.
    files.update(family("binary", stops=("cut1", "mid1", "end1"), solver=2, iecho=1))
    # Nodes numbered in a scattered order and renumbered: the GiD mesh a
    # restart writes anew must hold input numbers.
    files.update(family("shuffled", stops=("cut1",), solver=2, shuffled=True, irenu=1))
    # The whole file, but increment 2 of stage 1 asks for a tolerance it
    # cannot reach in one iteration: the run ends there with an error, after
    # the save of increment 1, and the restart goes on from that save.
    lines = cube(**coupled).splitlines()
    lines[lines.index(increment_card(1, FACTORS[1]))] = increment_card(1, FACTORS[1], tol=1e-30, itmax=1)
    files["restart_coupled_fail.dts"] = "\n".join(lines) + "\n"
    for name, text in files.items():
        with open(name, "w") as f:
            f.write(text)
