#!/usr/bin/env python3
"""Runs zelk on cubes of eight-node hexahedra and prints, per size and solver
code: DOFs, wall time, peak memory and the time split (input, numbering,
assembly, factorisation, residual, output).

  bench/cube/run_cubes.py [--zelk build/zelk] [--sizes 10 20 40 60]
                          [--solvers 2 6] [--split] [--keep DIR]

Wall time and peak memory come from /usr/bin/time. With --split a second run
is sampled by perf (call graphs from DWARF, 49 samples per second); the
program's own code runs on its main thread, so the main thread's samples under
each routine give that phase's time, and the factorisation is the wall time
left over (its threads wait or work inside the solver call). The banded
solver (code 2) is run only up to 20^3: its matrix grows as n^5 in memory."""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_cube import cube  # noqa: E402

# Routine -> phase; the innermost routine of a sample that is listed decides.
PHASES = [
    ("input", ["INPUV3D(", "LOADPS3D(", "INPU3_V3D(", "INCREMV3D(", "INPU1("]),
    ("numbering", ["RENUMN_V3D(", "PERMUTV3D(", "STARTENDPARDISO_V3D(", "CALC_NBAV3D("]),
    ("assembly", ["assembleElement(", "assembleGlobal(", "KGLOB_V3D("]),
    ("factorisation", ["SOLVER_PARDISO_NON_SYM(", "factorise(", "lower(", "upper("]),
    ("residual", ["RESIDU_V3D(", "ELASTICINICIO(", "CONVER_V3D(", "UPDAT_V3D("]),
    ("output", ["OUTPUT_V3D(", "POSPRO_V3D(", "GEOPOST_V3D(", "OUTCU_V3D(", "SAVE_START_V3D(",
                "DAMAGE_V3D("]),
]
FREQ = 49


def keys(phases):
    return {k: re.compile(r"(^|::)" + re.escape(k.rstrip("(")) + r"(\W|$)") for _, ks in phases for k in ks}


def timed(cmd, cwd, env):
    """Runs cmd under /usr/bin/time -v: (exit 0, wall seconds, peak GiB, stdout, stderr)."""
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True, errors="replace")
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", p.stderr)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr)
    exit_ok = re.search(r"Exit status: 0", p.stderr) is not None
    h, m, s = wall.groups()
    return exit_ok, int(h or 0) * 3600 + int(m) * 60 + float(s), int(rss.group(1)) / 1024 ** 2, p.stdout, p.stderr


def timed_run(zelk, data, cwd):
    ok, wall, peak, _, err = timed([zelk], cwd, dict(os.environ, FOR005=data))
    return ok, wall, peak, err


def split_run(zelk, data, cwd, phases=PHASES, stack=16384):
    key = keys(phases)
    env = dict(os.environ, FOR005=data)
    subprocess.run(["perf", "record", "-q", "-F", str(FREQ), "--call-graph", f"dwarf,{stack}", "-o", "perf.data",
                    zelk], cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    script = subprocess.run(["perf", "script", "-i", "perf.data", "-F", "pid,tid,ip,sym"], cwd=cwd,
                            capture_output=True, text=True, errors="replace").stdout
    samples = collections.Counter()
    for block in script.split("\n\n"):
        lines = [l.strip() for l in block.strip().split("\n") if l.strip()]
        if not lines:
            continue
        ids = re.match(r"(\d+)/(\d+)", lines[0]) or re.match(r"(\d+)\s+(\d+)", lines[0])
        if not ids or ids.group(1) != ids.group(2):
            continue  # not the main thread
        phase = "other"
        for frame in lines[1:]:
            sym = frame.split(None, 1)[-1]
            hit = next((name for name, ks in phases if any(key[k].search(sym) for k in ks)), None)
            if hit:
                phase = hit
                break
        samples[phase] += 1
    os.remove(os.path.join(cwd, "perf.data"))
    return {k: v / FREQ for k, v in samples.items()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zelk", default=os.path.join(HERE, "..", "..", "build", "zelk"))
    ap.add_argument("--sizes", type=int, nargs="+", default=[10, 20, 40, 60])
    ap.add_argument("--solvers", type=int, nargs="+", default=[2, 6])
    ap.add_argument("--split", action="store_true")
    ap.add_argument("--keep")
    a = ap.parse_args()
    zelk = os.path.abspath(a.zelk)
    print(f"cores: {os.cpu_count()}")
    cols = "n solver DOFs wall[s] peak[GiB] input numbering assembly factorisation residual output"
    print(cols)
    for n in a.sizes:
        for solver in a.solvers:
            if solver == 2 and n > 20:
                continue
            with tempfile.TemporaryDirectory(dir=a.keep) as d:
                data = f"cube{n}.dts"
                with open(os.path.join(d, data), "w") as f:
                    f.write(cube(n, solver))
                ok, wall, peak, err = timed_run(zelk, data, d)
                dofs = 3 * (n + 1) ** 3
                row = f"{n} {solver} {dofs} {wall:.2f} {peak:.2f}"
                if not ok:
                    print(row + " FAILED: " + err.strip().split("\n")[0][:120])
                    continue
                if a.split:
                    for f in os.listdir(d):
                        if f != data:
                            os.remove(os.path.join(d, f))
                    t = split_run(zelk, data, d)
                    known = sum(t.get(p, 0.0) for p, _ in PHASES if p != "factorisation")
                    fact = t.get("factorisation", 0.0) if solver == 2 else max(wall - known, 0.0)
                    parts = [t.get(p, 0.0) if p != "factorisation" else fact for p, _ in PHASES]
                    row += " " + " ".join(f"{v:.2f}" for v in parts)
                print(row, flush=True)


if __name__ == "__main__":
    main()
