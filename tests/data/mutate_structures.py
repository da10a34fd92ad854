#!/usr/bin/env python3
"""Runs zelk on systematic variants of the shell and beam data files.

    tests/data/mutate_structures.py build/zelk [--jobs 6] [--only NAME] [--all]

Each variant (the file cut after a record or without it, a number replaced
by 0, -1, a huge value, 1e300, "abc", one past the last node or element, a
section file cut or with a degenerate patch) runs in a fresh temporary
directory with a timeout. A variant is reported when the run ends by a
signal, a floating-point trap, a timeout, a status other than 0, 1 or 2 (out
of memory, an internal error), a non-zero status without a standard-error
line that says why, or status 0 for a value no model may hold ("abc", a
count of -1, ...).
--all lists every run. Not part of the test suite: a tool for touring the
input readers after a change.
"""
import argparse
import concurrent.futures
import functools
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Whole data files only: tests/data/beam and tests/data/shell hold pieces of
# files that the unit tests read after their own header.
CASES = [  # data file, section file or None
    ("examples/beam_cantilever.dts", "examples/beam_cantilever.sec"),
    ("examples/beam_frame.dts", "examples/beam_frame.sec"),
    ("examples/shell_plate_pressure.dts", None),
    ("examples/shell_scordelis_lo.dts", None),
]

NUM = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?$")
# Values no valid model holds in any numeric field of these files.
ALWAYS_BAD = {"abc", "nan", "2147483648"}


def body_lines(text):
    """Lines up to the free notes after the last record."""
    lines = text.split("\n")
    for i, l in enumerate(lines):
        if l.strip() == "NOTES" or l.startswith("NOTES "):
            return lines[:i], lines[i:]
    return lines, []


def shape(line):
    return tuple("n" if NUM.match(t) else "w" for t in line.split())


def chosen(lines):
    """Indices worth mutating: every line except the inside of a run of
    lines of one shape (keep the first two and the last of each run)."""
    keep = []
    n = len(lines)
    for i in range(n):
        s = shape(lines[i])
        prev2 = i >= 2 and shape(lines[i - 1]) == s and shape(lines[i - 2]) == s
        nxt = i + 1 < n and shape(lines[i + 1]) == s
        if not (prev2 and nxt):
            keep.append(i)
    return keep


def replacements(tok, past):
    out = ["0", "-1", "999999999", "2147483648", "1e300", "-1e300", "abc", "nan"]
    if "." not in tok and "e" not in tok.lower():
        out += [str(p) for p in past]
    else:
        out += ["-5.0"]
    return [r for r in out if r != tok]


def variants(path, text, past):
    lines, notes = body_lines(text)
    while lines and not lines[-1].strip():
        lines.pop()
    for i in chosen(lines):
        yield f"{path}:{i + 1} cut", "\n".join(lines[: i + 1]) + "\n", False
        yield f"{path}:{i + 1} dropped", "\n".join(lines[:i] + lines[i + 1:]) + "\n", False
    for i in chosen(lines):
        toks = lines[i].split()
        for k, t in enumerate(toks):
            if not NUM.match(t):
                continue
            for r in replacements(t, past):
                nt = list(toks)
                nt[k] = r
                yield (f"{path}:{i + 1} field {k + 1} {t}->{r}",
                       "\n".join(lines[:i] + [" ".join(nt)] + lines[i + 1:]) + "\n",
                       r in ALWAYS_BAD)


def section_variants(path, text):
    lines = text.rstrip("\n").split("\n")
    for i in range(len(lines)):
        yield f"{path}:{i + 1} cut", "\n".join(lines[: i + 1]) + "\n", False
    for i in list(range(min(len(lines), 6))) + [len(lines) - 1]:
        toks = lines[i].split()
        for k, t in enumerate(toks):
            if not NUM.match(t):
                continue
            for r in ["0", "-1", "999999999", "1e300", "abc", "nan", "200"]:
                if r == t:
                    continue
                nt = list(toks)
                nt[k] = r
                yield (f"{path}:{i + 1} field {k + 1} {t}->{r}",
                       "\n".join(lines[:i] + [" ".join(nt)] + lines[i + 1:]) + "\n",
                       r in ALWAYS_BAD)
    # Degenerate patches: the first patch with a repeated vertex, then with
    # all its vertices on one point (zero area), and every patch flattened.
    coords = {}
    patch_rows = []
    for i, l in enumerate(lines[3:], start=3):
        t = l.split()
        if len(t) == 3:
            coords[t[0]] = i
        elif len(t) >= 5:
            patch_rows.append(i)
    if patch_rows:
        i = patch_rows[0]
        t = lines[i].split()
        rep = list(t)
        rep[3] = rep[2]
        yield f"{path}:{i + 1} repeated vertex", "\n".join(lines[:i] + [" ".join(rep)] + lines[i + 1:]) + "\n", False
        one = list(t)
        one[2] = one[3] = one[4] = one[1]
        yield f"{path}:{i + 1} zero area", "\n".join(lines[:i] + [" ".join(one)] + lines[i + 1:]) + "\n", False
        flat = list(lines)
        for j in coords.values():
            c = flat[j].split()
            flat[j] = f"{c[0]} {c[1]} 0.0"
        yield f"{path} all patches flat", "\n".join(flat) + "\n", True


