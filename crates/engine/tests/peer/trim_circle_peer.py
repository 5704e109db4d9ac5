"""Writes the circle-trim fixture of the engine tests from the reference
library: where cutting lines and circles cross a circle, by ezdxf's
ConstructionCircle (intersect_line, intersect_circle). Run with Debian's own
interpreter from the project root:

    /usr/bin/python3 crates/engine/tests/peer/trim_circle_peer.py
"""
import json

from ezdxf.math import ConstructionCircle, ConstructionLine

OUT = "crates/engine/tests/data/trim_circle_peer.json"

# A circle (centre, radius) and one cutting edge: a line from two points or
# a circle (centre, radius), crossing it twice.
CASES = [
    ((0.0, 0.0), 2.0, {"line": [[-5.0, 1.0], [5.0, 1.0]]}),
    ((3.5, -1.25), 4.0, {"line": [[-2.0, -9.0], [9.0, 7.5]]}),
    ((100.0, 200.0), 0.75, {"line": [[99.0, 199.5], [101.2, 200.9]]}),
    ((0.0, 0.0), 3.0, {"circle": [[4.0, 1.0], 2.5]}),
    ((-7.5, 2.0), 1.5, {"circle": [[-6.0, 3.0], 1.25]}),
]


def main():
    out = []
    for center, radius, edge in CASES:
        circle = ConstructionCircle(center, radius)
        if "line" in edge:
            a, b = edge["line"]
            points = circle.intersect_line(ConstructionLine(a, b))
        else:
            c, r = edge["circle"]
            points = circle.intersect_circle(ConstructionCircle(c, r))
        out.append({"center": list(center), "radius": radius, "edge": edge,
                    "crossings": [[p.x, p.y] for p in points]})
    with open(OUT, "w") as f:
        json.dump(out, f, separators=(",", ":"))
        f.write("\n")
    print(len(out), "circles")


if __name__ == "__main__":
    main()
