#!/usr/bin/env python3
"""One benchmark model of each program, each run in a fresh process, on a
quiet machine and beside a busy load, on one element thread and on the
threads the program chooses: the check that threads never make a run
slower and that the kernel's share stays small.

  bench/fresh_runs.py [--build build] [--programs shell beam solid plane]
                      [--cases quiet busy] [--busy 12] [--busy-limit 900]
                      [--cube 40] [--roof 91] [--strip 128] [--runs 1]
                      [--calculix]

Models: the whole Scordelis-Lo roof (shell_models.py roof-full 91), the
11-storey frame of 19,888 beams under large rotations (beam_frame.py 6 5 11
--large --incs 5 --per 16 --fx 1e7 --solver 6), the elastic n^3 cube
(make_cube.py, solver code 6), the plane strip of n x n/2 quadrilaterals
(plane_mesh.py, solver code 6).

Busy: --busy CPU-bound processes started beside the runs by this script,
each ending by itself after --busy-limit seconds at the latest and stopped
when the busy runs are done.

For every run: wall, user and system seconds and minor page faults
(/usr/bin/time -v), system time as a share of user time, the most threads
the process had at once (sampled from /proc), and the peak memory. Then,
per program and case, the threaded run's wall time over the one-thread run's
(above 1: the threads made it slower) and, per program, busy over quiet.
Runs of one program take turns (one thread, threads, one thread, ...) so
that a drift of the host weighs on both. With --calculix, CalculiX (ccx,
Debian calculix-ccx, 16 threads, SPOOLES) runs the same roof (S4 deck of
shell_models.py roof-ccx) and frame (B31, NLGEOM) after zelk in each case,
and zelk's wall time (its own threads) over CalculiX's is printed."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
for sub in ("cube", "beam", "shell", "plane2d"):
    sys.path.insert(0, os.path.join(HERE, sub))


def model_files(program, a, work):
    """Writes the data file(s) of one program's model into work; the data file's name."""
    if program == "shell":
        import shell_models
        name = os.path.join(work, "roof.dts")
        shell_models.main(["shell_models.py", "roof-full", str(a.roof), name])
        with open(os.path.join(work, "roof.inp"), "w") as f:
            f.write(shell_models.roof_ccx(a.roof))
        return name, f"Scordelis-Lo roof, roof-full {a.roof}"
    if program == "beam":
        import beam_frame
        nodes, elements, feet, top = beam_frame.build(6, 5, 11, 16)
        with open(os.path.join(work, "frame.dts"), "w") as f:
            f.write(beam_frame.zelk_file(nodes, elements, feet, top, True, 5, 1e7, -5.0e4, 6))
        with open(os.path.join(work, "frame.sec"), "w") as f:
            f.write(beam_frame.section_file(2, 2))
        with open(os.path.join(work, "frame.inp"), "w") as f:
            f.write(beam_frame.calculix_file(nodes, elements, feet, top, True, 5, 1e7, -5.0e4))
        return os.path.join(work, "frame.dts"), f"frame 6x5x11, {len(elements)} beams, large rotations"
    if program == "solid":
        from make_cube import cube
        with open(os.path.join(work, "cube.dts"), "w") as f:
            f.write(cube(a.cube, 6))
        return os.path.join(work, "cube.dts"), f"elastic {a.cube}^3 cube"
    if program == "plane":
        from plane_mesh import rect_model
        with open(os.path.join(work, "strip.dts"), "w") as f:
            f.write(rect_model(a.strip, 6, 3))
        return os.path.join(work, "strip.dts"), f"strip {a.strip} x {a.strip // 2}, 3 increments"
    raise ValueError(program)


def run(zelk, data, threads, ccx=None):
    """One run in a fresh process (zelk, or with ccx CalculiX on the deck
    beside the data file): a dict of its figures, or None when it failed."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZELK_")}
    env["FOR005"] = os.path.basename(data)
    if threads:
        env["ZELK_ELEMENT_THREADS"] = str(threads)
    cmd = [zelk]
    if ccx:
        env.update(OMP_NUM_THREADS="16", CCX_NPROC_EQUATION_SOLVER="16", CCX_NPROC_RESULTS="16",
                   CCX_NPROC_STIFFNESS="16")
        cmd = [ccx, "-i", os.path.splitext(os.path.basename(data))[0]]
    cwd = os.path.dirname(data)
    p = subprocess.Popen(["/usr/bin/time", "-v"] + cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    most = 0
    child = None
    while p.poll() is None:
        if child is None:
            try:
                with open(f"/proc/{p.pid}/task/{p.pid}/children") as f:
                    kids = f.read().split()
                child = int(kids[0]) if kids else None
            except OSError:
                pass
        if child is not None:
            try:
                with open(f"/proc/{child}/status") as f:
                    m = re.search(r"^Threads:\s+(\d+)", f.read(), re.M)
                    most = max(most, int(m.group(1)) if m else 0)
            except OSError:
                pass
        time.sleep(0.05)
    err = p.stderr.read()
    if p.returncode != 0:
        print(f"run failed ({p.returncode}):\n{err[-2000:]}", file=sys.stderr)
        return None

    def field(label, cast=float):
        m = re.search(re.escape(label) + r":\s+(\S+)", err)
        return cast(m.group(1)) if m else None

    h, mnt, s = ([0, 0] + field("Elapsed (wall clock) time (h:mm:ss or m:ss)", str).split(":"))[-3:]
    return {"wall": int(h) * 3600 + int(mnt) * 60 + float(s), "user": field("User time (seconds)"),
            "sys": field("System time (seconds)"), "faults": field("Minor (reclaiming a frame) page faults", int),
            "peak": field("Maximum resident set size (kbytes)", int) / 1048576.0, "threads": most}


BURNER = "import time\nt = time.time() + {limit}\nwhile time.time() < t:\n    pass\n"


def start_burners(count, limit):
    procs = [subprocess.Popen([sys.executable, "-c", BURNER.format(limit=limit)]) for _ in range(count)]
    time.sleep(2)
    return procs


def stop_burners(procs):
    for p in procs:
        p.terminate()
    for p in procs:
        p.wait()


def load1():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--programs", nargs="+", default=["shell", "beam", "solid", "plane"],
                    choices=["shell", "beam", "solid", "plane"])
    ap.add_argument("--cases", nargs="+", default=["quiet", "busy"], choices=["quiet", "busy"])
    ap.add_argument("--busy", type=int, default=12, help="CPU-bound processes of the busy case")
    ap.add_argument("--busy-limit", type=float, default=900, help="seconds a busy process lives at most")
    ap.add_argument("--cube", type=int, default=40)
    ap.add_argument("--roof", type=int, default=91)
    ap.add_argument("--strip", type=int, default=128)
    ap.add_argument("--runs", type=int, default=1, help="runs of each kind (medians are printed)")
    ap.add_argument("--calculix", action="store_true", help="CalculiX on the roof and the frame too")
    ap.add_argument("--ccx", default="ccx")
    a = ap.parse_args()
    zelk = os.path.abspath(os.path.join(a.build, "zelk"))
    work = tempfile.mkdtemp(prefix="zelk-fresh-runs-")
    models = {}
    for prog in a.programs:
        d = os.path.join(work, prog)
        os.makedirs(d)
        models[prog] = model_files(prog, a, d)

    kinds = [("1 thread", 1, None), ("threads", None, None)]
    peer = lambda prog: [("CalculiX", None, a.ccx)] if a.calculix and prog in ("shell", "beam") else []
    res = {}
    for case in a.cases:
        burners = start_burners(a.busy, a.busy_limit) if case == "busy" else []
        try:
            for prog in a.programs:
                for _ in range(a.runs):
                    for label, threads, ccx in kinds + peer(prog):
                        l = load1()
                        r = run(zelk, models[prog][0], threads, ccx)
                        if r is None:
                            continue
                        r["load"] = l
                        res.setdefault((case, prog, label), []).append(r)
                        print(f"{case} {prog} {label}: wall {r['wall']:.2f} s, user {r['user']:.2f}, "
                              f"sys {r['sys']:.2f}, faults {r['faults']}, threads {r['threads']}, "
                              f"load {l:.1f}", file=sys.stderr, flush=True)
        finally:
            stop_burners(burners)

    med = lambda rs, k: statistics.median(r[k] for r in rs)
    print("\n| case | program | model | element threads | wall s | user s | system s | system / user "
          "| minor faults | most threads | peak GiB | load |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for (case, prog, label), rs in res.items():
        print(f"| {case} | {prog} | {models[prog][1]} | {label} | {med(rs, 'wall'):.2f} | {med(rs, 'user'):.2f} "
              f"| {med(rs, 'sys'):.2f} | {med(rs, 'sys') / max(med(rs, 'user'), 1e-9):.2f} "
              f"| {int(med(rs, 'faults'))} | {int(med(rs, 'threads'))} | {med(rs, 'peak'):.2f} "
              f"| {med(rs, 'load'):.1f} |")
    print()
    for case in a.cases:
        for prog in a.programs:
            one, many = res.get((case, prog, "1 thread")), res.get((case, prog, "threads"))
            if one and many:
                ratio = med(many, "wall") / med(one, "wall")
                print(f"{case} {prog}: threads / one thread = {ratio:.2f}" + ("  SLOWER" if ratio > 1.0 else ""))
    for prog in a.programs:
        q, b = res.get(("quiet", prog, "threads")), res.get(("busy", prog, "threads"))
        if q and b:
            print(f"{prog}: busy / quiet (threads) = {med(b, 'wall') / med(q, 'wall'):.2f}")
    for case in a.cases:
        for prog in a.programs:
            z, c = res.get((case, prog, "threads")), res.get((case, prog, "CalculiX"))
            if z and c:
                print(f"{case} {prog}: zelk / CalculiX = {med(z, 'wall') / med(c, 'wall'):.2f}")
    worst = [(k, med(rs, "sys") / max(med(rs, "user"), 1e-9)) for k, rs in res.items() if k[2] != "CalculiX"]
    over = [f"{c} {p} {l}" for (c, p, l), v in worst if v >= 0.10]
    print("system time under 10 % of user time in every run" if not over else
          "system time at 10 % of user time or more: " + ", ".join(over))
    print(f"\n(work files in {work})")


if __name__ == "__main__":
    main()
