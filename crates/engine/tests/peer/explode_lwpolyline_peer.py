"""Writes the explode fixture of the engine tests from the reference reader.

Every LWPOLYLINE of the corpus DXF files is broken into lines and arcs by
ezdxf's virtual_entities(); the fixture keeps each polyline's vertices
(x, y, bulge), its closed flag and the pieces ezdxf made: a line as its two
end points, an arc as its centre, radius and the points at its start and end
angles (counter-clockwise). Block references built here (a block of a line
and an arc with its base point at (1, 2), inserted moved, rotated and scaled,
and mirrored) are broken up the same way and kept under "inserts". The same polyline saved in several files is kept
once, and polylines of more than MAX_VERTICES vertices are left out to keep
the fixture small. Run with Debian's own interpreter from the
project root:

    /usr/bin/python3 crates/engine/tests/peer/explode_lwpolyline_peer.py
"""
import glob
import json
import os

import ezdxf

CORPUS = "../shared/corpus/dwg-dxf"
OUT = "crates/engine/tests/data/explode_lwpolyline_peer.json"
MAX_VERTICES = 100


def pieces_of(entities):
    out = []
    for v in entities:
        if v.dxftype() == "LINE":
            out.append({"line": [v.dxf.start.x, v.dxf.start.y, v.dxf.end.x, v.dxf.end.y]})
        elif v.dxftype() == "ARC":
            # The centre is stored in the arc's own coordinate system (its
            # extrusion points down under a mirror); the end points are not.
            c = v.ocs().to_wcs(v.dxf.center)
            s = v.start_point
            t = v.end_point
            out.append({"arc": [c.x, c.y, v.dxf.radius, s.x, s.y, t.x, t.y]})
    return out


def inserts():
    doc = ezdxf.new()
    block = doc.blocks.new("B", base_point=(1, 2))
    block.add_line((1, 2), (4, 3))
    block.add_arc((2, 2), 1.5, 10, 120)
    msp = doc.modelspace()
    out = []
    for at, scale, rotation in (((10, 5), (1, 1), 0), ((-3, 7), (2, 2), 30), ((4, -2), (-1, 1), 0)):
        ref = msp.add_blockref("B", at, dxfattribs={"xscale": scale[0], "yscale": scale[1], "rotation": rotation})
        out.append({"insert": list(at), "scale": list(scale), "rotation": rotation,
                    "pieces": pieces_of(ref.virtual_entities())})
    return out


def main():
    records = []
    seen = set()
    for path in sorted(glob.glob(os.path.join(CORPUS, "*.dxf"))):
        try:
            doc = ezdxf.readfile(path)
        except Exception:
            continue
        for e in doc.modelspace().query("LWPOLYLINE"):
            vertices = [[x, y, b] for x, y, _s, _e, b in e.get_points("xyseb")]
            key = (bool(e.closed), json.dumps(vertices))
            if len(vertices) > MAX_VERTICES or key in seen:
                continue
            seen.add(key)
            pieces = pieces_of(e.virtual_entities())
            records.append({"file": os.path.basename(path), "closed": bool(e.closed), "vertices": vertices,
                            "pieces": pieces})
    with open(OUT, "w") as f:
        json.dump({"polylines": records, "inserts": inserts()}, f, separators=(",", ":"))
        f.write("\n")
    print(len(records), "polylines")


if __name__ == "__main__":
    main()
