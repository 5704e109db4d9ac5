#!/usr/bin/python3
"""DXF files read by us and written again, compared with ezdxf's reading of
the files they were read from: what the program does not model comes back.

Runs dxf_write_peer_dump and takes every file of its manifest that names a
source file (the corpus DXFs, the foreign-content fixture, the session
round trip of example_2018.dxf), each written as 2000 and 2018, ASCII and
binary. For each it checks with ezdxf:

- recovery and audit report no errors; handles are unique, $HANDSEED lies
  above them, every XDATA application has an APPID record;
- per layout, every entity handle of the source is there with its type;
- per object type, the number of objects equals the source's.

Allowed differences, printed as ALLOWED lines: our reader's conversions
(2D POLYLINE to LWPOLYLINE, mesh POLYLINE to 3DFACEs), entities of the kinds
the writer leaves out, the overall paper viewport the writer adds to a layout
without one, multileaders written before 2007 as leader, text and block, the entity types of the first releases that no 2000
file holds, objects the writer rebuilds from the model and objects that are
dropped on purpose (below ACAD_DIMASSOC, ACAD_SORTENTS and
ACDBCONTEXTDATAMANAGER).

Usage: check_dxf_roundtrip.py <dxf_write_peer_dump> [<corpus folder>]
Skips (exit 0, one line) when ezdxf is not installed.
"""

import collections
import json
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

# Entity kinds the writer leaves out of a file for now.
LEFT_OUT = {"DIMENSION", "LEADER", "MULTILEADER", "MLEADER", "HATCH", "VIEWPORT", "IMAGE", "ACAD_TABLE",
            "TOLERANCE", "MLINE"}
# Types of the first releases that no file of release 2000 or later holds.
ANCIENT = {"3DLINE", "REPEAT", "ENDREP"}
# Objects the writer writes from the model, or the capture drops on purpose.
REBUILT = {"LAYOUT", "GROUP", "SCALE", "MLINESTYLE", "MLEADERSTYLE", "TABLESTYLE", "ACDBPLACEHOLDER",
           "DICTIONARY", "ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "PLOTSETTINGS", "IMAGEDEF", "IMAGEDEF_REACTOR",
           "RASTERVARIABLES", "SORTENTSTABLE", "DIMASSOC", "XRECORD",
           # The cell style map of a table style, which the writer writes.
           "CELLSTYLEMAP",
           # The sun of the active viewport record, which the writer writes
           # anew: owned by the record itself, not by its dictionary.
           "SUN"}


def load(path):
    with open(path, "rb") as f:
        binary = f.read(22) == b"AutoCAD Binary DXF\r\n\x1a\x00"
    if binary:
        return ezdxf.readfile(path), []
    doc, auditor = recover.readfile(path)
    return doc, [str(e.message) for e in auditor.errors]


def ascii_tags(path):
    """The (code, text) pairs of an ASCII file."""
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "replace").splitlines()
    return [(int(lines[k]), lines[k + 1].strip()) for k in range(0, len(lines) - 1, 2)]


def structure(path):
    problems = []
    tags = ascii_tags(path)
    handles = collections.Counter()
    seed = None
    apps = set()
    used = set()
    table = None
    for k, (code, text) in enumerate(tags):
        if code == 9 and text == "$HANDSEED" and k + 1 < len(tags):
            seed = int(tags[k + 1][1], 16)
            continue
        if code in (5, 105) and not (k > 0 and tags[k - 1] == (9, "$HANDSEED")):
            handles[int(text, 16)] += 1
        if code == 0:
            table = text
        if table == "APPID" and code == 2:
            apps.add(text.upper())
        if code == 1001:
            used.add(text.upper())
    dup = [hex(h) for h, n in handles.items() if n > 1]
    if dup:
        problems.append("handles used twice: %s" % dup[:10])
    if seed is None or seed <= max(handles):
        problems.append("$HANDSEED %s not above %s" % (seed, hex(max(handles))))
    if used - apps:
        problems.append("XDATA without APPID: %s" % sorted(used - apps))
    return problems


