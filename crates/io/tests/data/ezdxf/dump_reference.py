#!/usr/bin/python3
# Reads one DXF file with python3-ezdxf and writes a compact JSON summary of
# what ezdxf sees in it, for dxf_compare_test.cpp to check our reader
# against:
#
#     /usr/bin/python3 dump_reference.py <file.dxf> <summary.json>
#
# The summary holds the table names (layers, linetypes, text styles,
# dimension styles) in table order, each layer's colour, linetype and
# flags, each text style's fonts, sizes and flags, every block name with its
# base point, the layout names in tab order, whether the file gives its
# entities handles, and one entry per space (model space, each paper layout
# in tab order, each block that is no layout block): its entity count, the
# count of each kind, and per entity its type, handle, layer, colour, the
# other common properties it sets and key geometry as ezdxf reports it
# (angles in degrees, points in the entity's own coordinate system, with
# world coordinates added where the entity has an extrusion other than
# +Z). Geometry is written for the first GEOMETRY_LIMIT entities of the
# file only, and long lists are cut at LIST_LIMIT entries, to keep
# summaries of large drawings small.

import json
import math
import sys

import ezdxf
from ezdxf.lldxf import tagger
from ezdxf.math import Vec3

GEOMETRY_LIMIT = 300
# Lists longer than this (vertices, knots, faces, ...) keep their first
# LIST_LIMIT entries; "<name>_count" then gives the full length.
LIST_LIMIT = 200


def capped(g):
    for key in list(g):
        v = g[key]
        if isinstance(v, list) and len(v) > LIST_LIMIT and key not in ("corners",):
            g[key + "_count"] = len(v)
            g[key] = v[:LIST_LIMIT]
    return g


def num(x):
    x = float(x)
    if x == 0.0:
        return 0.0  # no negative zero
    return x


def pt(v):
    v = Vec3(v)
    return [num(v.x), num(v.y), num(v.z)]


def handle(h):
    return format(int(h, 16), "X") if h else ""


def plus_z(e):
    return Vec3(e.dxf.get("extrusion", (0, 0, 1))).isclose(Vec3(0, 0, 1), abs_tol=1e-12)


def extrusion(e):
    return pt(e.dxf.get("extrusion", (0, 0, 1)))


def angle_of(v):
    return num(math.degrees(math.atan2(v.y, v.x)) % 360.0)


