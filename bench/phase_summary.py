#!/usr/bin/env python3
"""One line per increment of a phase-times file (ZELK_PHASE_TIMES): the
iterations, the elapsed seconds of assembly (element matrices, material
updates, adding into the system), internal forces and solver (analysis,
factorisation, solution), and the element loops given up to one thread
(anything but 0 means the threads did not work).

    phase_summary.py phases.txt
"""
import sys

ASSEMBLY = ["constitutive", "element", "assembly"]
SOLVER = ["analysis", "factorisation", "solution"]


def rows(path):
    with open(path) as f:
        lines = [l.split() for l in f if l.strip()]
    return [dict(zip(lines[0], map(float, r))) for r in lines[1:]]


def main(path):
    for r in rows(path):
        wall = lambda names: sum(r[n + "_wall"] for n in names)
        print(f" INCREMENT {int(r['increment'])} ITERATIONS {int(r['iterations'])} "
              f"ASSEMBLY {wall(ASSEMBLY):.3f} S FORCES {r['forces_wall']:.3f} S "
              f"SOLVER {wall(SOLVER):.3f} S GIVEN UP {int(r['given_up'])}")


if __name__ == "__main__":
    main(sys.argv[1])