def layouts(doc):
    out = {}
    for layout in doc.layouts:
        out[layout.name] = {e.dxf.handle.upper(): e.dxftype() for e in layout}
    return out


def own_objects(doc):
    """Handles of the program's own objects: what the root entries PLINWARK*
    and the extension dictionaries lead to is its own or rebuilt."""
    own = set()
    for name, obj in doc.rootdict.items():
        if name.upper().startswith("PLINWARK") and hasattr(obj, "dxf"):
            own.add(obj.dxf.handle)
    return own


def object_counts(doc):
    own = own_objects(doc)
    return collections.Counter(o.dxftype() for o in doc.objects if o.dxf.handle not in own)


def paper_viewport(e):
    """Whether an entity is the overall paper viewport our writer puts into
    a layout that has none: it carries the program's PAPERVIEW mark."""
    if e is None or not e.has_xdata("PLINWARK"):
        return False
    texts = [v for c, v in e.get_xdata("PLINWARK") if c == 1000]
    return bool(texts) and str(texts[0]).strip().upper() == "PAPERVIEW"


def compare(source, ours, added, allowed):
    problems = []
    src_layouts = layouts(source)
    our_layouts = layouts(ours)
    if source.dxfversion <= "AC1009" or not source.dxfversion.startswith("AC1"):
        # Files before 2000 may have no handles, and readers number their
        # entities each their own way: the types are compared.
        allowed.add("release 12 or older: entity types compared, not handles")
        for name, src in src_layouts.items():
            want = collections.Counter(src.values())
            got = collections.Counter(our_layouts.get(name, {}).values())
            for t in sorted(set(want) | set(got)):
                if want[t] == got[t]:
                    continue
                if t in ("POLYLINE", "LWPOLYLINE", "3DFACE") or (t in LEFT_OUT | ANCIENT and got[t] == 0):
                    allowed.add("%s: %d %s, ours %d" % (name, want[t], t, got[t]))
                else:
                    problems.append("%s: %d %s, ours %d" % (name, want[t], t, got[t]))
        return problems
    for name, src in src_layouts.items():
        mine = our_layouts.get(name)
        if mine is None:
            if src:
                problems.append("layout %r missing" % name)
            continue
        for h, t in src.items():
            got = mine.get(h)
            if got == t:
                continue
            if got == "LWPOLYLINE" and t == "POLYLINE":
                allowed.add("2D POLYLINE read as LWPOLYLINE")
            elif got in (None, "3DFACE") and t == "POLYLINE":
                allowed.add("mesh POLYLINE read as 3DFACEs")
            elif got is None and t in LEFT_OUT:
                allowed.add("%s left out by the writer" % t)
            elif got is None and t in ANCIENT:
                allowed.add("%s of the first releases not written" % t)
            else:
                problems.append("%s: %s %s is %s" % (name, t, h, got))
        # Before 2007 a multileader is written as the leader, text and block
        # that show it, under handles of their own.
        replaced = ours.dxfversion < "AC1021" and "MULTILEADER" in src.values()
        for h, t in mine.items():
            if h in src or h in added:
                continue
            if t == "3DFACE":
                allowed.add("3DFACEs of a mesh POLYLINE")
            elif t == "VIEWPORT" and paper_viewport(ours.entitydb.get(h)):
                allowed.add("the writer's overall paper viewport of a layout")
            elif replaced and t in ("LEADER", "MTEXT", "INSERT"):
                allowed.add("MULTILEADER written as %s before 2007" % t)
            else:
                problems.append("%s: %s %s not in the source" % (name, t, h))
    src_objects = object_counts(source)
    our_objects = object_counts(ours)
    for t in sorted(set(src_objects) | set(our_objects)):
        if src_objects[t] == our_objects[t]:
            continue
        if t in REBUILT:
            allowed.add("%s objects rebuilt or dropped (%d, ours %d)" % (t, src_objects[t], our_objects[t]))
        else:
            problems.append("%d %s objects, ours %d" % (src_objects[t], t, our_objects[t]))
    return problems


