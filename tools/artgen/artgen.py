#!/usr/bin/python3
"""Draws the editor's 19 pictures at each scale the editor supports into
resources/png/ and, for review, a contact sheet of all of them and a mock-up
of the assembled window.

Usage: /usr/bin/python3 tools/artgen/artgen.py [--out DIR] [--review DIR]

The pictures for scale 1 are N.png, those for the larger scales N@1.5x.png
and N@2x.png: the same drawing code, rendered at 1.5 and 2 device pixels
per window pixel. At those scales the long film strips (layout.TILED_STRIPS)
are written one frame per file instead, N@1.5x-K.png for frame K.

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


def build(scale=1):
    d.check_fonts()
    panel = P.background(scale)
    out = {128: panel}
    out[129] = P.kick_button(panel, L.KICKS[0], P._symbol_dice, scale)
    out[130] = P.kick_button(panel, L.KICKS[1], P._symbol_full, scale)
    out[131] = P.kick_button(panel, L.KICKS[2], P._symbol_empty, scale)
    out[132] = P.kick_button(panel, L.KICKS[3], P._symbol_tie, scale)
    out[133] = P.knob_strip(panel, L.MIX, 55, scale=scale)
    out[134] = P.knob_strip(panel, L.RATE, 13, names=L.RATE_NAMES, scale=scale)
    out[135] = P.toggle_key(panel, L.LINK, P._symbol_link, scale)
    out[136] = P.gate_cell(scale)
    out[137] = P.tie_cells(scale)
    out[138] = P.learn_button(panel, scale)
    out[139] = P.toggle_key(panel, L.TIED_MODE, P._symbol_tiemode, scale)
    out[140] = P.knob_strip(panel, L.SWING, 55, bipolar=True, scale=scale)
    out[141] = P.shape_switch(panel, scale)
    out[142] = P.shape_preview(scale)
    out[143] = P.about(scale)
    out[145] = P.status_font(scale)
    out[146] = P.playing_mark(scale)
    out[147] = P.menu_font(scale)
    for pid, surf in out.items():
        w, h, _, _ = L.PICTURES[pid]
        assert (surf.get_width(), surf.get_height()) == (d.px(w, scale), d.px(h, scale)), pid
    return out


def file_name(pid, scale, frame=None):
    if scale == 1:
        return "%d.png" % pid
    if frame is None:
        return "%d@%gx.png" % (pid, scale)
    return "%d@%gx-%d.png" % (pid, scale, frame)


def frames_of(pid, surf, scale):
    """The frames of a strip at `scale` as (frame number, surface) pairs."""
    w, h, count, direction = L.PICTURES[pid]
    fw = d.px(w // count, scale) if direction == "h" else d.px(w, scale)
    fh = d.px(h // count, scale) if direction == "v" else d.px(h, scale)
    for k in range(count):
        x, y = (k * fw, 0) if direction == "h" else (0, k * fh)
        yield k, d.crop(surf, x, y, fw, fh)


def write_pictures(pics, scale, out):
    for pid, surf in sorted(pics.items()):
        if scale != 1 and pid in L.TILED_STRIPS:
            for k, frame in frames_of(pid, surf, scale):
                pngio.write(frame, os.path.join(out, file_name(pid, scale, k)))
        else:
            pngio.write(surf, os.path.join(out, file_name(pid, scale)))


def main():
    root = os.path.dirname(os.path.dirname(HERE))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(root, "resources", "png"))
    ap.add_argument("--review", default=os.path.join(HERE, "review"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for scale in L.SCALES:
        scaled = build(scale)
        write_pictures(scaled, scale, args.out)
        if scale == 1:
            pics = scaled
    if args.review:
        os.makedirs(args.review, exist_ok=True)
        pngio.write(review.contact_sheet(pics), os.path.join(args.review, "contact-sheet.png"))
        for name, state in review.WINDOW_STATES.items():
            pngio.write(review.window(pics, state), os.path.join(args.review, "window-%s.png" % name))
    print("artgen: wrote %d pictures at %d scales to %s" % (len(pics), len(L.SCALES), args.out))


if __name__ == "__main__":
    main()
