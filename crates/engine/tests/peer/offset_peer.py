"""Writes the offset fixture of the engine tests from the reference library.

Straight polylines (the corpus's polylines without bulges, read with ezdxf,
and a few drawn here) are offset to both sides by
ezdxf.math.offset_vertices_2d; a positive distance lies to the left of the
segments. Run with Debian's own interpreter from the project root:

    /usr/bin/python3 crates/engine/tests/peer/offset_peer.py
"""
import glob
import json
import os

import ezdxf
from ezdxf.math import offset_vertices_2d

CORPUS = "../shared/corpus/dwg-dxf"
OUT = "crates/engine/tests/data/offset_peer.json"
MAX_VERTICES = 100


def shapes():
    seen = set()
    for path in sorted(glob.glob(os.path.join(CORPUS, "*.dxf"))):
        try:
            doc = ezdxf.readfile(path)
        except Exception:
            continue
        for e in doc.modelspace().query("LWPOLYLINE"):
            points = [(x, y) for x, y, b in e.get_points("xyb")]
            if any(b != 0 for _x, _y, b in e.get_points("xyb")) or len(points) > MAX_VERTICES:
                continue
            key = (bool(e.closed), tuple(points))
            if key in seen:
                continue
            seen.add(key)
            yield points, bool(e.closed)
    yield [(0, 0), (4, 1), (6, -2), (11, 3)], False
    yield [(0, 0), (10, 0), (10, 6), (3, 9)], True
    yield [(1, 1), (5, 1), (3, 4)], True


def main():
    cases = []
    for points, closed in shapes():
        # A repeated closing vertex is not a segment of its own.
        if closed and len(points) > 1 and points[0] == points[-1]:
            points = points[:-1]
        for offset in (0.75, -0.75):
            result = [[v.x, v.y] for v in offset_vertices_2d(points, offset, closed)]
            cases.append({"vertices": [list(p) for p in points], "closed": closed, "offset": offset,
                          "result": result})
    with open(OUT, "w") as f:
        json.dump(cases, f, separators=(",", ":"))
        f.write("\n")
    print(len(cases), "offsets")


if __name__ == "__main__":
    main()
