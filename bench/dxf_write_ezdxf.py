#!/usr/bin/python3
"""ezdxf's saveas on the entity mix of dxf_write_bench, for comparison.

Builds the same mix (300,000 lines, 100,000 circles, 100,000 light-weight
polylines of ten vertices, 50,000 texts, scaled by the argument in per cent,
default 18: about 100,000 entities) in a new 2018 document and times saveas
as ASCII and as binary DXF, printing MB/s of the file written. Run it in the
same session as dxf_write_bench:

    /usr/bin/python3 bench/dxf_write_ezdxf.py [percent]
"""

import os
import sys
import tempfile
import time

import ezdxf


def build(percent):
    doc = ezdxf.new("R2018")
    for k in range(8):
        doc.layers.add("L%d" % k)
    msp = doc.modelspace()
    n = 0

    def attribs():
        nonlocal n
        n += 1
        return {"layer": "L%d" % (n % 8), "color": 1 + n % 7}

    for k in range(300_000 * percent // 100):
        x, y = (k % 1000) * 3.25, (k // 1000) * 2.5
        msp.add_line((x, y), (x + 1.125, y + 0.75), dxfattribs=attribs())
    for k in range(100_000 * percent // 100):
        msp.add_circle(((k % 500) * 7.5, (k // 500) * 4.0), 1.5 + (k % 7) * 0.25, dxfattribs=attribs())
    for k in range(100_000 * percent // 100):
        pts = [((k % 300) * 9.0 + v * 0.875, (k // 300) * 3.0 + (v % 2) * 0.625, 0, 0,
                0.41421356237309503 if v == 4 else 0.0) for v in range(10)]
        msp.add_lwpolyline(pts, close=k % 2 == 0, dxfattribs=attribs())
    for k in range(50_000 * percent // 100):
        msp.add_text("Note %d" % k, height=2.5, dxfattribs=attribs()).set_placement(((k % 200) * 11.0, (k // 200) * 5.0))
    return doc


def main():
    percent = int(sys.argv[1]) if len(sys.argv) > 1 else 18
    doc = build(percent)
    entities = len(doc.modelspace())
    with tempfile.TemporaryDirectory() as out:
        for form in ("asc", "bin"):
            path = os.path.join(out, "mix_%s.dxf" % form)
            start = time.perf_counter()
            doc.saveas(path, fmt=form)
            seconds = time.perf_counter() - start
            size = os.path.getsize(path)
            print("ezdxf saveas %s: %d entities, %.1f MB in %.2f s: %.2f MB/s"
                  % ("ASCII" if form == "asc" else "binary", entities, size / 1e6, seconds, size / 1e6 / seconds))


if __name__ == "__main__":
    main()
