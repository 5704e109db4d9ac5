#!/usr/bin/python3
# Writes the small DXF fixtures that dxf_compare_test.cpp reads into
# fixtures/, using Debian's python3-ezdxf as the writer, then the JSON
# summary of each through dump_reference.py next to it, and the summaries
# of the shared corpus (every *.dxf of shared/corpus/dwg-dxf beside the
# repository) into corpus/<name>.json.
#
# Run by hand from this directory with Debian's own interpreter (ezdxf is
# installed for it, not for other interpreters on the path):
#
#     /usr/bin/python3 make_fixtures.py
#
# The outputs are checked in; the tests never need ezdxf. Meta data (dates,
# GUIDs) is written fixed and the hash seed pinned so that a re-run gives
# the same bytes.

import os
import subprocess
import sys

import ezdxf
import ezdxf.math
from ezdxf.render.mleader import ConnectionSide
from ezdxf.tools.codepage import toencoding

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")

ezdxf.options.write_fixed_meta_data_for_testing = True


def tables(doc, r12=False):
    """Layers with colours and linetypes, text styles, a dimension style."""
    doc.linetypes.add("PLW_DASHED", pattern=[0.75, 0.5, -0.25], description="Dashed __ __ __")
    doc.linetypes.add("PLW_DOT", pattern=[0.25, 0.0, -0.25], description="Dot . . . .")
    doc.layers.add("Walls", color=1, linetype="PLW_DASHED")
    doc.layers.add("Doors", color=5, linetype="PLW_DOT")
    hidden = doc.layers.add("Hidden", color=8, linetype="Continuous")
    hidden.off()
    doc.layers.add("Frozen", color=30).freeze()
    doc.layers.add("Locked", color=140).lock()
    doc.layers.add("Straße 中", color=2)
    if not r12:
        doc.layers.add("TrueColour", color=3).rgb = (200, 100, 50)
    doc.styles.add("PLW_ROMAN", font="romans.shx")
    doc.styles.add("PLW_ARIAL", font="arial.ttf")
    slanted = doc.styles.add("PLW_SLANT", font="isocp.shx")
    slanted.dxf.height = 2.5
    slanted.dxf.width = 0.75
    slanted.dxf.oblique = 12.5
    slanted.dxf.generation_flags = 2 | 4
    slanted.dxf.bigfont = "bigfont.shx"
    doc.dimstyles.new("PLW_DIM", dxfattribs={"dimtxt": 0.35, "dimasz": 0.25})


