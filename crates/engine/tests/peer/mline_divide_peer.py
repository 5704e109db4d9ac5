"""Writes the multiline and marker fixture of the engine tests from the reference library.

Multilines: small styles are built with ezdxf, a multiline is added with
add_mline on each, and its virtual_entities() are kept. The pieces of each
element line are taken from a second multiline on a copy of the style
without caps, joints and fill, so that the test can compare them alone; the
pieces the full style adds (caps, joints, fill) are kept apart as "extras".

Markers: ezdxf.math.ConstructionPolyline.divide (n points, n - 1 parts) and
divide_by_length on straight open polylines.

Run with Debian's own interpreter from the project root:

    /usr/bin/python3 crates/engine/tests/peer/mline_divide_peer.py
"""
import json

import ezdxf
from ezdxf.entities.mline import MLineStyle
from ezdxf.math import ConstructionPolyline

OUT = "crates/engine/tests/data/mline_divide_peer.json"

# name, elements (offset, colour number), flags, points, closed,
# justification (0 top, 1 zero, 2 bottom), scale
MLINES = [
    ("straight", [(0.5, 256), (-0.5, 256)], 0, [(0, 0), (10, 0)], False, 0, 1.0),
    ("straight-coloured", [(1.0, 1), (0.25, 256), (-0.75, 5)], 0, [(2, 1), (-4, 9)], False, 1, 2.0),
    ("mitred", [(0.5, 256), (-0.5, 256)], 0, [(0, 0), (10, 0), (14, 6), (14, 12)], False, 2, 1.5),
    ("closed", [(0.5, 256), (0.0, 256), (-0.5, 256)], 0, [(0, 0), (10, 0), (10, 5), (0, 5)], True, 0, 1.0),
    (
        "capped",
        [(0.5, 1), (0.0, 256), (-0.5, 256)],
        MLineStyle.START_SQUARE | MLineStyle.END_ROUND | MLineStyle.FILL,
        [(0, 0), (10, 0), (10, 5)],
        False,
        1,
        2.0,
    ),
]

POLYLINES = [
    [(0, 0), (10, 0), (10, 5)],
    [(0, 0), (3, 4), (3, 10), (-2, 10)],
    [(1, 1), (7, 1)],
]
COUNTS = [3, 4, 6, 8]
LENGTHS = [2.5, 4.0, 3.3]


def style(doc, name, elements, flags):
    st = doc.mline_styles.new(name)
    for offset, colour in elements:
        st.elements.append(offset, colour)
    st.dxf.flags = flags
    return st


def pieces(ml):
    out = []
    for v in ml.virtual_entities():
        kind = v.dxftype()
        if kind == "LINE":
            s, e = v.dxf.start, v.dxf.end
            out.append({"line": [s.x, s.y, e.x, e.y], "color": v.dxf.color})
        elif kind == "ARC":
            c = v.dxf.center
            out.append({"arc": [c.x, c.y, v.dxf.radius, v.dxf.start_angle, v.dxf.end_angle]})
        else:
            out.append({"other": kind})
    return out


def mlines():
    doc = ezdxf.new()
    msp = doc.modelspace()
    out = []
    for name, elements, flags, points, closed, just, scale in MLINES:
        attribs = {"justification": just, "scale_factor": scale}
        style(doc, name, elements, flags)
        style(doc, name + "-bare", elements, 0)
        full = msp.add_mline(points, close=closed, dxfattribs=dict(attribs, style_name=name))
        bare = msp.add_mline(points, close=closed, dxfattribs=dict(attribs, style_name=name + "-bare"))
        bare_pieces = pieces(bare)
        full_pieces = pieces(full)
        extras = [p for p in full_pieces if p not in bare_pieces]
        out.append(
            {
                "name": name,
                "elements": [list(e) for e in elements],
                "startSquare": bool(flags & MLineStyle.START_SQUARE),
                "endRound": bool(flags & MLineStyle.END_ROUND),
                "fill": bool(flags & MLineStyle.FILL),
                "points": [list(p) for p in points],
                "closed": closed,
                "justification": just,
                "scale": scale,
                "lines": bare_pieces,
                "extras": extras,
            }
        )
    return out


def markers():
    out = []
    for vertices in POLYLINES:
        poly = ConstructionPolyline(vertices)
        divided = {str(n): [[p.x, p.y] for p in poly.divide(n)] for n in COUNTS}
        measured = {str(l): [[p.x, p.y] for p in poly.divide_by_length(l)] for l in LENGTHS}
        out.append({"vertices": [list(v) for v in vertices], "divide": divided, "measure": measured})
    return out


def main():
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump({"ezdxf": ezdxf.__version__, "mlines": mlines(), "markers": markers()}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