def geometry(e):
    t = e.dxftype()
    d = e.dxf
    g = {}
    if t == "LINE":
        g = {"start": pt(d.start), "end": pt(d.end)}
    elif t == "POINT":
        g = {"location": pt(d.location), "angle": num(d.get("angle", 0.0))}
    elif t == "CIRCLE":
        g = {"center": pt(d.center), "radius": num(d.radius), "extrusion": extrusion(e)}
        if not plus_z(e):
            g["center_wcs"] = pt(e.ocs().to_wcs(d.center))
    elif t == "ARC":
        g = {
            "center": pt(d.center),
            "radius": num(d.radius),
            "start_angle": num(d.start_angle),
            "end_angle": num(d.end_angle),
            "extrusion": extrusion(e),
        }
        if not plus_z(e):
            # The arc seen in the world: centre, and the angles of its end
            # points about it, counter-clockwise seen from +Z.
            ocs = e.ocs()
            c = ocs.to_wcs(d.center)
            sp, ep = e.start_point, e.end_point  # world coordinates
            if ocs.uz.z < 0:
                sp, ep = ep, sp
            g["center_wcs"] = pt(c)
            g["start_angle_wcs"] = angle_of(sp - c)
            g["end_angle_wcs"] = angle_of(ep - c)
    elif t == "ELLIPSE":
        g = {
            "center": pt(d.center),
            "major_axis": pt(d.major_axis),
            "ratio": num(d.ratio),
            "start_param": num(d.start_param),
            "end_param": num(d.end_param),
            "extrusion": extrusion(e),
        }
        if not plus_z(e):
            # The end points in the world, to check a reading that turns
            # the ellipse to face +Z.
            g["start_point"] = pt(e.start_point)
            g["end_point"] = pt(e.end_point)
    elif t in ("SOLID", "TRACE", "3DFACE"):
        corners = [Vec3(d.get(f"vtx{i}", d.get("vtx2") if i == 3 else (0, 0, 0))) for i in range(4)]
        g = {"corners": [pt(c) for c in corners]}
        if t == "3DFACE":
            g["invisible"] = int(d.get("invisible", 0))
        else:
            g["extrusion"] = extrusion(e)
            if not plus_z(e):
                ocs = e.ocs()
                g["corners_wcs"] = [pt(ocs.to_wcs(c)) for c in corners]
    elif t in ("TEXT", "ATTDEF", "ATTRIB"):
        g = {
            "insert": pt(d.insert),
            "align_point": pt(d.align_point) if d.hasattr("align_point") else None,
            "height": num(d.get("height", 0.0)),
            "rotation": num(d.get("rotation", 0.0)),
            "width": num(d.get("width", 1.0)),
            "oblique": num(d.get("oblique", 0.0)),
            "style": d.get("style", "Standard"),
            "halign": int(d.get("halign", 0)),
            "valign": int(d.get("valign", 0)),
            "text": d.get("text", ""),
            "extrusion": extrusion(e),
        }
    elif t == "MTEXT":
        g = {
            "insert": pt(d.insert),
            "char_height": num(d.get("char_height", 0.0)),
            "width": num(d.get("width", 0.0)),
            "rotation": num(e.get_rotation()),
            "attachment_point": int(d.get("attachment_point", 1)),
            "style": d.get("style", "Standard"),
            "text": e.text,
        }
    elif t == "LWPOLYLINE":
        g = {
            # x, y, start width, end width, bulge
            "points": [[num(v) for v in p] for p in e.get_points("xyseb")],
            "closed": bool(e.closed),
            "const_width": num(d.get("const_width", 0.0)),
            "elevation": num(d.get("elevation", 0.0)),
            "extrusion": extrusion(e),
        }
        if not plus_z(e):
            ocs = e.ocs()
            g["points_wcs"] = [pt(ocs.to_wcs((p[0], p[1], 0.0))) for p in e.get_points("xy")]
    elif t == "SPLINE":
        g = {
            "degree": int(d.get("degree", 3)),
            "closed": bool(e.closed),
            "control_points": [pt(p) for p in e.control_points],
            "knots": [num(k) for k in e.knots],
            "weights": [num(w) for w in e.weights],
            "fit_points": [pt(p) for p in e.fit_points],
        }
    elif t == "POLYLINE":
        mode = e.get_mode()
        g = {
            "mode": {"AcDb2dPolyline": "2d", "AcDb3dPolyline": "3d", "AcDbPolyFaceMesh": "polyface",
                     "AcDbPolygonMesh": "polymesh"}[mode],
            "closed": bool(e.is_closed),
            "extrusion": extrusion(e),
        }
        if mode in ("AcDb2dPolyline", "AcDb3dPolyline"):
            g["vertices"] = [
                pt(v.dxf.location) + [num(v.dxf.get("bulge", 0.0)), num(v.dxf.get("start_width", 0.0)),
                                      num(v.dxf.get("end_width", 0.0))]
                for v in e.vertices
                if not v.dxf.get("flags", 0) & 16  # spline frame control points are not drawn
            ]
            g["elevation"] = num(Vec3(d.get("elevation", (0, 0, 0))).z)
        elif mode == "AcDbPolyFaceMesh":
            faces = []
            for face in e.faces():
                # ezdxf yields the face vertices followed by the face record
                faces.append([pt(v.dxf.location) for v in face[:-1]])
            g["faces"] = faces
        else:
            m, n = int(d.get("m_count", 0)), int(d.get("n_count", 0))
            g["m_count"], g["n_count"] = m, n
            g["closed_m"] = bool(e.is_m_closed)
            g["closed_n"] = bool(e.is_n_closed)
            g["grid"] = [pt(e.get_mesh_vertex((i, j)).dxf.location) for i in range(m) for j in range(n)]
    elif t in ("XLINE", "RAY"):
        g = {"start": pt(d.start), "unit_vector": pt(d.unit_vector)}
    elif t == "INSERT":
        g = {"name": d.name, "insert": pt(d.insert)}
        if not plus_z(e):
            g["extrusion"] = extrusion(e)
            g["insert_wcs"] = pt(e.ocs().to_wcs(d.insert))
        g["xscale"] = num(d.get("xscale", 1.0))
        g["rotation"] = num(d.get("rotation", 0.0))
        g["columns"] = int(d.get("column_count", 1))
        g["rows"] = int(d.get("row_count", 1))
        g["attribs"] = [[a.dxf.tag, a.dxf.text] for a in e.attribs]
    elif t == "DIMENSION":
        g = {"dimtype": int(d.get("dimtype", 0)), "defpoint": pt(d.defpoint),
             "measurement": num(d.get("actual_measurement", 0.0)),
             "text": d.get("text", ""), "style": d.get("dimstyle", "Standard")}
        for code in ("defpoint2", "defpoint3", "defpoint4"):
            if d.hasattr(code):
                g[code] = pt(d.get(code))
    elif t == "LEADER":
        g = {"vertices": [pt(v) for v in e.vertices], "style": d.get("dimstyle", "Standard")}
    elif t == "HATCH":
        g = {"pattern": d.get("pattern_name", ""), "solid": int(d.get("solid_fill", 0)),
             "paths": len(e.paths), "gradient": e.has_gradient_data}
    elif t == "IMAGE":
        g = {"insert": pt(d.insert), "size": [num(d.image_size.x), num(d.image_size.y)],
             "path": e.image_def.dxf.filename if e.image_def is not None else ""}
    elif t == "MLINE":
        g = {"style": d.get("style_name", ""), "vertices": [pt(v.location) for v in e.vertices]}
    elif t == "HELIX":
        g = {"radius": num(d.radius), "turns": num(d.turns), "turn_height": num(d.turn_height),
             "ccw": int(d.handedness)}
    return g


