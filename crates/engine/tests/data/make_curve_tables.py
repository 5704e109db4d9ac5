#!/usr/bin/python3
# Writes curve_tables.json: reference values for the engine's arc solvers,
# three-point bulges and regular polygons, computed by ezdxf's construction
# tools. Run with Debian's interpreter from this folder:
#   /usr/bin/python3 make_curve_tables.py > curve_tables.json
# ezdxf works in degrees; the tables hold radians.
import json
import math

from ezdxf.math import ConstructionArc, ConstructionEllipse, bulge_3_points
from ezdxf.render import forms


def arc_record(arc):
    return {
        "center": [arc.center.x, arc.center.y],
        "radius": arc.radius,
        "start": math.radians(arc.start_angle) % math.tau,
        "end": math.radians(arc.end_angle) % math.tau,
    }


POINTS = [
    ((0.0, 0.0), (2.0, 0.0)),
    ((1.0, 0.0), (-1.0, 0.0)),
    ((3.5, -1.25), (-2.0, 4.0)),
    ((10.0, 10.0), (10.0, 25.0)),
    ((-7.0, 2.0), (5.0, -3.0)),
]

out = {"sea": [], "ser": [], "three_point": [], "bulge": [], "ngon": [], "ellipse": []}

# Start, end and included angle: a positive angle runs counter-clockwise
# from the start, a negative one clockwise.
for s, e in POINTS:
    for deg in (30.0, 90.0, 135.0, 180.0, 270.0, 350.0, -45.0, -200.0):
        ccw = deg > 0
        arc = ConstructionArc.from_2p_angle(s, e, abs(deg), ccw=ccw)
        out["sea"].append({"start": list(s), "end": list(e), "angle": math.radians(deg), "arc": arc_record(arc)})

# Start, end and radius: a positive radius gives the minor arc
# counter-clockwise from the start (centre on the left), a negative one the
# major arc (centre on the right).
for s, e in POINTS:
    chord = math.dist(s, e)
    for k in (0.5000001, 0.75, 1.0, 3.0):
        r = chord / (2 * k) if k < 1 else chord * k / 2
        r = max(r, chord / 2 + 1e-7)
        for sign in (1.0, -1.0):
            arc = ConstructionArc.from_2p_radius(s, e, r, ccw=True, center_is_left=sign > 0)
            out["ser"].append({"start": list(s), "end": list(e), "radius": sign * r, "arc": arc_record(arc)})

# Three points on an arc, in travel order start, through, end.
TRIPLES = [
    ((1.0, 0.0), (0.0, 1.0), (-1.0, 0.0)),
    ((-1.0, 0.0), (0.0, 1.0), (1.0, 0.0)),
    ((0.0, 0.0), (5.0, 3.0), (10.0, 0.0)),
    ((0.0, 0.0), (5.0, -3.0), (10.0, 0.0)),
    ((2.0, 7.0), (-4.0, 1.5), (3.0, -6.0)),
    ((100.0, 100.0), (101.0, 103.0), (99.0, 104.0)),
]
for s, m, e in TRIPLES:
    # ezdxf takes the travel sense as given; the triple's turn decides it.
    ccw = (m[0] - s[0]) * (e[1] - m[1]) - (m[1] - s[1]) * (e[0] - m[0]) > 0
    arc = ConstructionArc.from_3p(s, e, m, ccw=ccw)
    out["three_point"].append({"start": list(s), "through": list(m), "end": list(e), "arc": arc_record(arc)})
    out["bulge"].append({"start": list(s), "through": list(m), "end": list(e), "bulge": bulge_3_points(s, e, m)})

# Regular polygons about the origin: the first corner at `rotation`.
for count in (3, 4, 5, 6, 7, 12, 100):
    for radius, rotation in ((1.0, 0.0), (2.5, 0.3), (10.0, -1.2)):
        corners = [[v.x, v.y] for v in forms.ngon(count, radius=radius, rotation=rotation)]
        out["ngon"].append({"count": count, "radius": radius, "rotation": rotation, "corners": corners})

# Ellipses from two axis end points and a pick giving the other half axis
# (its distance from the axis line): ezdxf swaps the axes when the ratio
# exceeds 1. Points at a few parameters check the record's geometry.
AXES = [
    ((0.0, 0.0), (4.0, 0.0), (1.0, 1.0)),
    ((0.0, 0.0), (4.0, 0.0), (1.0, 3.0)),
    ((1.0, 2.0), (-3.0, 5.0), (4.0, 4.0)),
    ((-2.0, -2.0), (6.0, 2.0), (0.0, 9.0)),
]
for p1, p2, q in AXES:
    c = ((p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2)
    e = (p2[0] - c[0], p2[1] - c[1])
    length = math.hypot(*e)
    h = abs((q[1] - c[1]) * e[0] / length - (q[0] - c[0]) * e[1] / length)
    ell = ConstructionEllipse(center=(c[0], c[1]), major_axis=(e[0], e[1]), ratio=h / length)
    if ell.ratio > 1:
        ell.swap_axis()
    params = [0.0, 0.7, 2.0, 3.5, 5.9]
    out["ellipse"].append({
        "p1": list(p1), "p2": list(p2), "pick": list(q),
        "center": [ell.center.x, ell.center.y],
        "major": [ell.major_axis.x, ell.major_axis.y],
        "ratio": ell.ratio,
        "params": params,
        "points": [[v.x, v.y] for v in ell.vertices(params)],
    })

# One record per line.
lines = []
for key, records in out.items():
    body = ",\n".join("  " + json.dumps(r) for r in records)
    lines.append(f' "{key}": [\n{body}\n ]')
print("{\n" + ",\n".join(lines) + "\n}")
