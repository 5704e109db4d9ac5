#!/usr/bin/python3
# Writes dims.dxf (dimensions of each kind in the styles "Standard" and
# "ISO-25" with this program's default values) and dims_ezdxf.json: for each
# dimension in file order, ezdxf's measurement text and the end points of the
# lines it renders, each with its role: "ext" (extension line), "dim"
# (dimension line piece) or "center" (centre mark); arrows are blocks there
# and are left out. Run with Debian's own interpreter:
#   /usr/bin/python3 make_dim_fixtures.py
import json
import os

import ezdxf
from ezdxf.tools.text import plain_mtext

HERE = os.path.dirname(os.path.abspath(__file__))

# The program's default "Standard" dimension style and its metric "ISO-25".
STANDARD = dict(dimasz=0.18, dimexo=0.0625, dimexe=0.18, dimtxt=0.18, dimgap=0.09, dimdec=4, dimtad=0,
                dimtih=1, dimtoh=1, dimcen=0.09, dimzin=0, dimtofl=0, dimdsep=46, dimscale=1.0,
                dimlfac=1.0, dimtsz=0.0, dimtix=0, dimsoxd=0, dimatfit=3, dimtmove=0, dimjust=0,
                dimadec=0, dimaunit=0, dimlunit=2, dimclrd=0, dimclre=0, dimclrt=0)
ISO25 = dict(STANDARD, dimasz=2.5, dimexo=0.625, dimexe=1.25, dimtxt=2.5, dimgap=0.625, dimdec=2, dimtad=1,
             dimtih=0, dimtoh=0, dimcen=2.5, dimzin=8, dimtofl=1)


def main():
    doc = ezdxf.new("R2018", setup=False)
    doc.header["$DIMDSEP"] = 46
    for name, values in (("Standard", STANDARD), ("ISO-25", ISO25)):
        style = doc.dimstyles.get(name) if name in doc.dimstyles else doc.dimstyles.new(name)
        for k, v in values.items():
            style.dxf.set(k, v)
    msp = doc.modelspace()
    dims = []
    for style, k in (("Standard", 1.0), ("ISO-25", 10.0)):
        dims.append(msp.add_linear_dim(base=(1.5 * k, 1 * k), p1=(0, 0), p2=(3.0456 * k, 0), dimstyle=style))
        dims.append(msp.add_linear_dim(base=(-1 * k, 1 * k), p1=(0, 0), p2=(0, 2.05 * k), angle=90,
                                       dimstyle=style))
        dims.append(msp.add_aligned_dim(p1=(0, 0), p2=(3 * k, 4 * k), distance=1 * k, dimstyle=style))
        dims.append(msp.add_angular_dim_2l(base=(2 * k, 1 * k), line1=((0, 0), (2 * k, 0)),
                                           line2=((0, 0), (2 * k, 2 * k)), dimstyle=style))
        dims.append(msp.add_radius_dim(center=(0, 0), radius=1.25 * k, angle=30, dimstyle=style))
        dims.append(msp.add_diameter_dim(center=(0, 0), radius=1.25 * k, angle=30, dimstyle=style))
    out = []
    for d in dims:
        d.render()
        dim = d.dimension
        style = STANDARD if dim.dxf.dimstyle == "Standard" else ISO25
        rec = {"handle": dim.dxf.handle, "kind": dim.dimtype, "style": dim.dxf.dimstyle, "lines": [], "text": None,
               "arrow": style["dimasz"], "textHeight": style["dimtxt"]}
        n = 0
        for e in dim.virtual_entities():
            t = e.dxftype()
            if t == "LINE":
                a, b = e.dxf.start.vec2, e.dxf.end.vec2
                if dim.dimtype in (0, 1):
                    role = "ext" if n < 2 else "dim"
                elif dim.dimtype == 2:
                    role = "ext"
                else:
                    mid = (a + b) / 2
                    role = "center" if abs(a.distance(b) - 2 * style["dimcen"]) < 1e-9 and mid.isclose(
                        ezdxf.math.Vec2(0, 0)) else "dim"
                n += 1
                rec["lines"].append({"role": role, "ends": [round(v, 9) for v in (*a, *b)]})
            elif t == "MTEXT":
                rec["text"] = plain_mtext(e.text)
        out.append(rec)
    doc.saveas(os.path.join(HERE, "dims.dxf"))
    with open(os.path.join(HERE, "dims_ezdxf.json"), "w") as f:
        json.dump(out, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
