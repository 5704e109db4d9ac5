#!/usr/bin/python3
# Writes select_oracle.json: random drawings of straight lines and open
# straight polylines, with windows, crossing windows, fences and window and
# crossing polygons, and for each the indices of the shapes that GEOS
# (python3-shapely) says are selected: `within` for windows and window
# polygons, `intersects` for crossings, crossing polygons and fences. Run
# with Debian's interpreter from this folder:
#   /usr/bin/python3 make_select_oracle.py > select_oracle.json
import json
import math
import random
import sys

from shapely.geometry import LineString, Polygon, box

random.seed(20261217)


def u(a, b):
    return round(random.uniform(a, b), 3)


def shape():
    x, y = u(0, 100), u(0, 100)
    n = random.choice([2, 2, 3, 4])
    pts = [(x, y)]
    for _ in range(n - 1):
        x = round(x + u(-8, 8), 3)
        y = round(y + u(-8, 8), 3)
        pts.append((x, y))
    return pts


def star(cx, cy, r):
    angles = sorted(random.uniform(0, 2 * math.pi) for _ in range(random.randint(3, 7)))
    return [(round(cx + r * random.uniform(0.4, 1) * math.cos(a), 3),
             round(cy + r * random.uniform(0.4, 1) * math.sin(a), 3)) for a in angles]


def main():
    drawings = []
    for _ in range(2):
        shapes = [shape() for _ in range(300)]
        geoms = [LineString(s) for s in shapes]
        queries = []
        for _ in range(8):
            x0, y0 = u(0, 80), u(0, 80)
            x1, y1 = round(x0 + u(5, 30), 3), round(y0 + u(5, 30), 3)
            b = box(x0, y0, x1, y1)
            queries.append({"mode": "window", "points": [[x0, y0], [x1, y1]],
                            "want": [i for i, g in enumerate(geoms) if g.within(b)]})
            queries.append({"mode": "crossing", "points": [[x0, y0], [x1, y1]],
                            "want": [i for i, g in enumerate(geoms) if g.intersects(b)]})
            fence = [(u(0, 100), u(0, 100)) for _ in range(random.randint(2, 4))]
            f = LineString(fence)
            queries.append({"mode": "fence", "points": [list(p) for p in fence],
                            "want": [i for i, g in enumerate(geoms) if g.intersects(f)]})
            poly = star(u(20, 80), u(20, 80), u(8, 25))
            pg = Polygon(poly)
            queries.append({"mode": "wpolygon", "points": [list(p) for p in poly],
                            "want": [i for i, g in enumerate(geoms) if g.within(pg)]})
            queries.append({"mode": "cpolygon", "points": [list(p) for p in poly],
                            "want": [i for i, g in enumerate(geoms) if g.intersects(pg)]})
        drawings.append({"shapes": [[list(p) for p in s] for s in shapes], "queries": queries})
    json.dump({"drawings": drawings}, sys.stdout)
    sys.stdout.write("\n")


main()
