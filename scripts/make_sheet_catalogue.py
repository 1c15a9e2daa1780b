#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Builds the catalogue of label sheet products (data/labelsheets.tsv).

Run by hand when a source changes; the build only reads the result.

Sources (the measurements are facts, taken as the sources state them):
  --glabels DIR       the template files of glabels (Debian package glabels-data,
                      /usr/share/libglabels-3.0/templates): lengths in points
                      unless a unit is given, a layout origin (x0, y0) and a pitch
                      (dx, dy)
  --libreoffice FILE  LibreOffice's label list (package libreoffice-common,
                      /usr/lib/libreoffice/share/labels/labels.xml): 1/100 mm

Only rectangular labels on one regular grid of A4, A5 or Letter paper are
taken, and only where the labels neither overlap nor run off the paper (a
pitch below the label's size is a slip in the source); their number is told.
Label printer media (gLabels' size "Other" of the label printer makers, one
label a template) are taken as rolls: paper "Roll", the page one label. Where both sources list a product (same brand and number), the entry
measured in millimetres is kept over one converted from points; between two
such, LibreOffice's.

Output: tab-separated, one product a line, lengths in mm:
  brand part description paper paper_width paper_height width height
  across down left top pitch_x pitch_y source
"""

import argparse
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

PAPERS = {  # name: (width, height) in mm, portrait
    "A4": (210.0, 297.0),
    "A5": (148.0, 210.0),
    "Letter": (215.9, 279.4),
}
GLABELS_PAPER = {"A4": "A4", "A5": "A5", "US-Letter": "Letter"}
ROLL_BRANDS = {"dymo", "brother", "zebra"}  # makers of label printers fed from a roll
UNIT_MM = {"pt": 25.4 / 72, "mm": 1.0, "cm": 10.0, "in": 25.4, "pc": 25.4 / 6}

HEADER = ["brand", "part", "description", "paper", "paper_width", "paper_height", "width", "height",
          "across", "down", "left", "top", "pitch_x", "pitch_y", "source"]


def length(text):
    """(mm, exact): a glabels length; exact when given in a metric unit."""
    m = re.fullmatch(r"\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*([a-z]*)\s*", text or "")
    if not m:
        raise ValueError("length %r" % text)
    unit = m.group(2) or "pt"
    if unit not in UNIT_MM:
        raise ValueError("unit %r" % unit)
    return float(m.group(1)) * UNIT_MM[unit], unit in ("mm", "cm")


def clean(text):
    return " ".join((text or "").split())


def brand_name(name):
    """The maker as one spelling for both sources."""
    name = clean(name)
    name = re.sub(r"\s+(A4/Asia|A4|A5|Letter Size|Letter)$", "", name)
    if name.lower() == "zweckform":
        name = "Avery Zweckform"
    return name


def paper_for(width, height):
    """(name, width, height) of a known paper in either orientation, else None."""
    for name, (w, h) in PAPERS.items():
        if abs(width - w) < 0.6 and abs(height - h) < 0.6:
            return name, w, h
        if abs(width - h) < 0.6 and abs(height - w) < 0.6:
            return name, h, w
    return None


def product(brand, part, description, paper, w, h, nx, ny, x0, y0, dx, dy, source, exact):
    return {"brand": brand, "part": part, "description": description, "paper": paper[0],
            "paper_width": paper[1], "paper_height": paper[2], "width": w, "height": h,
            "across": nx, "down": ny, "left": x0, "top": y0, "pitch_x": dx, "pitch_y": dy,
            "source": source, "exact": exact}


def read_glabels(folder):
    out, skipped = [], 0
    bases, equivs = {}, []
    for path in sorted(glob.glob(os.path.join(folder, "*-templates.xml"))):
        root = ET.parse(path).getroot()
        for t in root.iter("Template"):
            brand, part = brand_name(t.get("brand")), clean(t.get("part"))
            if not brand or not part:
                skipped += 1
                continue
            if t.get("equiv"):
                equivs.append((brand, part, clean(t.get("equiv")), clean(t.get("_description"))))
                continue
            paper = GLABELS_PAPER.get(t.get("size"))
            roll = t.get("size") == "Other" and brand.lower() in ROLL_BRANDS
            rects = t.findall("Label-rectangle")
            others = [c for c in t if c.tag.startswith("Label-") and c.tag != "Label-rectangle"]
            if (not paper and not roll) or len(rects) != 1 or others:
                skipped += 1
                continue
            layouts = rects[0].findall("Layout")
            if len(layouts) != 1:
                skipped += 1  # not one regular grid
                continue
            try:
                r, lay = rects[0], layouts[0]
                vals = [length(r.get("width")), length(r.get("height")), length(lay.get("x0", "0")),
                        length(lay.get("y0", "0")), length(lay.get("dx", "0")), length(lay.get("dy", "0"))]
                nx, ny = int(lay.get("nx")), int(lay.get("ny"))
            except (TypeError, ValueError):
                skipped += 1
                continue
            w, h, x0, y0, dx, dy = (round(v[0], 2) for v in vals)
            if nx == 1:
                dx = w
            if ny == 1:
                dy = h
            if roll:
                if nx != 1 or ny != 1:
                    skipped += 1
                    continue
                paper, x0, y0 = "Roll", 0, 0
                pw, ph = w, h
            else:
                pw, ph = PAPERS[paper]
            p = product(brand, part, clean(t.get("_description")), (paper, pw, ph), w, h, nx, ny, x0, y0, dx, dy,
                        "glabels", all(v[1] for v in vals))
            bases[(brand.lower(), part.lower())] = p
            out.append(p)
    for brand, part, equiv, description in equivs:
        base = bases.get((brand.lower(), equiv.lower()))
        if not base:
            skipped += 1
            continue
        p = dict(base, part=part)
        if description:
            p["description"] = description
        out.append(p)
    return out, skipped


def read_libreoffice(path):
    out, skipped = [], 0
    root = ET.parse(path).getroot()
    for m in root.iter("manufacturer"):
        brand = brand_name(m.get("name"))
        for label in m.iter("label"):
            name = clean(label.findtext("name"))
            measure = label.findtext("measure") or ""
            fields = measure.split(";")
            if len(fields) != 11 or fields[0] != "S" or not name:
                skipped += 1  # continuous forms, or no paper given
                continue
            try:
                hd, vd, w, h, left, top, cols, rows, pw, ph = (int(v) for v in fields[1:])
            except ValueError:
                skipped += 1
                continue
            paper = paper_for(pw / 100, ph / 100)
            if not paper or cols < 1 or rows < 1 or w <= 0 or h <= 0:
                skipped += 1
                continue
            part, _, description = name.partition(" ")
            if cols == 1:
                hd = w
            if rows == 1:
                vd = h
            out.append(product(brand, part, clean(description), paper, w / 100, h / 100, cols, rows, left / 100,
                               top / 100, hd / 100, vd / 100, "libreoffice", True))
    return out, skipped


def plausible(p):
    """Labels that neither overlap nor run off the paper: a pitch below the label's
    size or a grid wider than the sheet is a slip in the source, not a product."""
    if p["width"] <= 0 or p["height"] <= 0 or p["across"] < 1 or p["down"] < 1:
        return False
    if p["pitch_x"] < p["width"] - 0.01 or p["pitch_y"] < p["height"] - 0.01:
        return False
    right = p["left"] + (p["across"] - 1) * p["pitch_x"] + p["width"]
    bottom = p["top"] + (p["down"] - 1) * p["pitch_y"] + p["height"]
    return p["left"] > -1 and p["top"] > -1 and right <= p["paper_width"] + 1 and bottom <= p["paper_height"] + 1


def number(v):
    if isinstance(v, int):
        return str(v)
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--glabels", help="folder of glabels template files")
    ap.add_argument("--libreoffice", help="LibreOffice labels.xml")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    if not args.glabels and not args.libreoffice:
        ap.error("no source given")

    products, notes = [], []
    if args.libreoffice:
        got, skipped = read_libreoffice(args.libreoffice)
        products += got
        notes.append("LibreOffice: %d taken, %d left out" % (len(got), skipped))
    if args.glabels:
        got, skipped = read_glabels(args.glabels)
        products += got
        notes.append("glabels: %d taken, %d left out" % (len(got), skipped))

    implausible = [p for p in products if not plausible(p)]
    if implausible:
        products = [p for p in products if plausible(p)]
        notes.append("%d left out for labels overlapping or off their paper" % len(implausible))

    # One entry per brand and number: measured in mm first, LibreOffice before glabels.
    chosen = {}
    for p in products:
        key = (p["brand"].lower(), p["part"].lower(), p["paper"])
        rank = (p["exact"], p["source"] == "libreoffice")
        if key not in chosen or rank > chosen[key][0]:
            chosen[key] = (rank, p)
    rows = sorted((p for _, p in chosen.values()), key=lambda p: (p["brand"].lower(), p["part"].lower()))

    tmp = args.out + ".part"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(HEADER) + "\n")
        for p in rows:
            f.write("\t".join(number(p[k]) if isinstance(p[k], (int, float)) else clean(p[k]).replace("\t", " ")
                              for k in HEADER) + "\n")
    os.replace(tmp, args.out)
    print("%s: %d products (%s)" % (args.out, len(rows), "; ".join(notes)), file=sys.stderr)


if __name__ == "__main__":
    main()