def r12_entities(msp):
    msp.add_line((0, 0, 0), (10, 5, 0), dxfattribs={"layer": "Walls"})
    msp.add_line((1.5, -2.25, 3), (-4, 7.125, -1), dxfattribs={"layer": "Doors", "color": 2})
    msp.add_point((3, 4, 5), dxfattribs={"color": 6})
    msp.add_line((2, 2), (3, 1), dxfattribs={"linetype": "PLW_DOT", "ltscale": 2.5, "thickness": 1.5})
    msp.add_line((2, 3), (3, 4), dxfattribs={"invisible": 1, "linetype": "ByBlock"})
    msp.add_circle((2, 3), 1.25, dxfattribs={"layer": "Walls"})
    msp.add_arc((5, 5), 2.5, 30, 120, dxfattribs={"color": 0})
    msp.add_arc((-3, 1), 1.5, 300, 45)
    msp.add_solid([(0, 0), (4, 0), (0, 3), (4, 3)], dxfattribs={"color": 4})
    msp.add_solid([(10, 0), (12, 0), (11, 2)])
    msp.add_trace([(0, 10), (5, 10), (0, 11), (5, 11)])
    msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 1)], dxfattribs={"invisible": 2})
    msp.add_3dface([(5, 5, 0), (6, 5, 0), (6, 6, 0)])
    msp.add_text("Hello", dxfattribs={"height": 0.5, "rotation": 30, "style": "PLW_ROMAN", "insert": (1, 2)})
    t = msp.add_text("Centred", dxfattribs={"height": 0.25, "layer": "Doors"})
    t.set_pos((8, 8), (12, 8), align="CENTER")
    pl = msp.add_polyline2d([(0, 0), (4, 0), (4, 4), (0, 4)], close=True, dxfattribs={"layer": "Walls"})
    pl.vertices[0].dxf.bulge = 0.5
    pl.vertices[1].dxf.start_width = 0.1
    pl.vertices[1].dxf.end_width = 0.3
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6), (7, 1, -2)])
    pf = msp.add_polyface()
    pf.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    pf.append_face([(1, 0, 0), (2, 0, 0), (1, 1, 0)])
    pf.append_face([(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)])
    mesh = msp.add_polymesh((3, 2))
    for m in range(3):
        for n in range(2):
            mesh.set_mesh_vertex((m, n), (m, n, m * n * 0.5))
    # Large coordinates, compared relative to their size.
    msp.add_line((1.0e9, -3.0e10, 0.125), (2.5e11, 7.0e8, -4.0e9))
    msp.add_point((0.5, 0.25, 0), dxfattribs={"angle": 33.0})
    for align in ("ALIGNED", "FIT", "MIDDLE", "TOP_RIGHT"):
        t = msp.add_text(align.title(), dxfattribs={"height": 0.3, "rotation": 10, "width": 0.8, "oblique": 15})
        t.set_pos((0, -3), (6, -2), align=align)
    msp.add_text("%%c25 %%d %%p0.1 %%u", dxfattribs={"height": 0.2, "insert": (0, -6)})
    msp.add_linear_dim(base=(0, -8), p1=(0, -7), p2=(5, -7), dimstyle="PLW_DIM").render()


