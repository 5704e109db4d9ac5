"""Writes the expected values of the user linetype and pattern file tests
from the reference library.

The pattern file is read by ezdxf.tools.pattern.parse, which gives each line
family its angle, origin, delta (turned by the family's angle) and dashes.
Each linetype's pattern line is read by
ezdxf.tools.complex_ltype.lin_compiler; its lengths and text parts are laid
out as elements, a text part sitting in the element before it (or in a new
zero-length element when there is none). Run with Debian's own interpreter
from the project root:

    /usr/bin/python3 crates/doc/tests/peer/user_files_peer.py
"""
import json

from ezdxf.tools import pattern
from ezdxf.tools.complex_ltype import lin_compiler

DATA = "crates/doc/tests/data/user_files"
OUT = "crates/doc/tests/data/user_files_peer.json"


def linetypes(text):
    name = None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("*"):
            name = line[1:].split(",", 1)[0].strip()
            continue
        elements = []
        for tag in lin_compiler(line):
            if hasattr(tag, "code"):
                elements.append({"length": tag.value})
                continue
            options = {t.code: t.value for t in tag.tags}
            if not elements or "text" in elements[-1]:
                elements.append({"length": 0.0})
            elements[-1].update(
                {
                    "text": tag.value,
                    "style": tag.font,
                    "scale": options[46],
                    "rotationDeg": options[50],
                    "x": options[44],
                    "y": options[45],
                }
            )
        yield {"name": name, "elements": elements}


def patterns(text):
    for name, lines in pattern.parse(text).items():
        yield {
            "name": name.upper(),
            "lines": [
                {"angle": a, "origin": list(o), "delta": list(d), "dashes": list(dashes)}
                for a, o, d, dashes in lines
            ],
        }


def main():
    with open(f"{DATA}/peer.lin", encoding="utf-8") as f:
        lin = list(linetypes(f.read()))
    with open(f"{DATA}/peer.pat", encoding="utf-8") as f:
        pat = list(patterns(f.read()))
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump({"linetypes": lin, "patterns": pat}, f, indent=1)
        f.write("\n")


main()
