"""Writes dim_overrides.dxf: one linear DIMENSION whose style overrides are
stored by ezdxf in the ACAD "DSTYLE" extension list (run with the system
python3 and its python3-ezdxf; the output is checked in)."""
import ezdxf

doc = ezdxf.new("R2010", setup=["linetypes"])
doc.styles.add("Romans", font="romans.shx")
msp = doc.modelspace()
dim = msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(10, 0))
ov = dim.dimension.override()
ov["dimasz"] = 0.35
ov["dimclrd"] = 1
ov["dimtxsty"] = "Romans"
ov["dimblk1"] = "DOT"
ov["dimltype"] = "DASHED"
ov["dimdsep"] = ord(",")
ov["dimtol"] = 1
ov["dimdec"] = 3
ov.commit()
dim.render()
doc.saveas("dim_overrides.dxf")