def modern_entities(msp):
    r12_entities(msp)
    msp.add_line((0, 0), (3, 3), dxfattribs={"true_color": ezdxf.rgb2int((10, 20, 30))})
    msp.add_line((0, 1), (3, 4), dxfattribs={"lineweight": 35})
    msp.add_line((0, 2), (3, 5), dxfattribs={"lineweight": -2})
    msp.add_line((0, 3), (3, 6), dxfattribs={"lineweight": -3})
    for t in (0.0, 0.25, 0.5, 0.95):
        msp.add_circle((t, 0), 0.5).transparency = t
    msp.add_circle((9, 9), 0.5, dxfattribs={"transparency": 0x01000000})
    mt = msp.add_mtext("Direction", dxfattribs={"insert": (3, 3), "char_height": 0.3})
    mt.dxf.text_direction = (0.0, 1.0, 0.0)
    msp.add_ellipse((1, 1, 0), major_axis=(3, 1, 0), ratio=0.5, start_param=0.25, end_param=4.0)
    msp.add_ellipse((10, 1, 2), major_axis=(0, 2, 0), ratio=0.25)
    msp.add_mtext(
        "First line\\PSecond {\\fArial|b1;bold}",
        dxfattribs={"insert": (2, 9), "char_height": 0.4, "width": 6.0, "attachment_point": 5, "style": "PLW_ARIAL"},
    ).set_rotation(15)
    lw = msp.add_lwpolyline(
        [(0, 0, 0.1, 0.2, 0.0), (5, 0, 0.2, 0.2, 1.0), (5, 5, 0.0, 0.0, -0.4142135623730951), (0, 5)],
        format="xyseb",
        close=True,
        dxfattribs={"layer": "Walls", "elevation": 2.5},
    )
    lw.dxf.const_width = 0.0
    msp.add_lwpolyline([(1, 1), (2, 3), (4, 2)], dxfattribs={"const_width": 0.15, "color": 3})
    msp.add_open_spline([(0, 0), (2, 4), (5, 3), (7, 6), (9, 0)], degree=3)
    msp.add_spline(fit_points=[(0, 10), (3, 12), (6, 9), (10, 11)])
    closed = msp.add_spline(fit_points=[(20, 0), (22, 2), (24, 0), (22, -2)])
    closed.closed = True
    msp.add_open_spline([(0, 0, 0), (1, 1, 2), (2, 0, 4), (3, 1, 6)], degree=2)
    msp.add_rational_spline([(0, 0), (1, 2), (3, 2), (4, 0)], weights=[1, 0.5, 2, 1], degree=3)
    msp.add_xline((1, 1, 0), (1, 1, 0))
    msp.add_ray((0, 0, 0), (0, 1, 0), dxfattribs={"color": 1})
    # Object coordinate systems other than the world's.
    down = {"extrusion": (0, 0, -1)}
    msp.add_circle((4, 2, 1), 1.0, dxfattribs=down)
    msp.add_arc((4, 2, 1), 2.0, 10, 80, dxfattribs=down)
    msp.add_ellipse((-5, -5, 0), major_axis=(2, 1, 0), ratio=0.5, start_param=0.5, end_param=2.5,
                    dxfattribs=down)
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (3, 0), (3, 2)], format="xyseb", dxfattribs=down)
    msp.add_text("Mirrored", dxfattribs={"height": 0.3, "rotation": 20, "insert": (6, 6), **down})
    tilted = {"extrusion": (0.0, 0.6, 0.8)}
    msp.add_circle((1, 2, 3), 0.75, dxfattribs=tilted)
    msp.add_arc((1, 2, 3), 0.5, 0, 90, dxfattribs=tilted)
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs=down)
    # Kinds kept whole, and a long multiline text split over several groups.
    msp.add_mtext("Long " * 120 + "end", dxfattribs={"insert": (0, 20), "char_height": 0.25, "width": 30})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (2, 0), (2, 2), (0, 2)], is_closed=True)
    msp.add_leader([(0, 0), (2, 2), (4, 2)])
    msp.add_mline([(0, 30), (5, 30), (5, 35)])
    # Non-ASCII names and text; files before R2007 keep what their code
    # page lacks as \U+ escapes.
    msp.add_line((0, 0), (0, 1), dxfattribs={"layer": "Straße 中"})
    msp.add_text("Größe 25° 中文", dxfattribs={"height": 0.3, "layer": "Straße 中", "insert": (3, -9)})


def version_sample(msp):
    """A few kinds, for the versions that do not carry the whole set."""
    msp.add_line((0, 0), (3, 3), dxfattribs={"true_color": ezdxf.rgb2int((10, 20, 30)), "lineweight": 35})
    msp.add_circle((2, 3), 1.25, dxfattribs={"layer": "Walls"})
    msp.add_arc((5, 5), 2.5, 300, 45, dxfattribs={"color": 0})
    msp.add_ellipse((1, 1, 0), major_axis=(3, 1, 0), ratio=0.5, start_param=0.25, end_param=4.0)
    msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (5, 0), (5, 5)], format="xyseb", close=True)
    msp.add_open_spline([(0, 0), (2, 4), (5, 3), (7, 6)], degree=3)
    msp.add_mtext("First\\PSecond", dxfattribs={"insert": (2, 9), "char_height": 0.4}).set_rotation(15)
    msp.add_text("Größe 25° 中文", dxfattribs={"height": 0.3, "layer": "Straße 中", "rotation": 30})
    msp.add_circle((4, 2, 1), 1.0, dxfattribs={"extrusion": (0, 0, -1)}).transparency = 0.5