def fixture(doc):
    """What the foreign-content fixture must keep."""
    problems = []
    line = doc.entitydb.get("30")
    if line is None or line.dxftype() != "LINE":
        return ["no LINE 30"]
    if not line.has_xdata("MYAPP") or [tuple(t) for t in line.get_xdata("MYAPP")] != [
            (1000, "kept text"), (1040, 2.5), (1070, 7)]:
        problems.append("MYAPP XDATA of the line: %s" % (line.get_xdata("MYAPP") if line.has_xdata("MYAPP") else None))
    if not line.has_extension_dict or "MYAPP_NOTE" not in line.get_extension_dict():
        problems.append("no MYAPP_NOTE in the line's extension dictionary")
    else:
        note = line.get_extension_dict()["MYAPP_NOTE"]
        if note.dxftype() != "XRECORD" or [tuple(t) for t in note.tags] != [(1, "note on the line"), (40, 1.25)]:
            problems.append("MYAPP_NOTE: %s" % note)
    settings = doc.rootdict.get("MYAPP_SETTINGS")
    if settings is None or settings.dxftype() != "XRECORD" or settings.tags[0] != (1, "setting"):
        problems.append("MYAPP_SETTINGS: %s" % settings)
    return problems


def same_entities(source, ours, types):
    """The source's entities of these types are unchanged."""
    problems = []
    for e in source.modelspace():
        if e.dxftype() not in types:
            continue
        mine = ours.entitydb.get(e.dxf.handle)
        if mine is None:
            problems.append("%s %s missing" % (e.dxftype(), e.dxf.handle))
            continue
        # Handles that point elsewhere are renumbered: their targets must
        # be there and of the same type.
        a = {k: v for k, v in e.dxf.all_existing_dxf_attribs().items() if k not in ("owner", "handle")}
        b = {k: v for k, v in mine.dxf.all_existing_dxf_attribs().items() if k not in ("owner", "handle")}
        for k in [k for k in a if k.endswith("_handle")]:
            ta = source.entitydb.get(a.pop(k))
            tb = ours.entitydb.get(b.pop(k, None) or "0")
            if ta is not None and (tb is None or tb.dxftype() != ta.dxftype()):
                problems.append("%s %s: %s points at %s, ours at %s" % (e.dxftype(), e.dxf.handle, k, ta.dxftype(),
                                                                       tb.dxftype() if tb is not None else None))
        if a != b:
            problems.append("%s %s: %s, ours %s" % (e.dxftype(), e.dxf.handle, a, b))
        if e.dxftype() == "3DSOLID" and list(e.sat) != list(mine.sat):
            problems.append("3DSOLID %s: ACIS data differs" % e.dxf.handle)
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
        checked = 0
        sources = {}
        for ours in manifest:
            if "source" not in ours:
                continue
            checked += 1
            path = os.path.join(out, ours["file"])
            allowed = set()
            try:
                src = ours["source"]
                if src not in sources:
                    sources[src] = load(src)[0]
                doc, errors = load(path)
                problems = ["recover: " + e for e in errors[:5]]
                audit = doc.audit()
                problems += ["audit: " + str(e.message) for e in audit.errors[:5]]
                if "_ascii" in ours["file"]:
                    problems += structure(path)
                problems += compare(sources[src], doc, set(h.upper() for h in ours.get("added", [])), allowed)
                if ours["file"].startswith("foreign_content"):
                    problems += fixture(doc)
                if ours["file"].startswith("session_"):
                    problems += same_entities(sources[src], doc, {"LIGHT", "3DSOLID"})
                    for h in ours.get("added", []):
                        e = doc.entitydb.get(h)
                        if e is None or e.dxftype() != "LINE":
                            problems.append("no typed LINE %s" % h)
                    if not ours.get("added"):
                        problems.append("the session added no line")
            except Exception as e:  # a file ezdxf cannot read at all
                problems = ["read failed: %r" % e]
            for a in sorted(allowed):
                print("ALLOWED %s: %s" % (ours["file"], a))
            if problems:
                failed += 1
                print("FAIL %s" % ours["file"])
                for p in problems:
                    print("    " + p)
        print("%d files checked, %d failed" % (checked, failed))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
