#!/usr/bin/python3
"""Draws the editor's 17 pictures into resources/png/ and, for review, a
contact sheet of all of them and a mock-up of the assembled window.

Usage: /usr/bin/python3 tools/artgen/artgen.py [--out DIR] [--review DIR]

Needs Debian's python3-cairo and the DejaVu fonts (scripts/packages.d/
artwork.txt). The output depends on nothing but this code: running it twice
gives the same bytes.
"""
import argparse
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import draw as d  # noqa: E402
import layout as L  # noqa: E402
import pictures as P  # noqa: E402
import pngio  # noqa: E402
import review  # noqa: E402


def build():
    d.check_fonts()
    panel = P.background()
    out = {128: panel}
    out[129] = P.kick_button(panel, L.KICKS[0], P._symbol_dice)
    out[130] = P.kick_button(panel, L.KICKS[1], P._symbol_full)
    out[131] = P.kick_button(panel, L.KICKS[2], P._symbol_empty)
    out[132] = P.kick_button(panel, L.KICKS[3], P._symbol_tie)
    out[133] = P.knob_strip(panel, L.MIX, 55)
    out[134] = P.knob_strip(panel, L.RATE, 13, names=L.RATE_NAMES)
    out[135] = P.toggle_key(panel, L.LINK, P._symbol_link)
    out[136] = P.gate_cell()
    out[137] = P.tie_cells()
    out[138] = P.learn_button(panel)
    out[139] = P.toggle_key(panel, L.TIED_MODE, P._symbol_tiemode)
    out[140] = P.knob_strip(panel, L.SWING, 55, bipolar=True)
    out[141] = P.shape_switch(panel)
    out[142] = P.shape_preview()
    out[143] = P.about()
    out[145] = P.status_font()
    for pid, surf in out.items():
        w, h, _, _ = L.PICTURES[pid]
        assert (surf.get_width(), surf.get_height()) == (w, h), pid
    return out


def main():
    root = os.path.dirname(os.path.dirname(HERE))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(root, "resources", "png"))
    ap.add_argument("--review", default=os.path.join(HERE, "review"))
    args = ap.parse_args()
    pics = build()
    os.makedirs(args.out, exist_ok=True)
    for pid, surf in sorted(pics.items()):
        pngio.write(surf, os.path.join(args.out, "%d.png" % pid))
    if args.review:
        os.makedirs(args.review, exist_ok=True)
        pngio.write(review.contact_sheet(pics), os.path.join(args.review, "contact-sheet.png"))
        for name, state in review.WINDOW_STATES.items():
            pngio.write(review.window(pics, state), os.path.join(args.review, "window-%s.png" % name))
    print("artgen: wrote %d pictures to %s" % (len(pics), args.out))


if __name__ == "__main__":
    main()
