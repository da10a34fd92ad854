#!/usr/bin/env python3
"""Instructions of two zelk executables on the same cases, under callgrind on
one element and one BLAS thread, so that a change's cost can be read on a
busy machine:

    python3 bench/callgrind_compare.py OLD/zelk NEW/zelk [--cases a b ...] [-j 6] [--keep DIR]

The cases: every example of examples/ (the multiscale cube as "multiscale"),
the benchmark generators at small sizes (cube, plastic cubes of three
criteria, shell plate, plastic plate, corotational roof, plane strip, plane
plastic cantilever on two finite-strain paths, beam frame, swinging beam)
and a dynamic cube and plane strip. Each executable runs each case in a
fresh directory; the table gives both counts, new over old, and whether
the two runs wrote the same files (results that the change was not meant to
move must stay "same"). `--keep DIR` keeps the callgrind files
(DIR/<case>.old.cg, .new.cg) for callgrind_annotate.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")


def gen(script, *args):
    return " ".join([sys.executable, os.path.join(HERE, script), *map(str, args)])


def example_cases():
    cases = {}
    for name in sorted(os.listdir(EXAMPLES)):
        stem, ext = os.path.splitext(name)
        if ext == ".dts":
            companions = [f for f in os.listdir(EXAMPLES) if f.startswith(stem + ".") and f != name]
            cases[stem] = {"files": [name] + companions, "data": name}
    cases["multiscale"] = {"files": ["multiscale/cube_micro.dts", "multiscale/micro_01.dts"],
                           "data": "cube_micro.dts"}
    return cases


def flags(path, line):
    """Sets the flags line (the second) of a data file."""
    return "sed -i '2s/.*/%s/' %s" % (line, path)


# Generated cases: a shell command run in the case's directory, and the data file.
GENERATED = {
    "cube 12": (gen("cube/make_cube.py", 12, 6, "c.dts"), "c.dts"),
    "plastic cube 8": (gen("cube/make_plastic_cube.py", 8, 10, "p.dts"), "p.dts"),
    "Tresca cube 6": (gen("cube/make_plastic_cube.py", 6, 10, "p.dts", 1), "p.dts"),
    "Drucker-Prager cube 6": (gen("cube/make_plastic_cube.py", 6, 10, "p.dts", 4), "p.dts"),
    "dynamic cube 6": (gen("cube/make_dynamic_cube.py", 6, 20, 1, "d"), "d.dts"),
    "dynamic cube 6 lumped": (gen("cube/make_dynamic_cube.py", 6, 20, 2, "d"), "d.dts"),
    "shell plate 24": (gen("shell/shell_models.py", "plate", 24, "s.dts"), "s.dts"),
    "shell plastic plate 8": (gen("shell/shell_models.py", "plate-plastic", 8, "s.dts"), "s.dts"),
    "shell corotational roof 10": (gen("shell/shell_models.py", "roof-large", 10, "s.dts"), "s.dts"),
    "plane strip 32": (gen("plane2d/plane_mesh.py", "rect", 32, "--solver", 6, "--incs", 3) + " > r.dts", "r.dts"),
    "plane plastic cantilever 16, push-forward":
        (gen("plane2d/plane_mesh.py", "cantilever", 16, 4, 2, 2) + " > r.dts && " + flags("r.dts", "1 1 2 2 0"),
         "r.dts"),
    "plane plastic cantilever 16, total Lagrangian":
        (gen("plane2d/plane_mesh.py", "cantilever", 16, 4, 2, 2) + " > r.dts && " + flags("r.dts", "1 1 1 1 0"),
         "r.dts"),
    "dynamic plane strip 16": (gen("plane2d/plane_mesh.py", "rect-dynamic", 16, 20, "r"), "r.dts"),
    "beam frame 2x2x3": (gen("beam/beam_frame.py", 2, 2, 3, "--large", "--incs", 2, "--per", 4), "frame.dts"),
    "beam dynamic 300": (gen("beam/cantilever_dynamic.py", "--large", "--imass", 1), "cant.dts"),
}


def prepare(case, where):
    if case in GENERATED:
        command, data = GENERATED[case]
        subprocess.run(command, shell=True, cwd=where, check=True, stdout=subprocess.DEVNULL)
        return data
    entry = example_cases()[case]
    for f in entry["files"]:
        shutil.copy(os.path.join(EXAMPLES, f), where)
    return entry["data"]


def digest(where, skip):
    """Hash of every file the run wrote (the timing lines of the listing aside)."""
    h = hashlib.sha256()
    for name in sorted(os.listdir(where)):
        if name in skip:
            continue
        with open(os.path.join(where, name), "rb") as f:
            text = f.read()
        text = re.sub(rb"(TIEMPO|HORA|CPU)[^\n]*", b"", text)
        h.update(name.encode() + b"\0" + text)
    return h.hexdigest()[:12]


def run(zelk, case, keep, tag):
    where = tempfile.mkdtemp(prefix="cgcmp")
    try:
        data = prepare(case, where)
        before = set(os.listdir(where))
        env = dict(os.environ, FOR005=data, ZELK_ELEMENT_THREADS="1", ZELK_BLAS_THREADS="1")
        out = os.path.join(where, "cg.out")
        p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, zelk], cwd=where,
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        m = re.search(rb"Collected : (\d+)", p.stderr)
        count = int(m.group(1)) if m else 0
        status = p.returncode
        if keep:
            shutil.copy(out, os.path.join(keep, re.sub(r"\W+", "_", case) + "." + tag + ".cg"))
        return count, status, digest(where, before | {"cg.out"})
    finally:
        shutil.rmtree(where, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--cases", nargs="*", help="case names (default: all)")
    p.add_argument("-j", type=int, default=6, help="callgrind runs at once")
    p.add_argument("--keep", help="directory for the callgrind files")
    a = p.parse_args()
    every = list(example_cases()) + list(GENERATED)
    cases = a.cases or every
    for c in cases:
        if c not in every:
            sys.exit("unknown case %r; cases: %s" % (c, ", ".join(every)))
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    zelks = {"old": os.path.abspath(a.old), "new": os.path.abspath(a.new)}
    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        jobs = {(c, t): pool.submit(run, z, c, a.keep, t) for c in cases for t, z in zelks.items()}
        print("| case | old | new | new / old | status | files |")
        print("|---|---|---|---|---|---|")
        for c in cases:
            (o, so, ho), (n, sn, hn) = jobs[c, "old"].result(), jobs[c, "new"].result()
            ratio = "%+.2f %%" % (100.0 * (n / o - 1.0)) if o else "-"
            status = str(so) if so == sn else "%d -> %d" % (so, sn)
            print("| %s | %.4e | %.4e | %s | %s | %s |" % (c, o, n, ratio, status, "same" if ho == hn else "differ"),
                  flush=True)


if __name__ == "__main__":
    main()
