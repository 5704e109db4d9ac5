#!/usr/bin/python3
"""Writes xdata_lists.dxf: PLINWARK lists written by ezdxf, read back by the
extension-data tests.

A LINE carries the dimension lists ASSOC, MARKS and ARCLEN; a CIRCLE carries
the viewport lists VPFROZEN and VPCOLORS (one pair with a colour that does not
parse) next to the group of another application.

Run with Debian's interpreter: /usr/bin/python3 make_xdata_fixture.py
"""
import ezdxf

doc = ezdxf.new("R2010")
doc.appids.new("PLINWARK")
doc.appids.new("OTHERAPP")
msp = doc.modelspace()

line = msp.add_line((0, 0), (1, 0))
line.set_xdata("PLINWARK", [
    (1000, "ARCLEN"), (1002, "{"), (1010, (3.0, 4.0, 0.0)), (1002, "}"),
    (1000, "ASSOC"), (1002, "{"),
    (1002, "{"), (1000, "p13"), (1005, "2A"), (1070, 1), (1002, "}"),
    (1002, "{"), (1000, "p14"), (1005, "2B"), (1070, 5), (1005, "2C"), (1002, "}"),
    (1002, "}"),
    (1000, "MARKS"), (1002, "{"),
    (1000, "BREAK"), (1010, (1.0, 2.0, 0.0)), (1040, 0.5), (1070, 1),
    (1002, "}"),
])

circle = msp.add_circle((0, 0), 1)
circle.set_xdata("PLINWARK", [
    (1000, "VPFROZEN"), (1002, "{"), (1000, "Walls"), (1000, "Doors"), (1002, "}"),
    (1000, "VPCOLORS"), (1002, "{"), (1000, "Walls"), (1000, "red"),
    (1000, "Doors"), (1000, "sunset"), (1002, "}"),
])
circle.set_xdata("OTHERAPP", [(1000, "kept apart")])

doc.saveas("xdata_lists.dxf")
