"""Writes the data files of the 3D restart tests. Run from this folder:
python3 make_restart_data.py

A unit cube of 2x2x2 hexahedra pulled on z = 1 in two stages of three
increments, one card per increment (load factor increments 0.2, 0.3, 0.5 in
each stage, so the load factor ends at 1 and 2). For each solver code:
  restart_<s>_full.dts          the uninterrupted run;
  restart_<s>_cut<k>.dts        the same file ending after the first card of
                                stage k, with stage k as the last stage: the
                                run stops after that increment;
  restart_<s>_resume.dts        the whole file with the restart option START2.
"""
from make_data import E, NU, symmetry, top_faces, unit
from zelk3d import Stage, data_file, hex_mesh, increment_card

FACTORS = (0.2, 0.3, 0.5)


def cube(solver, restart="START1", cut_stage=None):
    m, ids, cells = hex_mesh(2, 2, 2, unit(2))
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
                     solver=solver, restart=restart, last_stage=cut_stage)
    if cut_stage is None:
        return text
    # The same file up to the first card of the stage (same header, so the
    # restart file fits the whole file's model).
    lines = text.splitlines()
    first = increment_card(1, FACTORS[0])
    at = [i for i, l in enumerate(lines) if l == first][cut_stage - 1]
    return "\n".join(lines[:at + 1]) + "\n"


if __name__ == "__main__":
    for solver in (2, 6):
        files = {
            f"restart_{solver}_full.dts": cube(solver),
            f"restart_{solver}_cut1.dts": cube(solver, cut_stage=1),
            f"restart_{solver}_cut2.dts": cube(solver, cut_stage=2),
            f"restart_{solver}_resume.dts": cube(solver, restart="START2"),
        }
        for name, text in files.items():
            with open(name, "w") as f:
                f.write(text)
