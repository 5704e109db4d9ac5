"""Prints the text of the TEXT entities of each DXF file given, one line per
file, the texts joined by "|" with their "\\U+XXXX" escapes decoded. Used by
the writer tests to check that ezdxf reads the files we write."""
import sys

import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode

for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    print("|".join(decode_dxf_unicode(e.dxf.text) for e in doc.modelspace().query("TEXT")))
