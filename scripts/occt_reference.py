#!/usr/bin/env python3
"""Writes brevane/geometry/tests/data/occt_reference.txt: B-spline and NURBS
curve and surface cases evaluated by OpenCASCADE's DRAW (`occt-draw -b`),
used as an independent black-box evaluator. Needs occt-draw and
libocct-draw-dev (`apt-get install occt-draw libocct-draw-dev`; the
build does not need them, so scripts/setup leaves them out). The table is checked in, so
the tests never need OpenCASCADE.

Lines of the table (numbers in Tcl's shortest round-trip form):
  curve NAME DEGREE RATIONAL ; KNOTS... ; x y z w ...        (poles Cartesian, weight last)
  cvalue NAME T  x y z  dx dy dz  d2x d2y d2z
  insertknot NAME T ; KNOTS... ; x y z w ...                 (the curve after inserting T once)
  incdeg NAME DEGREE ; KNOTS... ; x y z w ...                (the curve raised to DEGREE)
  proj NAME px py pz T                                       (the nearest parameter found)
  surf NAME UDEG VDEG NU NV RATIONAL ; UKNOTS... ; VKNOTS... ; x y z w ...  (row i = u index)
  svalue NAME U V  x y z  du(3) dv(3)  duu(3) dvv(3) duv(3)
"""
import math
import pathlib
import re
import subprocess
import sys
import tempfile

OUT = pathlib.Path(__file__).resolve().parent.parent / "brevane/geometry/tests/data/occt_reference.txt"

S = math.sqrt(0.5)
CURVES = [
    ("cubic_bezier", 3, [0, 0, 0, 0, 1, 1, 1, 1],
     [(0, 0, 0, 1), (1, 2, 0, 1), (3, 2, 0, 1), (4, 0, 0, 1)]),
    ("clamped_cubic", 3, [0, 0, 0, 0, 1, 2.5, 3, 3, 3, 3],
     [(0, 0, 0, 1), (1, 2, 0.5, 1), (2, 3, -1, 1), (4, 2, 0, 1), (5, -1, 2, 1), (7, 0, 1, 1)]),
    ("unclamped_quadratic", 2, [0, 1, 2, 3, 4, 5, 6, 7],
     [(0, 0, 0, 1), (1, 3, 1, 1), (3, 3, 0, 1), (4, 0, -2, 1), (6, 1, 0, 1)]),
    ("rational_quadratic", 2, [0, 0, 0, 0.5, 1, 1, 1],
     [(1, 0, 0, 1), (1, 1, 0, S), (-1, 1, 0.5, 2), (-1, 0, 0, 1)]),
    ("full_interior_rational", 3, [0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2],
     [(0, 0, 0, 1), (1, 1, 0, 2), (2, 1, 1, 0.5), (3, 0, 0, 1), (4, -1, 1, 3), (5, 0, 2, 1), (6, 1, 0, 1)]),
]
CURVE_PARAMS = {
    "cubic_bezier": [0, 0.25, 0.5, 0.8, 1],
    "clamped_cubic": [0, 0.4, 1, 1.7, 2.5, 2.9, 3],
    "unclamped_quadratic": [2, 2.5, 3.3, 4, 4.75, 5],
    "rational_quadratic": [0, 0.2, 0.5, 0.7, 1],
    "full_interior_rational": [0, 0.3, 1, 1.6, 2],
}
INSERT = {"clamped_cubic": 1.7, "rational_quadratic": 0.25, "full_interior_rational": 0.5, "cubic_bezier": 0.3}
INCDEG = ["cubic_bezier", "clamped_cubic", "rational_quadratic", "full_interior_rational"]
PROJ = {"cubic_bezier": [(2, 3, 0), (0.5, 0.5, 1)], "clamped_cubic": [(3, 2, 1)], "rational_quadratic": [(0.2, 1.3, 0)]}


def grid(nu, nv, f):
    return [[f(i, j) for j in range(nv)] for i in range(nu)]


SURFS = [
    ("bicubic", 3, 3, [0, 0, 0, 0, 1, 2, 2, 2, 2], [0, 0, 0, 0, 1, 1, 1, 1],
     grid(5, 4, lambda i, j: (i, j, math.sin(i + 2 * j), 1))),
    ("rational_biquadratic", 2, 2, [0, 0, 0, 0.5, 1, 1, 1], [0, 0, 0, 1, 1, 1],
     grid(4, 3, lambda i, j: (i * 0.5, j * 0.7, (i - 1.5) * (j - 1), 1 + 0.25 * ((i + 2 * j) % 3)))),
    ("unclamped_u", 2, 1, [0, 1, 2, 3, 4, 5], [0, 0, 1, 1],
     grid(3, 2, lambda i, j: (i, 2 * j, i * j + 0.5 * i * i, 1))),
]
SURF_PARAMS = {
    "bicubic": [(0, 0), (0.3, 0.6), (1, 0.5), (1.5, 1), (2, 0.2)],
    "rational_biquadratic": [(0, 0), (0.25, 0.4), (0.5, 0.5), (0.9, 1)],
    "unclamped_u": [(2, 0), (2.4, 0.3), (3, 1)],
}


def flat_to_mults(knots):
    ks, ms = [], []
    for k in knots:
        if ks and ks[-1] == k:
            ms[-1] += 1
        else:
            ks.append(k)
            ms.append(1)
    return ks, ms


