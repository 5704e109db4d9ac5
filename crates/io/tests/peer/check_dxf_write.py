#!/usr/bin/python3
"""The DXF files our writer makes, read by ezdxf.

Runs dxf_write_peer_dump to write the files and their summaries into a
temporary folder, then reads every file with ezdxf.recover.readfile and
checks that the recovery and doc.audit() report no error, that the file's
version is the one we wrote, and that the entity types of every block
record, the table names, the block names and the layouts in tab order equal
what we wrote.

Usage: check_dxf_write.py <dxf_write_peer_dump> [<corpus folder>]
Skips (exit 0, one line) when ezdxf is not installed.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("SKIP: python3-ezdxf is not installed")
    sys.exit(0)

TABLES = {
    "LAYER": "layers",
    "LTYPE": "linetypes",
    "STYLE": "styles",
    "DIMSTYLE": "dimstyles",
    "APPID": "appids",
    "UCS": "ucs",
    "VIEW": "views",
    "VPORT": "viewports",
}


def check_annotations(doc, want):
    """The table with its "*T" block and the dimension with its DIMASSOC."""
    problems = []
    tables = [e for e in doc.modelspace() if e.dxf.handle == want["table"]]
    if len(tables) != 1 or tables[0].dxftype() != "ACAD_TABLE":
        problems.append("no ACAD_TABLE %s" % want["table"])
    else:
        # ezdxf keeps the table's groups as read: the block name in the
        # AcDbBlockReference subclass, the grid in AcDbTable.
        groups = {}
        for sub in tables[0].xtags.subclasses[1:]:
            for t in sub:
                groups.setdefault(t.code, t.value)
        block = doc.blocks.get(groups.get(2, ""))
        if block is None:
            problems.append("ACAD_TABLE: no block %r" % groups.get(2))
        else:
            kinds = set(e.dxftype() for e in block)
            if not {"LINE", "MTEXT"} <= kinds:
                problems.append("ACAD_TABLE block %s holds %s" % (block.name, sorted(kinds)))
        if (groups.get(91), groups.get(92)) != (want["rows"], want["cols"]):
            problems.append("ACAD_TABLE: %s x %s" % (groups.get(91), groups.get(92)))
    dims = [e for e in doc.modelspace() if e.dxf.handle == want["dimension"]]
    if len(dims) != 1:
        problems.append("no DIMENSION %s" % want["dimension"])
        return problems
    xdict = dims[0].get_extension_dict() if dims[0].has_extension_dict else None
    assoc = xdict["ACAD_DIMASSOC"] if xdict is not None and "ACAD_DIMASSOC" in xdict else None
    if assoc is None or assoc.dxftype() != "DIMASSOC":
        problems.append("DIMENSION %s: no DIMASSOC in its extension dictionary" % want["dimension"])
        return problems
    tags = [(t.code, t.value) for t in assoc.xtags.subclasses[-1]]
    mask = [v for c, v in tags if c == 90]
    osnaps = [v for c, v in tags if c == 72]
    targets = [v for c, v in tags if c == 331]
    if mask != [want["mask"]] or osnaps != want["osnaps"] or targets != want["targets"]:
        problems.append("DIMASSOC: mask %s, snaps %s on %s" % (mask, osnaps, targets))
    return problems


def check(path, ours):
    problems = []
    with open(path, "rb") as f:
        binary = f.read(22) == b"AutoCAD Binary DXF\r\n\x1a\x00"
    if binary:
        # The recovery reader takes ASCII files only; binary files go
        # through the ordinary reader, which checks their structure.
        doc = ezdxf.readfile(path)
    else:
        doc, auditor = recover.readfile(path)
        if auditor.has_errors:
            problems.append("recover: " + "; ".join(str(e.message) for e in auditor.errors[:5]))
    audit = doc.audit()
    if audit.has_errors:
        problems.append("audit: " + "; ".join(str(e.message) for e in audit.errors[:5]))
    if doc.dxfversion != ours["version"]:
        problems.append("version %s, ours %s" % (doc.dxfversion, ours["version"]))
    for name, types in ours["spaces"].items():
        block = doc.blocks.get(name)
        if block is None:
            problems.append("no block record %r" % name)
            continue
        theirs = [e.dxftype() for e in block]
        if theirs != types:
            problems.append("space %r: %s, ours %s" % (name, theirs[:20], types[:20]))
    for table, names in ours["tables"].items():
        attr = TABLES.get(table)
        if attr is None:
            continue
        theirs = [entry.dxf.name for entry in getattr(doc, attr)]
        if table == "VPORT":
            theirs = sorted(theirs)
            names = sorted(names)
        if theirs != names:
            problems.append("table %s: %s, ours %s" % (table, theirs[:20], names[:20]))
    theirs = sorted(b.name for b in doc.blocks)
    if theirs != ours["blocks"]:
        problems.append("blocks: %s, ours %s" % (theirs[:20], ours["blocks"][:20]))
    for want in ours.get("expect", []):
        found = [e for e in doc.modelspace() if e.dxf.handle == want["handle"]]
        if len(found) != 1 or found[0].dxftype() != want["type"]:
            problems.append("no %s with handle %s" % (want["type"], want["handle"]))
            continue
        e = found[0]
        if want["type"] == "DIMENSION":
            # The measurement ezdxf works out from the definition points,
            # where it gives a number, against our group 42.
            measured = e.get_measurement()
            kind = e.dxf.dimtype & 15
            if kind in (2, 5):
                # ezdxf gives angles in degrees; group 42 holds radians.
                measured = math.radians(measured)
            if isinstance(measured, float) and abs(measured - want["measurement"]) > 1e-9:
                problems.append("DIMENSION %s: measurement %r, ours %r" % (want["handle"], measured, want["measurement"]))
            if e.get_geometry_block() is None:
                problems.append("DIMENSION %s: no geometry block" % want["handle"])
            continue
        if want["type"] not in ("LINE", "RAY"):
            continue
        if want["type"] == "LINE":
            a, b = e.dxf.start, e.dxf.end
        else:
            a, b = e.dxf.start, e.dxf.unit_vector
        got = [a.x, a.y, b.x, b.y]
        exp = want["a"] + want["b"]
        if any(abs(g - x) > 1e-9 for g, x in zip(got, exp)):
            problems.append("%s %s: %s, ours %s" % (want["type"], want["handle"], got, exp))
    if "expect" in ours and len(doc.modelspace()) != len(ours["expect"]):
        problems.append("model space holds %d entities, ours %d" % (len(doc.modelspace()), len(ours["expect"])))
    if "annotations" in ours:
        problems += check_annotations(doc, ours["annotations"])
    theirs = list(doc.layouts.names_in_taborder())
    if theirs != ours["layouts"]:
        problems.append("layouts: %s, ours %s" % (theirs, ours["layouts"]))
    return problems


def main():
    dump = sys.argv[1]
    corpus = sys.argv[2] if len(sys.argv) > 2 else ""
    with tempfile.TemporaryDirectory() as out:
        args = [dump, out] + ([corpus] if corpus and os.path.isdir(corpus) else [])
        subprocess.run(args, check=True)
        with open(os.path.join(out, "manifest.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        failed = 0
        for ours in manifest:
            path = os.path.join(out, ours["file"])
            try:
                problems = check(path, ours)
            except Exception as e:  # a file ezdxf cannot read at all
                problems = ["read failed: %r" % e]
            if problems:
                failed += 1
                print("FAIL %s" % ours["file"])
                for p in problems:
                    print("    " + p)
        print("%d files checked, %d failed" % (len(manifest), failed))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