def run_one(exe, name, data, sec_name, sec_text, timeout):
    d = tempfile.mkdtemp(prefix="zelk-tour-")
    try:
        with open(os.path.join(d, name), "w") as f:
            f.write(data)
        if sec_name:
            with open(os.path.join(d, sec_name), "w") as f:
                f.write(sec_text)
        env = dict(os.environ, FOR005=name, OMP_NUM_THREADS="1", ZELK_BLAS_THREADS="1",
                   OPENBLAS_NUM_THREADS="1")
        try:
            p = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=timeout,
                               preexec_fn=lambda: __import__("resource").setrlimit(
                                   __import__("resource").RLIMIT_AS, (4 << 30, 4 << 30)))
        except subprocess.TimeoutExpired:
            return "TIMEOUT", ""
        err = p.stderr.decode(errors="replace").strip()
        return p.returncode, err
    finally:
        shutil.rmtree(d, ignore_errors=True)


def verdict(rc, err, always_bad):
    if rc == "TIMEOUT":
        return "HANG"
    if rc < 0:
        return f"SIGNAL {-rc}"
    if rc == 3 or "trap" in err.lower() or "floating" in err.lower():
        return "TRAP"
    if rc != 0 and not err:
        return "SILENT-FAIL"
    if rc not in (0, 1, 2):  # 4: out of memory or an internal error
        return f"STATUS {rc}"
    if rc == 0 and always_bad:
        return "ACCEPTED"
    return None


def tour(jobs, work, show_all):
    """Runs each (label, always_bad, run) of `work`, run() giving (status,
    standard error); prints the verdicts and their counts."""
    counts = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
        futs = {ex.submit(w[2]): w for w in work}
        for f in concurrent.futures.as_completed(futs):
            label, bad, _ = futs[f]
            rc, err = f.result()
            v = verdict(rc, err, bad)
            counts[v] = counts.get(v, 0) + 1
            last = err.splitlines()[-1] if err else ""
            if v or show_all:
                print(f"{v or 'ok'}\t{rc}\t{label}\t{last[:160]}", flush=True)
    print("summary:", {str(k): n for k, n in counts.items()}, f"of {len(work)}", file=sys.stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--only", default="")
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--all", action="store_true")
    # "abc" in a title or a large real in a real field is accepted rightly:
    # ACCEPTED lines are for a look, not faults by themselves.
    a = ap.parse_args()
    exe = os.path.abspath(a.exe)
    work = []
    for dts, sec in CASES:
        if a.only and a.only not in dts:
            continue
        text = open(os.path.join(ROOT, dts)).read()
        sec_text = open(os.path.join(ROOT, sec)).read() if sec else ""
        size = body_lines(text)[0]
        sizes = [l for l in size[:6] if len(l.split()) >= 5 and all(NUM.match(t) for t in l.split())]
        past = []
        if sizes:
            t = sizes[0].split()
            past = sorted({int(t[0]) + 1, int(t[1]) + 1})
        name = os.path.basename(dts)
        sec_name = os.path.splitext(name)[0] + ".sec" if sec else None
        for label, data, bad in variants(dts, text, past):
            work.append((label, name, data, sec_name, sec_text, bad))
        if sec:
            for label, stext, bad in section_variants(sec, sec_text):
                work.append((label, name, text, sec_name, stext, bad))
    tour(a.jobs, [(w[0], w[5], functools.partial(run_one, exe, w[1], w[2], w[3], w[4], a.timeout))
                  for w in work], a.all)

if __name__ == "__main__":
    main()
