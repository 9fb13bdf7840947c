"""Review pictures: a contact sheet of every picture and mock-ups of the
assembled window, put together the way the editor pastes its controls."""
import math

import cairo

import draw as d
import envelope
import layout as L

WINDOW_STATES = {
    "default": dict(mix=1.0, rate=0.5, swing=0.5, link=1, tied=0, shape=0.0, adjust=0.5,
                    gates=0xFFFFFFFF, ties=0, learn=0, text="TESSAREL 4.0"),
    "pattern": dict(mix=0.72, rate=7 / 12, swing=0.68, link=0, tied=1, shape=1.0, adjust=0.375,
                    gates=0xB5ADEF5B, ties=0x24011220, learn=1, text="SWING:+12.7%", playing=(5, 21)),
    "ramp": dict(mix=0.3, rate=1 / 12, swing=0.2, link=1, tied=0, shape=0.5, adjust=0.25,
                 gates=0x77773333, ties=0x00110011, learn=0, text="SHAPE:RAMP"),
}


def _paste(c, pic, sx, sy, x, y, w, h):
    """Copies the w x h piece of pic at (sx, sy) to (x, y)."""
    c.save()
    c.rectangle(x, y, w, h)
    c.clip()
    c.set_source_surface(pic, x - sx, y - sy)
    c.paint()
    c.restore()


def _knob_frame(v, frames):
    return 0 if v <= 0 else int(min(v, 1.0) * (frames - 1) + 0.5)


def window(p, st):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, *L.WINDOW)
    c = cairo.Context(s)
    c.set_source_surface(p[128], 0, 0)
    c.paint()
    # status text in the bitmap font, pitch 18
    x = L.STATUS[0]
    for ch in st["text"][:15]:
        code = ord(ch)
        _paste(c, p[145], (code & 15) * 12, (code >> 4) * 12, x, L.STATUS[1], 12, 12)
        x += 18
    for i, r in enumerate(L.KICKS):
        _paste(c, p[129 + i], 0, 0, r[0], r[1], 36, 18)
    for pid, r, v, frames in ((133, L.MIX, st["mix"], 55), (134, L.RATE, st["rate"], 13),
                              (140, L.SWING, st["swing"], 55)):
        k = _knob_frame(v, frames)
        _paste(c, p[pid], 72 * k, 0, r[0], r[1], 72, 72)
    _paste(c, p[135], 0, 36 * st["link"], L.LINK[0], L.LINK[1], 18, 36)
    for row in range(2):
        r = L.GATE_ROWS[row]
        for i in range(16):
            on = (st["gates"] >> (16 * row + i)) & 1
            _paste(c, p[136], 0, 18 * on, r[0] + 18 * i, r[1], 18, 18)
        r = L.TIE_ROWS[row]
        for i in range(16):
            on = (st["ties"] >> (16 * row + i)) & 1
            _paste(c, p[137], 18 * i, 18 * on, r[0] + 18 * i, r[1], 18, 18)
    for step in st.get("playing", ()):
        r = L.GATE_ROWS[step // 16]
        _paste(c, p[146], 0, 0, r[0] + 18 * (step % 16), r[1], 18, 18)
    _paste(c, p[138], 0, 18 * st["learn"], L.LEARN[0], L.LEARN[1], 36, 18)
    _paste(c, p[139], 0, 36 * st["tied"], L.TIED_MODE[0], L.TIED_MODE[1], 18, 36)
    pos = int(st["shape"] * 2 + 0.5)
    _paste(c, p[141], 0, 54 * pos, L.SHAPE_SWITCH[0], L.SHAPE_SWITCH[1], 36, 54)
    pic = envelope.preview_picture(st["shape"], st["adjust"])
    _paste(c, p[142], 0, 54 * pic, L.PREVIEW[0], L.PREVIEW[1], 54, 54)
    return s


def _label(c, x, y, s):
    d.text(c, s, x, y, (0.85, 0.85, 0.85), 11, True, 0.0, "left", family="DejaVu Sans")


def contact_sheet(p):
    """All pictures on one sheet; long strips are cut into rows of frames."""
    W = 1500
    placements = []  # (id, frame list [(sx, sy, w, h)], columns)
    for pid in sorted(p):
        w, h, n, direction = L.PICTURES[pid]
        if direction == "h":
            fw, fh = w // n, h
            frames = [(k * fw, 0, fw, fh) for k in range(n)]
        elif direction == "v":
            fw, fh = w, h // n
            frames = [(0, k * fh, fw, fh) for k in range(n)]
        else:
            frames = [(0, 0, w, h)]
            fw, fh = w, h
        cols = max(1, min(len(frames), (W - 40) // (fw + 4)))
        placements.append((pid, frames, cols, fw, fh))
    # lay out: the assembled window first, then the pictures; small pictures
    # share a line, strips take their own block
    y = 10 + 16 + 2 * L.WINDOW[1] + 16
    x = 20
    line_h = 0
    spots = []
    for pid, frames, cols, fw, fh in placements:
        rows = math.ceil(len(frames) / cols)
        bw = max(cols * (fw + 4), 130)
        bh = rows * (fh + 4) + 18
        if x + bw > W - 20:
            x = 20
            y += line_h + 10
            line_h = 0
        spots.append((pid, frames, cols, fw, fh, x, y))
        x += bw + 24
        line_h = max(line_h, bh)
    H = y + line_h + 20
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    c = d.context(s)
    c.set_source_rgb(0.30, 0.31, 0.33)
    c.paint()
    _label(c, 20, 21, "assembled window: actual size, and its left part twice as large")
    mock = window(p, WINDOW_STATES["pattern"])
    _paste(c, mock, 0, 0, 20, 26, *L.WINDOW)
    c.save()
    c.translate(20 + L.WINDOW[0] + 20, 26)
    c.rectangle(0, 0, W - L.WINDOW[0] - 60, 2 * L.WINDOW[1])
    c.clip()
    c.scale(2, 2)
    c.set_source_surface(mock, 0, 0)
    c.get_source().set_filter(cairo.FILTER_NEAREST)
    c.paint()
    c.restore()
    for pid, frames, cols, fw, fh, x0, y0 in spots:
        _label(c, x0, y0 + 11, "%d  (%d frame%s)" % (pid, len(frames), "" if len(frames) == 1 else "s"))
        for k, (sx, sy, w, h) in enumerate(frames):
            fx = x0 + (k % cols) * (fw + 4)
            fy = y0 + 16 + (k // cols) * (fh + 4)
            if pid == 145:  # show the font on the dark display ground
                c.rectangle(fx, fy, w, h)
                c.set_source_rgb(0.05, 0.04, 0.02)
                c.fill()
            _paste(c, p[pid], sx, sy, fx, fy, w, h)
    return s
