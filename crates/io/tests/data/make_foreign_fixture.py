#!/usr/bin/python3
"""Writes foreign_content.dxf: a small DXF 2018 file made by ezdxf holding
what the program does not model, for the round-trip tests.

- a LINE (handle in the output) with XDATA of the application MYAPP and an
  extension dictionary holding an XRECORD under the entry MYAPP_NOTE;
- an XRECORD under a custom root-dictionary entry MYAPP_SETTINGS;
- a MESH and a SHAPE entity in model space.

Run with Debian's python3 (python3-ezdxf): /usr/bin/python3 make_foreign_fixture.py
"""

import os

import ezdxf

doc = ezdxf.new("R2018")
msp = doc.modelspace()
doc.appids.new("MYAPP")

line = msp.add_line((0, 0), (10, 5))
line.set_xdata("MYAPP", [(1000, "kept text"), (1040, 2.5), (1070, 7)])
xdict = line.new_extension_dict()
note = xdict.add_xrecord("MYAPP_NOTE")
note.reset([(1, "note on the line"), (40, 1.25)])

settings = doc.rootdict.add_xrecord("MYAPP_SETTINGS")
settings.reset([(1, "setting"), (70, 3), (10, (1.0, 2.0, 3.0))])

mesh = msp.add_mesh()
with mesh.edit_data() as data:
    data.vertices = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 1)]
    data.faces = [(0, 1, 2, 3)]

msp.add_shape("SQUARE", insert=(3, 4), size=2.0)

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "foreign_content.dxf")
doc.saveas(out)
print(out)
print("line", line.dxf.handle, "mesh", mesh.dxf.handle, "xrecord", settings.dxf.handle, "note", note.dxf.handle)
