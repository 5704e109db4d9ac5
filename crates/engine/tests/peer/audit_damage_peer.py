"""Writes the damaged drawings of the audit tests from corpus copies.

Each corpus file that the reference library reads is given eight kinds of
damage: an INSERT of an undefined block, a repeated handle, an owner (330)
naming nothing, a layer on a missing linetype, $CLAYER naming no layer, a
zero-length LINE, a zero-radius CIRCLE and a DIMENSION without its block.
The reference auditor confirms the damage; its findings and the model-space
entity count go to audit_peer.json next to the damaged files. Run with
Debian's own interpreter from the project root:

    /usr/bin/python3 crates/engine/tests/peer/audit_damage_peer.py
"""
import json
import os

import ezdxf

CORPUS = "../shared/corpus/dwg-dxf"
OUT = "crates/engine/tests/data/audit_peer"
FILES = ["2000_entities-2d.dxf", "r13_v.dxf"]


def damage(doc):
    msp = doc.modelspace()
    msp.new_entity("INSERT", {"name": "NOSUCHBLOCK", "insert": (1, 1, 0)})
    first, second = msp.add_point((2, 2)), msp.add_point((3, 3))
    orphan = msp.add_point((4, 4))
    orphan.dxf.owner = "FFFFF0"
    layer = doc.layers.add("AUDITBROKEN")
    layer.dxf.linetype = "NOSUCHLINETYPE"
    doc.header["$CLAYER"] = "NOSUCHLAYER"
    msp.add_line((5, 5), (5, 5))
    circle = msp.add_circle((6, 6), 1)
    circle.dxf.radius = 0
    msp.new_entity("DIMENSION", {"geometry": "*D9999", "dimtype": 0, "defpoint": (0, 0, 0),
                                 "text_midpoint": (1, 1, 0), "defpoint2": (0, 0, 0),
                                 "defpoint3": (2, 0, 0)})
    return first, second


def write_repeated_handle(path, first, second):
    # The library keeps handles unique in memory, so the repeat is made in
    # the written text: the second point takes the first point's handle.
    with open(path, encoding="utf8") as f:
        lines = f.read().split("\n")
    for i in range(len(lines) - 1):
        if lines[i].strip() == "5" and lines[i + 1].strip() == second:
            lines[i + 1] = first
            break
    with open(path, "w", encoding="utf8") as f:
        f.write("\n".join(lines))


def main():
    os.makedirs(OUT, exist_ok=True)
    report = []
    for name in FILES:
        doc = ezdxf.readfile(os.path.join(CORPUS, name))
        first, second = damage(doc)
        target = os.path.join(OUT, "damaged_" + name)
        doc.saveas(target)
        write_repeated_handle(target, first.dxf.handle, second.dxf.handle)
        damaged = ezdxf.readfile(target)
        count = len(damaged.modelspace())
        auditor = damaged.audit()
        report.append({
            "file": os.path.basename(target),
            "entities": count,
            "ezdxfErrors": sorted({e.code for e in auditor.errors} | {f.code for f in auditor.fixes}),
        })
    with open(os.path.join(OUT, "audit_peer.json"), "w", encoding="utf8") as f:
        json.dump(report, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
