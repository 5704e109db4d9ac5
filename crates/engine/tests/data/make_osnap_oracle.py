#!/usr/bin/python3
# Writes osnap_oracle.json: the lines, circles, arcs and lightweight
# polylines of the model spaces of the corpus DXF files as ezdxf reads them,
# with the points object snap must find there: line end points, circle and
# arc centres, polyline vertices and the crossings of pairs of lines
# (ezdxf.math.intersection_line_line_2d, segments only). Run with Debian's
# interpreter from this folder:
#   /usr/bin/python3 make_osnap_oracle.py > osnap_oracle.json
import json
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec2, intersection_line_line_2d

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "shared",
                      "corpus", "dwg-dxf")
FILES = ["2000_entities-2d.dxf", "r11_entities-2d.dxf", "r2.10_entities.dxf", "sample_2018.dxf",
         "2007_Line.dxf", "2007_Arc.dxf"]
MAX_LINES = 60


def finite(*values):
    return all(math.isfinite(v) for v in values)


def main():
    out = []
    for name in FILES:
        doc = ezdxf.readfile(os.path.join(CORPUS, name))
        lines, circles, arcs, plines = [], [], [], []
        for e in doc.modelspace():
            t = e.dxftype()
            if t == "LINE" and len(lines) < MAX_LINES:
                a, b = e.dxf.start, e.dxf.end
                if finite(a.x, a.y, b.x, b.y) and (a - b).magnitude > 1e-6:
                    lines.append([a.x, a.y, b.x, b.y])
            elif t == "CIRCLE":
                c = e.dxf.center
                circles.append([c.x, c.y, e.dxf.radius])
            elif t == "ARC":
                c = e.dxf.center
                arcs.append([c.x, c.y, e.dxf.radius, math.radians(e.dxf.start_angle),
                             math.radians(e.dxf.end_angle)])
            elif t == "LWPOLYLINE":
                pts = [[p[0], p[1]] for p in e.get_points("xy")]
                if len(pts) >= 2:
                    plines.append({"points": pts, "closed": bool(e.closed)})
        crossings = []
        for i in range(len(lines)):
            for j in range(i + 1, len(lines)):
                a, b = lines[i], lines[j]
                p = intersection_line_line_2d((Vec2(a[0], a[1]), Vec2(a[2], a[3])),
                                              (Vec2(b[0], b[1]), Vec2(b[2], b[3])), virtual=False)
                if p is not None:
                    crossings.append([p.x, p.y])
        out.append({
            "file": name,
            "lines": lines,
            "circles": circles,
            "arcs": arcs,
            "polylines": plines,
            "ends": [[l[0], l[1]] for l in lines] + [[l[2], l[3]] for l in lines],
            "centres": [[c[0], c[1]] for c in circles] + [[a[0], a[1]] for a in arcs],
            "vertices": [p for pl in plines for p in pl["points"]],
            "crossings": crossings,
        })
    json.dump({"ezdxf": ezdxf.__version__, "drawings": out}, sys.stdout, indent=1)
    sys.stdout.write("\n")


main()