def paper_and_blocks(doc, r12=False):
    block = doc.blocks.new("PLW_MARK", base_point=(1, 1))
    block.add_circle((1, 1), 0.5, dxfattribs={"color": 0})
    block.add_line((0, 1), (2, 1), dxfattribs={"layer": "Doors"})
    block.add_text("M", dxfattribs={"height": 0.2, "insert": (0.8, 0.6)})
    block.add_attdef("TAG1", (0, -0.5), dxfattribs={"height": 0.15, "prompt": "Value?"})
    if not r12:
        block.add_lwpolyline([(0, 0), (2, 0), (2, 2)])
    msp = doc.modelspace()
    msp.add_blockref("PLW_MARK", (20, 20), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45})
    ref = msp.add_blockref("PLW_MARK", (30, 20))
    ref.add_auto_attribs({"TAG1": "forty-two"})
    psp = doc.layout("Layout1")
    psp.add_line((0, 0), (100, 50), dxfattribs={"layer": "Walls"})
    psp.add_circle((50, 50), 10)
    psp.add_text("Sheet one", dxfattribs={"height": 2.5, "insert": (10, 5)})
    if not r12:
        sheet2 = doc.layouts.new("Sheet Two")
        sheet2.add_arc((20, 20), 5, 0, 270, dxfattribs={"color": 4})
        sheet2.add_lwpolyline([(0, 0), (10, 0), (10, 10)], dxfattribs={"layer": "Doors"})
        sheet2.add_mtext("Second\\Psheet", dxfattribs={"insert": (30, 30), "char_height": 3})
        # Tab order differs from the order of creation and of the names.
        sheet3 = doc.layouts.new("A Third")
        sheet3.add_point((1, 2))
        sheet2.dxf.taborder, sheet3.dxf.taborder = 3, 2


BARE_R12 = """\
  0
SECTION
  2
ENTITIES
  0
LINE
  8
0
 10
1.5
 20
2.5
 30
0.0
 11
4.0
 21
-1.0
 31
0.0
  0
CIRCLE
  8
Bare
 62
3
 10
1.0
 20
1.0
 40
0.5
  0
TEXT
  8
Bare
 10
0.0
 20
3.0
 40
0.25
  1
bare text
 50
45.0
  0
ENDSEC
  0
EOF
"""