def attr(e, name, default):
    # Some kinds ezdxf keeps as plain tag collections (ACAD_TABLE, ...) have
    # no attribute definitions for the common properties; their layer is
    # left out of the summary and their colour reads as by layer.
    try:
        return e.dxf.get(name, default)
    except ezdxf.DXFAttributeError:
        return default


def properties(e):
    """The other common properties, where the record sets them."""
    out = {}
    for name in ("linetype", "lineweight", "ltscale", "invisible", "thickness"):
        v = attr(e, name, None)
        if v is not None:
            out[name] = v if isinstance(v, str) else num(v)
    raw = attr(e, "transparency", None)
    if raw is not None:
        out["transparency_raw"] = int(raw)
        out["transparency"] = num(e.transparency)
    return out


def colour(e):
    c = {"color": int(attr(e, "color", 256))}
    tc = attr(e, "true_color", None)
    if tc is not None:
        c["true_color"] = list(ezdxf.int2rgb(tc))
    return c


class Dumper:
    def __init__(self):
        self.with_geometry = 0

    def space(self, kind, name, entities):
        out = {"space": kind, "name": name, "count": 0, "kinds": {}, "entities": []}
        for e in entities:
            t = e.dxftype()
            out["count"] += 1
            out["kinds"][t] = out["kinds"].get(t, 0) + 1
            rec = {"type": t, "handle": handle(attr(e, "handle", None))}
            layer = attr(e, "layer", None)
            if layer is not None:
                rec["layer"] = layer
            rec.update(colour(e))
            rec.update(properties(e))
            if self.with_geometry < GEOMETRY_LIMIT:
                self.with_geometry += 1
                rec["geom"] = capped(geometry(e))
            out["entities"].append(rec)
        out["kinds"] = dict(sorted(out["kinds"].items()))
        return out


