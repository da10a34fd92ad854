#!/usr/bin/env python3
"""Runs zelk on variants of the 3D and plane examples and page examples.

    tests/data/mutate_solids.py build/zelk [--jobs 6] [--only NAME] [--all]
                                [--per-file N] [--seed S]

Each variant is the file with one line dropped or doubled, or one number
replaced by 0, -1, 1e300 or 1e-300; --per-file draws at most N of a file's
variants (seeded, so a campaign can be run again after a change). Verdicts
as in mutate_structures.py. Not part of the test suite: a tool for touring
the 3D and plane readers after a change.
"""
import argparse
import functools
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutate_structures as ms  # noqa: E402

PROGRAMS = ("DOD3A", "MEC2D", "ACOP2D", "VIGAS2D")
PAGES = ("docs/solids.md", "docs/plane.md")
VALUES = ["0", "-1", "1e300", "1e-300"]


def sources():
    """(label, file name, text, side files) of every whole 3D and plane data file."""
    ex = os.path.join(ms.ROOT, "examples")
    for n in sorted(os.listdir(ex)):
        if not n.endswith(".dts"):
            continue
        text = open(os.path.join(ex, n)).read()
        if not text.startswith(PROGRAMS) or len(text.split("\n")) < 10:
            continue
        side = {}
        mat = os.path.join(ex, n[:-4] + ".mat")
        if os.path.exists(mat):
            side[n[:-4] + ".mat"] = open(mat).read()
        yield "examples/" + n, n, text, side
    for page in PAGES:
        text = open(os.path.join(ms.ROOT, page)).read()
        for m in re.finditer(r"```dts (\S+)\n(.*?)```", text, re.S):
            if m.group(2).startswith(PROGRAMS):
                yield f"{page}:{m.group(1)}", m.group(1), m.group(2), {}


def variants(label, text):
    lines, _ = ms.body_lines(text)
    while lines and not lines[-1].strip():
        lines.pop()
    for i in ms.chosen(lines):
        yield f"{label}:{i + 1} dropped", "\n".join(lines[:i] + lines[i + 1:]) + "\n"
        yield f"{label}:{i + 1} doubled", "\n".join(lines[: i + 1] + lines[i:]) + "\n"
    for i in ms.chosen(lines):
        toks = lines[i].split()
        for k, t in enumerate(toks):
            if not ms.NUM.match(t):
                continue
            for r in VALUES:
                if r == t:
                    continue
                nt = list(toks)
                nt[k] = r
                yield (f"{label}:{i + 1} field {k + 1} {t}->{r}",
                       "\n".join(lines[:i] + [" ".join(nt)] + lines[i + 1:]) + "\n")


def run(exe, name, data, side, timeout):
    import shutil
    import tempfile
    d = tempfile.mkdtemp(prefix="zelk-tour-")
    try:
        for n, t in side.items():
            with open(os.path.join(d, n), "w") as f:
                f.write(t)
        return _run_in(exe, d, name, data, timeout)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def _run_in(exe, d, name, data, timeout):
    import resource
    import subprocess
    with open(os.path.join(d, name), "w") as f:
        f.write(data)
    env = dict(os.environ, FOR005=name, OMP_NUM_THREADS="1", ZELK_BLAS_THREADS="1", OPENBLAS_NUM_THREADS="1")
    try:
        p = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout,
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30)))
    except subprocess.TimeoutExpired:
        return "TIMEOUT", ""
    return p.returncode, p.stderr.decode(errors="replace").strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--only", default="")
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--per-file", type=int, default=0)
    ap.add_argument("--seed", type=int, default=76)
    ap.add_argument("--all", action="store_true")
    a = ap.parse_args()
    exe = os.path.abspath(a.exe)
    work = []
    for label, name, text, side in sources():
        if a.only and a.only not in label:
            continue
        rc, err = run(exe, name, text, side, a.timeout)
        if rc != 0:
            print(f"skipped\t{rc}\t{label}\t(the file itself does not run: {err[-120:]})", flush=True)
            continue
        vs = list(variants(label, text))
        if a.per_file and len(vs) > a.per_file:
            vs = random.Random(f"{a.seed}:{label}").sample(vs, a.per_file)
        work += [(v[0], name, v[1], side) for v in vs]
    ms.tour(a.jobs, [(w[0], False, functools.partial(run, exe, w[1], w[2], w[3], a.timeout)) for w in work],
            a.all)

if __name__ == "__main__":
    main()
