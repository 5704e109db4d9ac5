"""Writes the DXF fixtures of the tag reader tests with ezdxf.

Each drawing is saved twice, as ASCII and as binary DXF, so that the tests can
check that both forms read to the same tags. Run from this folder with
Debian's interpreter:

    /usr/bin/python3 make_fixtures.py
"""
import ezdxf

# Reproducible files: no save time or random GUIDs.
ezdxf.options.write_fixed_meta_data_for_testing = True


def drawing(version, texts, encoding=None):
    doc = ezdxf.new(version)
    if encoding:
        doc.encoding = encoding  # also sets $DWGCODEPAGE
    doc.appids.new("PLINWARK_TEST")
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 5))
    line.set_xdata("PLINWARK_TEST", [
        (1000, "marker"),
        (1004, bytes([0x00, 0x01, 0xAB, 0xFF])),
        (1040, 0.1),
        (1070, -7),
        (1071, 123456789),
    ])
    msp.add_circle((1, 2), 3.5)
    msp.add_arc((0, 0), 1.25, 15, 270)
    for i, text in enumerate(texts):
        msp.add_text(text, dxfattribs={"insert": (0, -i), "height": 0.25})
    return doc


def save(doc, name):
    doc.saveas(f"{name}.dxf")
    doc.saveas(f"{name}_bin.dxf", fmt="bin")


# R12: one-byte group codes in binary, text in windows-1252.
save(drawing("R12", ["Caf\u00e9"]), "r12")
# R2000 in a legacy code page other than the default one.
save(drawing("R2000", ["\u041f\u0440\u0438\u0432\u0435\u0442"], "cp1251"), "r2000_cp1251")
# R2018: UTF-8 text, characters beyond the basic plane included.
save(drawing("R2018", ["Caf\u00e9", "\u6f22\u5b57 \U0001F600"]), "r2018")