def annotation(doc):
    """Dimensions of every kind (two with style overrides), a leader,
    multileaders with text and block content, hatches (polyline and edge
    paths, a full-circle edge, ANSI31, a gradient), a helix, a multiline,
    block references with attributes, as a grid and mirrored, two images of
    one definition, a tolerance frame and a paper-space viewport."""
    msp = doc.modelspace()
    blk = doc.blocks.new("TAGGED", base_point=(1, 1))
    blk.add_circle((1, 1), 1)
    blk.add_attdef("NAME", (1, 2), dxfattribs={"height": 0.3})
    msp.add_linear_dim(base=(0, 3), p1=(0, 0), p2=(5, 0), dxfattribs={"layer": "Dims"}).render()
    msp.add_linear_dim(base=(8, 3), p1=(8, 0), p2=(8, 5), angle=90,
                       override={"dimtxt": 0.4, "dimasz": 0.3, "dimclrd": 1}).render()
    msp.add_aligned_dim(p1=(0, 10), p2=(4, 13), distance=1).render()
    msp.add_angular_dim_2l(base=(5, 15), line1=((0, 12), (4, 12)), line2=((0, 12), (3, 16))).render()
    msp.add_angular_dim_3p(base=(12, 15), center=(10, 12), p1=(13, 12), p2=(10, 15)).render()
    msp.add_diameter_dim(center=(20, 0), radius=2, angle=30).render()
    msp.add_radius_dim(center=(20, 8), radius=2, angle=60, override={"dimtad": 1}).render()
    msp.add_arc_dim_3p(base=(30, 5), center=(30, 0), p1=(32, 0), p2=(30, 2)).render()
    msp.add_ordinate_x_dim(feature_location=(40, 2), offset=(1, 3), origin=(38, 0)).render()
    msp.add_ordinate_y_dim(feature_location=(40, 2), offset=(3, 1), origin=(38, 0)).render()
    msp.add_leader([(0, -5), (3, -3), (6, -3)], dimstyle="Standard")
    if doc.dxfversion >= "AC1021":
        ml = msp.add_multileader_mtext("Standard")
        ml.set_content("Note\\Pmore", char_height=0.5)
        ml.add_leader_line(ConnectionSide.left, [(40, -10), (42, -8)])
        ml.build(insert=ezdxf.math.Vec2(45, -8))
        mb = msp.add_multileader_block("Standard")
        mb.set_content(name="TAGGED", scale=1.5)
        mb.set_attribute("NAME", "valve")
        mb.add_leader_line(ConnectionSide.right, [(50, -10)])
        mb.build(insert=ezdxf.math.Vec2(47, -12))
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(0, -20), (5, -20, 0.5), (5, -15), (0, -15)], is_closed=True)
    edge = msp.add_hatch()
    edge.set_pattern_fill("ANSI31", scale=2.0, angle=15.0)
    path = edge.paths.add_edge_path()
    path.add_line((10, -20), (15, -20))
    path.add_arc((15, -17.5), 2.5, -90, 90)
    path.add_line((15, -15), (10, -15))
    path.add_ellipse((10, -17.5), (0, 2.5), 0.5, 90, 270)
    if doc.dxfversion >= "AC1018":
        grad = msp.add_hatch()
        grad.set_gradient((255, 0, 0), (0, 0, 255), rotation=30, name="CYLINDER")
        grad.paths.add_polyline_path([(20, -20), (25, -20), (25, -15)], is_closed=True)
    circle = msp.add_hatch(color=5)
    cpath = circle.paths.add_edge_path()
    cpath.add_arc((30, -17.5), 2, 0, 360)
    if doc.dxfversion >= "AC1018":
        msp.add_helix(radius=2, pitch=1.5, turns=3)
    msp.add_mline([(0, -30), (10, -30), (10, -25)])
    ref = msp.add_blockref("TAGGED", (60, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    ref.add_auto_attribs({"NAME": "pump"})
    grid = msp.add_blockref("TAGGED", (60, 10))
    grid.grid(size=(2, 3), spacing=(4, 5))
    mirrored = msp.add_blockref("TAGGED", (2, 3), dxfattribs={"extrusion": (0, 0, -1), "rotation": 30})
    image_def = doc.add_image_def("pictures/site.png", size_in_pixel=(640, 480))
    msp.add_image(image_def, insert=(70, 0), size_in_units=(6.4, 4.8))
    msp.add_image(image_def, insert=(80, 0), size_in_units=(3.2, 2.4))
    msp.new_entity("TOLERANCE", {"insert": (90, 0), "content": "{\\Fgdt;j}%%v0.1", "dimstyle": "Standard"})
    paper = doc.layout("Layout1")
    paper.add_viewport(center=(5, 4), size=(6, 4), view_center_point=(10, 0), view_height=30)


def write(doc, name, fmt="asc"):
    path = os.path.join(FIXTURES, name)
    doc.saveas(path, fmt=fmt)
    return path


def main():
    # ezdxf orders some objects by hashed sets; a fixed hash seed keeps the
    # output the same from run to run.
    if os.environ.get("PYTHONHASHSEED") != "0":
        env = dict(os.environ, PYTHONHASHSEED="0")
        os.execve(sys.executable, [sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)
    os.makedirs(FIXTURES, exist_ok=True)
    written = []

    doc = ezdxf.new("R12")
    tables(doc, r12=True)
    r12_entities(doc.modelspace())
    paper_and_blocks(doc, r12=True)
    written.append(write(doc, "r12_entities.dxf"))

    for version in ["R2000", "R2004", "R2007", "R2010", "R2013", "R2018"]:
        doc = ezdxf.new(version)
        tables(doc)
        if version in ("R2000", "R2018"):
            modern_entities(doc.modelspace())
        else:
            version_sample(doc.modelspace())
        paper_and_blocks(doc)
        written.append(write(doc, f"{version.lower()}_entities.dxf"))
        if version in ("R2000", "R2018"):
            written.append(write(doc, f"{version.lower()}_binary.dxf", fmt="bin"))

    # The annotation kinds.
    for version in ["R2000", "R2018"]:
        doc = ezdxf.new(version, setup=True)
        doc.layers.add("Dims", color=2)
        annotation(doc)
        written.append(write(doc, f"{version.lower()}_annotation.dxf"))

    # A legacy code page: the layer name and a text hold characters outside
    # ASCII, stored in Windows-1252.
    doc = ezdxf.new("R12")
    doc.header["$DWGCODEPAGE"] = "ANSI_1252"
    doc.layers.add("Grün Ära", color=3)
    doc.styles.add("Schrift", font="txt.shx")
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1), dxfattribs={"layer": "Grün Ära"})
    msp.add_text("Größe 5 °C", dxfattribs={"layer": "Grün Ära", "height": 0.5, "style": "Schrift"})
    written.append(write(doc, "r12_codepage_1252.dxf"))

    # Other code pages: Cyrillic and Japanese (a double-byte code page) in
    # R12, Greek in R2000.
    for version, codepage, layer, text, name in [
        ("R12", "ANSI_1251", "Слой Стены", "Размер 5 мм", "r12_codepage_1251.dxf"),
        ("R12", "ANSI_932", "レイヤー壁", "寸法 テキスト", "r12_codepage_932.dxf"),
        ("R2000", "ANSI_1253", "Στρώμα Τοίχοι", "Κείμενο μέγεθος", "r2000_codepage_1253.dxf"),
    ]:
        doc = ezdxf.new(version)
        doc.header["$DWGCODEPAGE"] = codepage
        doc.encoding = toencoding(codepage)  # ezdxf writes with this one
        doc.layers.add(layer, color=4)
        msp = doc.modelspace()
        msp.add_line((0, 0), (1, 1), dxfattribs={"layer": layer})
        msp.add_text(text, dxfattribs={"layer": layer, "height": 0.5})
        written.append(write(doc, name))

    # Binary R12.
    doc = ezdxf.new("R12")
    tables(doc, r12=True)
    r12_entities(doc.modelspace())
    written.append(write(doc, "r12_binary.dxf", fmt="bin"))

    # The shapes other writers give: CR LF line ends with padded group
    # codes, and a bare R12 file holding nothing but an ENTITIES section.
    with open(os.path.join(FIXTURES, "r2004_entities.dxf"), "rb") as f:
        lines = f.read().split(b"\n")
    padded = [(b"%3d" % int(x) if i % 2 == 0 and x.strip().lstrip(b"-").isdigit() else x) for i, x in enumerate(lines)]
    path = os.path.join(FIXTURES, "r2004_crlf.dxf")
    with open(path, "wb") as f:
        f.write(b"\r\n".join(padded))
    written.append(path)
    # Comment groups (999), which some writers add.
    with open(os.path.join(FIXTURES, "r2010_entities.dxf"), "rb") as f:
        text = f.read()
    text = b"999\nwritten for the reader tests\n" + text
    text = text.replace(b"  0\nLINE\n", b"999\na comment before a line\n  0\nLINE\n", 1)
    path = os.path.join(FIXTURES, "r2010_comments.dxf")
    with open(path, "wb") as f:
        f.write(text)
    written.append(path)
    path = os.path.join(FIXTURES, "r12_entities_only.dxf")
    with open(path, "w", newline="\n") as f:
        f.write(BARE_R12)
    written.append(path)

    dump = os.path.join(HERE, "dump_reference.py")
    for path in written:
        out = os.path.splitext(path)[0] + ".json"
        subprocess.run([sys.executable, dump, path, out], check=True)

    corpus = os.path.normpath(os.path.join(HERE, "../../../../../../shared/corpus/dwg-dxf"))
    os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
    if os.path.isdir(corpus):
        for name in sorted(os.listdir(corpus)):
            if name.lower().endswith(".dxf"):
                out = os.path.join(HERE, "corpus", os.path.splitext(name)[0] + ".json")
                subprocess.run([sys.executable, dump, os.path.join(corpus, name), out], check=True)


if __name__ == "__main__":
    main()
