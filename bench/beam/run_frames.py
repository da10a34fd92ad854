#!/usr/bin/env python3
"""Runs the beam program on frames of growing size and prints, per frame,
elements, DOFs, wall time, time per increment and peak memory, from
/usr/bin/time -v. Not a test; run it on a quiet machine.

    run_frames.py --zelk build/zelk [--sizes 2x2x2 4x4x4 8x8x8] [--large] [--incs 5]
"""
import argparse
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--zelk", required=True)
    p.add_argument("--sizes", nargs="+", default=["2x2x2", "4x4x4", "8x8x8", "12x12x10"])
    p.add_argument("--large", action="store_true")
    p.add_argument("--incs", type=int, default=5)
    p.add_argument("--per", type=int, default=4)
    a = p.parse_args()
    zelk = os.path.abspath(a.zelk)
    print("%-10s %9s %9s %10s %12s %10s" % ("frame", "elements", "DOFs", "wall s", "s/increment", "peak MB"))
    for size in a.sizes:
        nx, ny, nz = (int(v) for v in size.split("x"))
        with tempfile.TemporaryDirectory(prefix="zelk-beam-bench-") as d:
            args = ["python3", os.path.join(HERE, "beam_frame.py"), str(nx), str(ny), str(nz), "--incs",
                    str(a.incs), "--per", str(a.per), "--out", os.path.join(d, "frame")]
            if a.large:
                args.append("--large")
            info = subprocess.run(args, capture_output=True, text=True, check=True).stdout
            elements = int(re.search(r"(\d+) elements", info).group(1))
            dofs = int(re.search(r"(\d+) DOFs", info).group(1))
            r = subprocess.run(["/usr/bin/time", "-v", zelk], cwd=d, env=dict(os.environ, FOR005="frame.dts"),
                               capture_output=True, text=True)
            wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", r.stderr)
            secs = (int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))) if wall else -1
            peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr).group(1)) / 1024
            status = "" if r.returncode == 0 else "  (exit %d)" % r.returncode
            print("%-10s %9d %9d %10.2f %12.3f %10.0f%s" % (size, elements, dofs, secs, secs / a.incs, peak, status))


if __name__ == "__main__":
    main()
