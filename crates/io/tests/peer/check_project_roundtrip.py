#!/usr/bin/python3
"""A DXF written by ezdxf, taken through the native project and back.

Writes a DXF with ezdxf (lines, circles, arcs, a polyline, texts, on two
layers), runs project_peer_roundtrip to read it, save it as .brenk, reopen
the project and save it as DXF, then reads both DXF files with ezdxf and
checks that the model space holds the same entities: the same types in the
same order, on the same layers, with the same geometry. The project itself
must parse with Python's json module and with jq (when installed), its
envelope keys in the order the writer keeps.

Usage: check_project_roundtrip.py <project_peer_roundtrip>
Skips (exit 0, one line) when ezdxf is not installed.
"""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import ezdxf
except ImportError:
    print("SKIP: python3-ezdxf is not installed")
    sys.exit(0)


def summary(path):
    doc = ezdxf.readfile(path)
    out = []
    for e in doc.modelspace():
        kind = e.dxftype()
        row = {"type": kind, "layer": e.dxf.layer}
        if kind == "LINE":
            row["geometry"] = list(e.dxf.start) + list(e.dxf.end)
        elif kind == "CIRCLE":
            row["geometry"] = list(e.dxf.center) + [e.dxf.radius]
        elif kind == "ARC":
            row["geometry"] = list(e.dxf.center) + [e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle]
        elif kind == "LWPOLYLINE":
            row["geometry"] = [c for p in e.get_points("xyb") for c in p] + [float(e.closed)]
        elif kind == "TEXT":
            row["geometry"] = list(e.dxf.insert) + [e.dxf.height]
            row["text"] = e.dxf.text
        out.append(row)
    return out


def same(a, b):
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        for key in ("type", "layer", "text"):
            if x.get(key) != y.get(key):
                return False
        gx, gy = x.get("geometry", []), y.get("geometry", [])
        if len(gx) != len(gy) or any(not math.isclose(p, q, rel_tol=1e-9, abs_tol=1e-9) for p, q in zip(gx, gy)):
            return False
    return True


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        original = os.path.join(tmp, "ezdxf.dxf")
        doc = ezdxf.new("R2013")
        doc.layers.add("Walls", color=3)
        msp = doc.modelspace()
        msp.add_line((0, 0), (10, 10))
        msp.add_line((1.25, -3.5, 0), (7.75, 2.0, 0), dxfattribs={"layer": "Walls"})
        msp.add_circle((5, 5), 2.5)
        msp.add_arc((-4, 3), 1.5, 30, 200, dxfattribs={"layer": "Walls"})
        msp.add_lwpolyline([(0, 0, 0), (4, 0, 0.5), (4, 3, 0), (0, 3, 0)], format="xyb", close=True)
        msp.add_text("Plan", dxfattribs={"height": 2.5, "insert": (1, 12)})
        doc.saveas(original)

        project = os.path.join(tmp, "plan.brenk")
        again = os.path.join(tmp, "again.dxf")
        run = subprocess.run([tool, original, project, again], capture_output=True, text=True)
        if run.returncode != 0:
            print("FAIL: " + run.stderr.strip())
            return 1
        with open(project, "rb") as f:
            envelope = json.loads(f.read())
        if list(envelope)[:3] != ["format", "version", "solid_units"]:
            print("FAIL: the project's envelope keys are out of order: %s" % list(envelope))
            return 1
        if list(envelope) != ["format", "version", "solid_units", "drawing"]:
            print("FAIL: unexpected envelope keys: %s" % list(envelope))
            return 1
        if shutil.which("jq"):
            jq = subprocess.run(["jq", ".", project], capture_output=True)
            if jq.returncode != 0:
                print("FAIL: jq does not parse the project: " + jq.stderr.decode(errors="replace").strip())
                return 1
        before, after = summary(original), summary(again)
        if not same(before, after):
            print("FAIL: ezdxf reads other entities after the project round trip")
            print(json.dumps(before))
            print(json.dumps(after))
            return 1
        print("OK: %d entities through the native project" % len(before))
        return 0


sys.exit(main())