def knot_args(knots):
    ks, ms = flat_to_mults(knots)
    return f"{len(ks)} " + " ".join(f"{k!r} {m}" for k, m in zip(ks, ms))


def pole_args(poles):
    return " ".join(f"{x!r} {y!r} {z!r} {w!r}" for x, y, z, w in poles)


def num(s):
    return repr(float(s))


def run(script):
    with tempfile.NamedTemporaryFile("w", suffix=".tcl", delete=False) as f:
        f.write("pload MODELING\n" + script + "exit\n")
        name = f.name
    out = subprocess.run(["occt-draw", "-b", "-f", name], capture_output=True, text=True, timeout=300)
    return out.stdout


def parse_dump(text):
    """Knots (flat) and poles (x y z w) of a curve dump."""
    degree = int(re.search(r"Degree (\d+)", text).group(1))
    poles, knots = [], []
    sec = None
    for line in text.splitlines():
        if line.startswith("Poles"):
            sec = "p"
            continue
        if line.startswith("Knots"):
            sec = "k"
            continue
        m = re.match(r"\s+\d+ : (.*)", line)
        if not m or sec is None:
            continue
        body = m.group(1)
        if sec == "p":
            xyz, _, w = body.partition("  ")
            x, y, z = (float(v) for v in xyz.split(","))
            poles.append((x, y, z, float(w) if w.strip() else 1.0))
        else:
            k, mult = body.split()
            knots += [float(k)] * int(mult)
    return degree, knots, poles


def fmt_curve(knots, poles):
    return " ".join(num(k) for k in knots) + " ; " + " ".join(" ".join(num(v) for v in p) for p in poles)


def main():
    lines = []
    for name, deg, knots, poles in CURVES:
        rational = any(p[3] != 1 for p in poles)
        lines.append(f"curve {name} {deg} {int(rational)} ; {fmt_curve(knots, poles)}")
        script = f"bsplinecurve {name} {deg} {knot_args(knots)} {pole_args(poles)}\n"
        for t in CURVE_PARAMS[name]:
            script += (f"cvalue {name} {t!r} x y z dx dy dz d2x d2y d2z\n"
                       f"puts \"V {t!r} [dval x] [dval y] [dval z] [dval dx] [dval dy] [dval dz] "
                       f"[dval d2x] [dval d2y] [dval d2z]\"\n")
        for p in PROJ.get(name, []):
            script += f"puts \"P {p[0]} {p[1]} {p[2]} [proj {name} {p[0]} {p[1]} {p[2]}]\"\n"
        if name in INSERT:
            script += (f"copy {name} {name}_k\ninsertknot {name}_k {INSERT[name]!r} 1\n"
                       f"puts \"BEGIN K\"\nputs [dump {name}_k]\nputs \"END\"\n")
        if name in INCDEG:
            script += (f"copy {name} {name}_e\nincdeg {name}_e {deg + 1}\n"
                       f"puts \"BEGIN E\"\nputs [dump {name}_e]\nputs \"END\"\n")
        out = run(script)
        for line in out.splitlines():
            if line.startswith("V "):
                vals = line.split()[1:]
                lines.append(f"cvalue {name} " + " ".join(num(v) for v in vals))
            elif line.startswith("P "):
                parts = line.split()
                m = re.search(r"parameter 1 = (\S+)", line)
                lines.append(f"proj {name} {num(parts[1])} {num(parts[2])} {num(parts[3])} {num(m.group(1))}")
        for tag, label in (("K", "insertknot"), ("E", "incdeg")):
            m = re.search(rf"BEGIN {tag}\n(.*?)\nEND", out, re.S)
            if m:
                d, ks, ps = parse_dump(m.group(1))
                head = f"{INSERT[name]!r}" if tag == "K" else str(d)
                lines.append(f"{label} {name} {head} ; {fmt_curve(ks, ps)}")
    for name, ud, vd, uk, vk, poles in SURFS:
        nu, nv = len(poles), len(poles[0])
        rational = any(p[3] != 1 for row in poles for p in row)
        flat = [p for row in poles for p in row]
        lines.append(f"surf {name} {ud} {vd} {nu} {nv} {int(rational)} ; " + " ".join(num(k) for k in uk) + " ; " +
                     " ".join(num(k) for k in vk) + " ; " + " ".join(" ".join(num(v) for v in p) for p in flat))
        # DRAW lists the poles with the u index running fastest.
        occt_order = [poles[i][j] for j in range(nv) for i in range(nu)]
        script = f"bsplinesurf {name} {ud} {knot_args(uk)} {vd} {knot_args(vk)} {pole_args(occt_order)}\n"
        for u, v in SURF_PARAMS[name]:
            script += (f"svalue {name} {u!r} {v!r} x y z dux duy duz dvx dvy dvz "
                       f"d2ux d2uy d2uz d2vx d2vy d2vz d2uvx d2uvy d2uvz\n"
                       f"puts \"V {u!r} {v!r} " + " ".join(f"[dval {n}]" for n in
                       "x y z dux duy duz dvx dvy dvz d2ux d2uy d2uz d2vx d2vy d2vz d2uvx d2uvy d2uvz".split()) +
                       "\"\n")
        for line in run(script).splitlines():
            if line.startswith("V "):
                lines.append(f"svalue {name} " + " ".join(num(v) for v in line.split()[1:]))
    OUT.write_text("\n".join(lines) + "\n")
    print(f"wrote {OUT} ({len(lines)} lines)")


if __name__ == "__main__":
    sys.exit(main())
