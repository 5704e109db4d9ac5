#!/usr/bin/python3
# Writes draw2_tables.json: reference values for the further drawing
# commands, computed by ezdxf. Run with Debian's interpreter from this
# folder:
#   /usr/bin/python3 make_draw2_tables.py > draw2_tables.json
# ezdxf works in degrees; the tables hold radians where angles appear.
import json
import math

from ezdxf.math import BSpline, Vec2, arc_to_bulge, open_uniform_knot_vector
from ezdxf.render import forms

out = {"fillet": [], "cv": [], "helix": []}

# Rounded rectangle corners: each quarter arc from the end of one straight
# side to the start of the next, counter-clockwise from the lower edge.
for (x0, y0, x1, y1, r) in ((0, 0, 10, 5, 2), (-3, 1, 4, 9.5, 1.25), (2, 2, 6, 6, 2)):
    corners = []
    for (cx, cy, a0) in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        s, e, b = arc_to_bulge(Vec2(cx, cy), math.radians(a0), math.radians(a0 + 90), r)
        corners.append({"start": [s.x, s.y], "end": [e.x, e.y], "bulge": b})
    out["fillet"].append({"p1": [x0, y0], "p2": [x1, y1], "fillet": r, "corners": corners})

# Clamped uniform B-splines over control polygons, sampled uniformly in
# their parameter range. ezdxf's open_uniform_bspline leaves the ends
# unclamped; the clamped knots are its open_uniform_knot_vector.
POLYGONS = [
    [(0, 0), (1, 2), (3, 2), (4, 0)],
    [(0, 0), (2, 3), (5, -1), (7, 4), (9, 0), (12, 2)],
    [(-1, -1), (0, 3), (2, 2.5), (3, -2), (5, 0), (6, 1), (8, -1), (9, 3)],
]
for poly in POLYGONS:
    for degree in (1, 2, 3, 5):
        if degree >= len(poly):
            continue
        knots = open_uniform_knot_vector(len(poly), degree + 1, normalize=True)
        spline = BSpline([Vec2(p) for p in poly], order=degree + 1, knots=knots)
        pts = [[p.x, p.y] for p in spline.approximate(16)]
        out["cv"].append({"control": [list(p) for p in poly], "degree": degree, "points": pts})

# Cylindrical helices about the origin starting at angle 0.
for (radius, pitch, turns, ccw) in ((5.0, 1.0, 3.0, True), (2.0, 0.5, 1.5, False), (10.0, 4.0, 0.75, True)):
    pts = [[p.x, p.y, p.z] for p in forms.helix(radius, pitch, turns, resolution=16, ccw=ccw)]
    out["helix"].append({"radius": radius, "pitch": pitch, "turns": turns, "ccw": ccw, "points": pts})

print(json.dumps(out))
