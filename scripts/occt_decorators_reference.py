#!/usr/bin/env python3
"""Writes brevane/modeling/tests/data/occt_decorators.txt: surface-surface
intersection samples and nearest-point feet computed by OpenCASCADE's DRAW
(`occt-draw -b`), used as an independent black box for the kernel's
intersection curves and surface searches. Needs occt-draw and
libocct-draw-dev (see scripts/occt_reference.py); the table is checked in,
so the tests never need OpenCASCADE.

Lines of the table (numbers in Python's shortest round-trip form):
  isect CASE x y z              a point of the intersection of the case's two surfaces
  proj SURFACE px py pz fx fy fz   the foot of (px, py, pz) on the surface

The surfaces, by name (the test builds the same ones):
  plane     the plane z = 0.3
  sphere    centre (0, 0, 0), radius 1
  sphere3   centre (3, 0, 0), radius 1.5
  torus     centre (0, 0, 0), axis z, radii 3 and 1
  rev       the quadratic profile (2, 0, -1), (4, 0, 0), (2, 0, 1) turned about z
  cylz      the segment (1, 0, -3)-(1, 0, 3) turned about z
  cylx      the segment (-3, 0.7, 0)-(3, 0.7, 0) turned about x
  bicubic   a bicubic B-spline patch, control point (i, j, sin(i + 0.5 j)), uniform knots
"""
import math
import pathlib
import re
import subprocess
import tempfile

OUT = pathlib.Path(__file__).resolve().parent.parent / "brevane/modeling/tests/data/occt_decorators.txt"

SURFACES = {
    "plane": "plane plane 0 0 0.3 0 0 1\n",
    "sphere": "sphere sphere 0 0 0 1\n",
    "sphere3": "sphere sphere3 3 0 0 1.5\n",
    "torus": "torus torus 0 0 0 3 1\n",
    "rev": "bsplinecurve revc 2 2 0 3 1 3 2 0 -1 1 4 0 0 1 2 0 1 1\nrevsurf rev revc 0 0 0 0 0 1\n",
    "cylz": "bsplinecurve cz 1 2 0 2 1 2 1 0 -3 1 1 0 3 1\nrevsurf cylz cz 0 0 0 0 0 1\n",
    "cylx": "bsplinecurve cx 1 2 0 2 1 2 -3 0.7 0 1 3 0.7 0 1\nrevsurf cylx cx 0 0 0 1 0 0\n",
    "bicubic": "bsplinesurf bicubic 3 4 0 4 1 1 2 1 3 4 3 4 0 4 1 1 2 1 3 4 "
    + " ".join(f"{i} {j} {math.sin(i + 0.5 * j)!r} 1" for i in range(6) for j in range(6)) + "\n",
}
ISECT = [("plane_sphere", "plane", "sphere"), ("sphere_torus", "sphere3", "torus"), ("crossing_revolutions", "cylz", "cylx")]
PROJ = {
    "plane": [(0.2, 0.5, 1.0), (-1.0, 2.0, -0.5)],
    "sphere": [(2.0, 1.0, 0.5), (0.1, -0.3, 0.2)],
    "torus": [(4.5, 0.2, 0.3), (-2.0, 2.5, 0.8)],
    "rev": [(3.6, 0.4, 0.2), (-1.0, 3.0, -0.6)],
    "bicubic": [(1.3, 2.2, 1.0), (2.5, 1.5, -0.8)],
}


def run(script):
    with tempfile.NamedTemporaryFile("w", suffix=".tcl", delete=False) as f:
        f.write("pload MODELING\n" + script + "exit\n")
        name = f.name
    return subprocess.run(["occt-draw", "-b", "-f", name], capture_output=True, text=True, timeout=300).stdout


def num(s):
    return repr(float(s))


def main():
    lines = []
    for case, a, b in ISECT:
        script = SURFACES[a] + SURFACES[b] + f"intersect r {a} {b}\n"
        script += "foreach c [directory r*] { bounds $c t1 t2\n"
        script += "  for {set i 1} {$i < 8} {incr i} { set t [expr [dval t1] + $i * ([dval t2] - [dval t1]) / 8.0]\n"
        script += "    cvalue $c $t x y z\n    puts \"I [dval x] [dval y] [dval z]\" } }\n"
        for line in run(script).splitlines():
            if line.startswith("I "):
                lines.append(f"isect {case} " + " ".join(num(v) for v in line.split()[1:]))
    for name, points in PROJ.items():
        for p in points:
            script = SURFACES[name] + f"set out [proj {name} {p[0]} {p[1]} {p[2]}]\nputs \"R $out\"\n"
            out = run(script)
            params = re.findall(r"Parameters: (\S+) (\S+)", out)
            best = None
            for u, v in params:
                ev = run(SURFACES[name] + f"svalue {name} {u} {v} x y z\nputs \"S [dval x] [dval y] [dval z]\"\n")
                m = re.search(r"^S (\S+) (\S+) (\S+)", ev, re.M)
                f = tuple(float(c) for c in m.groups())
                d = math.dist(f, p)
                if best is None or d < best[0]:
                    best = (d, f)
            lines.append(f"proj {name} " + " ".join(repr(float(c)) for c in p) + " " + " ".join(repr(c) for c in best[1]))
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text("\n".join(lines) + "\n")
    print(f"wrote {len(lines)} lines to {OUT}")


if __name__ == "__main__":
    main()
