#!/usr/bin/python3
# Writes hatch_lines.txt: the pattern line segments that ezdxf's hatching
# computes for a few library patterns over boundaries with islands, for the
# hatch tests to compare against. Run with Debian's own python3 and
# python3-ezdxf:  /usr/bin/python3 make_hatch_lines.py > hatch_lines.txt
import math

from ezdxf.math import Vec2
from ezdxf.render import hatching

# The library families (angle, origin, delta in the line's frame, dashes),
# in inches, as the drawing's imperial library holds them.
PATTERNS = {
    "ANSI31": [(45, (0, 0), (0, 0.125), [])],
    "ANSI33": [(45, (0, 0), (0, 0.25), []), (45, (0.176777, 0), (0, 0.25), [0.125, -0.0625])],
    "ANSI37": [(45, (0, 0), (0, 0.125), []), (135, (0, 0), (0, 0.125), [])],
    "ANSI38": [(45, (0, 0), (0, 0.125), []), (135, (0, 0), (0.25, 0.125), [0.3125, -0.1875])],
}

SQUARE_WITH_HOLE = [
    [(0.013, 0.021), (3.017, 0.009), (3.011, 2.023), (0.007, 2.019)],
    [(1.003, 0.611), (1.997, 0.603), (2.009, 1.407), (0.993, 1.413)],
]
U_SHAPE = [[(0.01, 0.02), (4.03, 0.01), (4.02, 3.03), (3.01, 3.02), (2.98, 1.03), (1.02, 0.99), (1.03, 3.01),
            (0.02, 3.04)]]
NESTED = [
    [(-2.01, -2.03), (2.02, -1.99), (1.98, 2.01), (-2.03, 1.97)],
    [(-1.01, -1.02), (1.03, -0.98), (0.99, 1.01), (-1.02, 0.97)],
    [(-0.41, -0.43), (0.42, -0.39), (0.38, 0.41), (-0.43, 0.37)],
]

CASES = [
    ("ANSI31", 1.0, 0.0, (0.0, 0.0), SQUARE_WITH_HOLE),
    ("ANSI31", 2.0, 0.3, (0.05, -0.02), U_SHAPE),
    ("ANSI33", 1.5, 0.0, (0.0, 0.0), SQUARE_WITH_HOLE),
    ("ANSI37", 1.0, 0.1, (0.0, 0.0), NESTED),
    ("ANSI38", 3.0, -0.2, (0.11, 0.07), U_SHAPE),
]


def rot(v, a):
    c, s = math.cos(a), math.sin(a)
    return Vec2(v[0] * c - v[1] * s, v[0] * s + v[1] * c)


for name, scale, angle, origin, loops in CASES:
    print(f"case {name} {scale!r} {angle!r} {origin[0]!r} {origin[1]!r}")
    for loop in loops:
        print("loop " + " ".join(f"{x!r} {y!r}" for x, y in loop))
    polygons = [[Vec2(p) for p in loop] for loop in loops]
    segs = []
    for fam_angle, fam_origin, delta, dashes in PATTERNS[name]:
        theta = math.radians(fam_angle) + angle
        base = Vec2(origin) + rot(fam_origin, angle) * scale
        offset = rot(delta, theta) * scale
        baseline = hatching.HatchBaseLine(base, Vec2(math.cos(theta), math.sin(theta)), offset,
                                          [d * scale for d in dashes])
        for line in hatching.hatch_polygons(baseline, polygons):
            if not dashes:
                segs.append((line.start.x, line.start.y, line.end.x, line.end.y))
                continue
            # The dashes along the inside stretch.
            for a, b in baseline.pattern_renderer(line.distance).render(line.start, line.end):
                segs.append((a.x, a.y, b.x, b.y))
    for s in segs:
        print("seg " + " ".join(repr(v) for v in s))
    print("end")
