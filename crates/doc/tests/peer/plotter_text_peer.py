"""Writes the expected plotter configuration file texts of the document
tests: each configuration (already in its repaired form) as Python's
json.dumps(obj, indent=2, sort_keys=True, ensure_ascii=False) writes it,
which the program's writer must match byte for byte. Run with Debian's own
interpreter from the project root:

    /usr/bin/python3 crates/doc/tests/peer/plotter_text_peer.py
"""
import json

OUT = "crates/doc/tests/data/plotter_text_peer.json"


def paper(name, width, height, margins):
    return {"name": name, "width": width, "height": height, "margins": margins}


CONFIGS = [
    {
        "name": "ISO A4",
        "description": "",
        "output": "pdf",
        "resolution": 300,
        "orientation": "landscape",
        "defaultPaper": "ISO A4 (210.00 x 297.00 MM)",
        "papers": [paper("ISO A4 (210.00 x 297.00 MM)", 210.0, 297.0, [0.0, 0.0, 0.0, 0.0])],
    },
    {
        "name": "Caf\u00e9 \u65e5\u672c \"Q\" \\ back",
        "description": "two\nlines \u2028 and \u00e9",
        "output": "svg",
        "resolution": 2400,
        "orientation": "portrait",
        "defaultPaper": "Letter",
        "papers": [
            paper("Letter", 215.89999999999998, 279.4, [6.35, 6.35, 6.35, 6.35]),
            paper("Tiny", 1.0, 5080.0, [1e-05, 0.0001, 0.30000000000000004, 12.5]),
            paper("Huge", 5080.0, 5080.0, [1000.0, 1e-300, 123456.0 / 1000, 2.5e-7]),
        ],
    },
    {
        "name": "Empty",
        "description": "",
        "output": "png",
        "resolution": 50,
        "orientation": "landscape",
        "defaultPaper": "",
        "papers": [],
    },
]


def main():
    cases = []
    for config in CONFIGS:
        obj = dict(config)
        obj["plinwarkPlotter"] = 1
        cases.append({"config": config, "text": json.dumps(obj, indent=2, sort_keys=True, ensure_ascii=False)})
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(cases, f, indent=1, ensure_ascii=False)
        f.write("\n")


main()
