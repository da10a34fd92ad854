#!/usr/bin/env python3
"""Checks that the inexact Newton iteration (each solution's conjugate
gradients stopped at a forcing tolerance tied to the Newton residual) gives
the results of the solutions to 1e-10: the plastic cube of
make_plastic_cube.py run twice, with ZELK_NEWTON_FORCING=0 and without,
every increment's displacements, reactions and Gauss-point stresses printed
(final-output code 3). Prints per size the Newton iterations of every
increment, the runs' factorisations and conjugate-gradient iterations, and
per increment the largest relative difference ||a - b|| / ||a|| (2-norms)
of each field; exits 1 when one passes --tolerance (1e-6).

  bench/cube/check_inexact.py [--zelk build/zelk] [--sizes 12 20] [--past 10]
                              [--threads 4] [--tolerance 1e-6]

The listing prints 6 digits: a value rounded differently in the two runs
moves its field's 2-norm by a few 1e-7 where few values differ, but the
reactions are printed with 5 decimals (7e-6 of the largest): the figures in
brackets are the differences beyond the units of the last digit printed,
which the check reads for the reactions (the others by the plain figures)."""
import argparse
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_plastic_cube import plastic_cube  # noqa: E402

FIELDS = ["displacements", "reactions", "stresses"]


def unit(word):
    """The last printed digit's value of a number as the listing writes it."""
    mantissa, _, exponent = word.upper().partition("E")
    decimals = len(mantissa.partition(".")[2])
    return 10.0 ** ((int(exponent) if exponent else 0) - decimals)


def numbers(line):
    out = []
    for w in line.split():
        try:
            out.append((float(w), unit(w)))
        except ValueError:
            return None
    return out


def increments(listing):
    """Per increment, the values of each field in the order printed."""
    incs, cur, field = [], None, None
    with open(listing, encoding="latin-1") as f:
        for line in f:
            if "NUMERO DE INCREMENTO" in line:
                cur = {k: [] for k in FIELDS}
                incs.append(cur)
                field = None
            elif cur is None:
                continue
            elif line.startswith("  DISPLACEMENTS"):
                field = "displacements"
            elif line.startswith("  REACTIONS"):
                field = "reactions"
            elif "XX-STRESS" in line:
                field = "stresses"
            elif field:
                v = numbers(line)
                if v is None or not v:
                    if "ELEMENT NO." not in line and "NODO" not in line:
                        field = None
                    continue
                cur[field].extend(v[1:])  # the node or point number first
    return incs


def counts(phases):
    with open(phases) as f:
        rows = [l.split() for l in f]
    head = rows[0]
    col = {k: head.index(k) for k in ("iterations", "factorisations", "krylov", "krylov_abandoned")}
    data = rows[1:]
    return ([int(r[col["iterations"]]) for r in data],
            sum(int(r[col["factorisations"]]) for r in data),
            sum(int(r[col["krylov"]]) for r in data),
            sum(int(r[col["krylov_abandoned"]]) for r in data))


def run(zelk, data, env, where):
    os.makedirs(where)
    path = os.path.join(where, "cube.dts")
    with open(path, "w") as f:
        f.write(data)
    e = dict(os.environ, FOR005="cube.dts", ZELK_PHASE_TIMES="phases.txt", **env)
    subprocess.run([zelk], cwd=where, env=e, check=True, stdout=subprocess.DEVNULL)
    return increments(os.path.join(where, "cube.mec.sal")), counts(os.path.join(where, "phases.txt"))


def relative(a, b, beyond_print):
    """||a - b|| / ||a||; with beyond_print, each difference less the units
    of the last printed digit (what the two roundings may hide)."""
    if len(a) != len(b):
        return math.inf
    na = math.sqrt(sum(x * x for x, _ in a))
    d = math.sqrt(sum(max(0.0, abs(x - y) - (ux if beyond_print else 0.0)) ** 2
                      for (x, ux), (y, _) in zip(a, b)))
    return d / na if na > 0 else d


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--zelk", default="build/zelk")
    p.add_argument("--sizes", type=int, nargs="+", default=[12, 20])
    p.add_argument("--past", type=int, default=10)
    p.add_argument("--threads", type=int, default=4)
    p.add_argument("--tolerance", type=float, default=1e-6)
    a = p.parse_args()
    zelk = os.path.abspath(a.zelk)
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for n in a.sizes:
            data = plastic_cube(n, a.past).replace(" 1.0E-6 20 0 0 0 0 2 ", " 1.0E-6 20 0 3 0 0 2 ")
            threads = {"ZELK_BLAS_THREADS": str(a.threads)}
            exact, ce = run(zelk, data, dict(threads, ZELK_NEWTON_FORCING="0"), os.path.join(tmp, f"{n}a"))
            inexact, ci = run(zelk, data, threads, os.path.join(tmp, f"{n}b"))
            print(f"{n}^3 cube, {a.past + 1} increments")
            for name, c in (("solutions to 1e-10", ce), ("inexact Newton", ci)):
                print(f"  {name:18}: Newton iterations {' '.join(map(str, c[0]))} ({sum(c[0])}), "
                      f"factorisations {c[1]}, CG iterations {c[2]} (given up {c[3]})")
            if len(exact) != len(inexact) or not exact:
                print("  the runs printed different increments")
                ok = False
                continue
            worst = {k: 0.0 for k in FIELDS}
            worstBeyond = dict(worst)
            for i, (x, y) in enumerate(zip(exact, inexact), 1):
                d = {k: relative(x[k], y[k], False) for k in FIELDS}
                e = {k: relative(x[k], y[k], True) for k in FIELDS}
                print(f"  increment {i:2}: " + ", ".join(f"{k} {d[k]:.1e} ({e[k]:.1e})" for k in FIELDS))
                for k in FIELDS:
                    worst[k] = max(worst[k], d[k])
                    worstBeyond[k] = max(worstBeyond[k], e[k])
            # The reactions' 5 decimals hide more than the tolerance: there the differences beyond them.
            good = all((worstBeyond if k == "reactions" else worst)[k] <= a.tolerance for k in FIELDS)
            ok = ok and good
            print(f"  largest: " + ", ".join(f"{k} {worst[k]:.1e} ({worstBeyond[k]:.1e})" for k in FIELDS) +
                  (" (within " if good else " (PAST ") + f"{a.tolerance:g})")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