def layer_props(layer):
    """Colour number (negative when off), true colour, linetype, flags."""
    d = layer.dxf
    out = {
        "name": d.name,
        "color": int(d.get("color", 7)),
        "linetype": d.get("linetype", "Continuous"),
        "frozen": bool(d.get("flags", 0) & 1),
        "locked": bool(d.get("flags", 0) & 4),
    }
    if d.hasattr("true_color"):
        out["true_color"] = list(ezdxf.int2rgb(d.true_color))
    return out


def style_props(style):
    """Font files, fixed height, width factor, oblique angle (degrees) and flags."""
    d = style.dxf
    return {
        "name": d.name,
        "font": d.get("font", ""),
        "bigfont": d.get("bigfont", ""),
        "height": num(d.get("height", 0.0)),
        "width": num(d.get("width", 1.0)),
        "oblique": num(d.get("oblique", 0.0)),
        "vertical": bool(d.get("flags", 0) & 4),
        "backwards": bool(d.get("generation_flags", 0) & 2),
        "upside_down": bool(d.get("generation_flags", 0) & 4),
    }


def is_layout_block(name):
    upper = name.upper()
    return upper.startswith("*MODEL_SPACE") or upper.startswith("*PAPER_SPACE")


def entities_have_handles(path):
    """Whether the ENTITIES section of the file gives its entities handles."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        tags = tagger.binary_tags_loader(data)
        tags = ((t.code, t.value) for t in tags)
    else:
        # Only group codes and ASCII section names matter here; lines are
        # taken in pairs as they come, whatever their line ends.
        lines = [line.strip() for line in data.decode("latin-1").splitlines()]
        tags = ((int(c) if c.lstrip("-").isdigit() else None, v) for c, v in zip(lines[::2], lines[1::2]))
    section, after_section = None, False
    for code, value in tags:
        if after_section and code == 2:
            section = value
        after_section = code == 0 and value == "SECTION"
        if section == "ENTITIES" and code == 5:
            return True
        if code == 0 and value == "ENDSEC" and section == "ENTITIES":
            return False
    return True


def summary(doc, source, file_handles):
    dumper = Dumper()
    layout_names = doc.layouts.names_in_taborder()
    spaces = [dumper.space("model", "Model", doc.modelspace())]
    for name in layout_names:
        if name == "Model":
            continue
        spaces.append(dumper.space("layout", name, doc.layouts.get(name)))
    for block in doc.blocks:
        if is_layout_block(block.name):
            continue
        spaces.append(dumper.space("block", block.name, block))
    return {
        "source": source,
        "dxfversion": doc.dxfversion,
        "encoding": doc.encoding,
        # Old files may carry no entity handles; ezdxf then makes up its own.
        "file_handles": file_handles,
        "geometry_limit": GEOMETRY_LIMIT,
        "list_limit": LIST_LIMIT,
        "layers": [t.dxf.name for t in doc.layers],
        "layer_props": [layer_props(t) for t in doc.layers],
        "linetypes": [t.dxf.name for t in doc.linetypes],
        "text_styles": [t.dxf.name for t in doc.styles],
        "text_style_props": [style_props(t) for t in doc.styles if t.dxf.name],
        "dim_styles": [t.dxf.name for t in doc.dimstyles],
        "blocks": [b.name for b in doc.blocks],
        "block_bases": {b.name: pt(b.block.dxf.get("base_point", (0, 0, 0))) for b in doc.blocks},
        "layouts": layout_names,
        "spaces": spaces,
    }


def main():
    src, dst = sys.argv[1], sys.argv[2]
    try:
        doc = ezdxf.readfile(src)
    except ezdxf.DXFStructureError:
        # Damaged files are read the way ezdxf recovers them.
        from ezdxf import recover

        doc, _ = recover.readfile(src)
    data = summary(doc, src.replace("\\", "/").rsplit("/", 1)[-1], entities_have_handles(src))
    with open(dst, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, separators=(",", ":"), allow_nan=False)
        f.write("\n")


if __name__ == "__main__":
    main()
