# Reads a DXF file with ezdxf, audits it and prints one line per entity:
# type, layer, colour and its main values. Exit status 1 on audit errors.
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for error in auditor.errors:
    print("error", error.message)
for e in doc.modelspace():
    t = e.dxftype()
    values = []
    if t == "LINE":
        values = [e.dxf.start, e.dxf.end]
    elif t in ("ARC", "CIRCLE"):
        values = [e.dxf.center, e.dxf.radius]
        if t == "ARC":
            values += [e.dxf.start_angle, e.dxf.end_angle]
    elif t == "POLYLINE":
        values = [tuple(v.dxf.location) for v in e.vertices] + [e.is_closed]
    elif t == "SOLID":
        values = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
    elif t == "TEXT":
        values = [e.dxf.insert, e.dxf.height, e.dxf.rotation, e.dxf.halign, e.dxf.valign, e.dxf.text]
    print(t, e.dxf.layer, e.dxf.get("color"), *[str(tuple(v)) if hasattr(v, "x") else str(v) for v in values])
sys.exit(1 if auditor.errors else 0)
