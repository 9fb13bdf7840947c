"""The 17 pictures of the editor. Each function returns a cairo surface of
the picture's exact size at scale s (1, 1.5 or 2): the same drawing in
logical units, rendered at s device pixels per unit. Controls that sit on
the panel are drawn over a copy of the panel (at the same scale) beneath
their rectangle, so they are opaque and match the background pixel for
pixel."""
import math

import cairo

import draw as d
import envelope
import layout as L
import statusfont
from draw import AMBER, INK, INK_DIM

KNOB = 72
RING_R = 29.0
TICK_R0, TICK_R1 = 32.6, 35.0
CAP_R = 20.0


def knob_angle(v):
    """Screen angle (cairo, clockwise from +x) of value v: 0 lower left,
    1 lower right, over 270 degrees."""
    return math.radians(135.0 + 270.0 * v)


# ---------------------------------------------------------------- 128 panel

def _knob_scale(c, cx, cy, ticks, bipolar=False):
    # tick marks outside the ring
    c.set_line_cap(cairo.LINE_CAP_BUTT)
    for i in range(ticks):
        a = knob_angle(i / (ticks - 1))
        major = i in (0, ticks - 1) or (bipolar and i == ticks // 2)
        r1 = TICK_R1 if major else TICK_R1 - 0.8
        c.set_line_width(1.2 if major else 1.0)
        c.set_source_rgba(INK[0], INK[1], INK[2], 0.95 if major else 0.60)
        c.move_to(cx + math.cos(a) * TICK_R0, cy + math.sin(a) * TICK_R0)
        c.line_to(cx + math.cos(a) * r1, cy + math.sin(a) * r1)
        c.stroke()
    # the lamp ring: a dark groove holding the unlit lamp
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_width(5.2)
    c.set_source_rgba(1, 1, 1, 0.06)
    c.arc(cx, cy + 0.6, RING_R, knob_angle(0), knob_angle(1))
    c.stroke()
    c.set_line_width(5.0)
    c.set_source_rgb(0.02, 0.02, 0.024)
    c.arc(cx, cy, RING_R, knob_angle(0), knob_angle(1))
    c.stroke()
    c.set_line_width(2.2)
    c.set_source_rgb(*d.LAMP_OFF)
    c.arc(cx, cy, RING_R, knob_angle(0), knob_angle(1))
    c.stroke()


def background(scale=1):
    w, h = L.WINDOW
    s = d.surface(w, h, scale)
    d.panel_texture(s, 0x7E55A4E1, s=scale)
    c = d.context(s, scale)

    # panel edges: a light top lip and a dark bottom edge
    c.set_line_width(1.0)
    c.set_source_rgba(1, 1, 1, 0.10)
    c.move_to(0, 0.5); c.line_to(w, 0.5); c.stroke()
    c.set_source_rgba(0, 0, 0, 0.6)
    c.move_to(0, h - 0.5); c.line_to(w, h - 0.5); c.stroke()
    c.move_to(0.5, 0); c.line_to(0.5, h); c.stroke()
    c.move_to(w - 0.5, 0); c.line_to(w - 0.5, h); c.stroke()

    # engraved section grooves
    for x in (606.5, 704.5):
        c.set_source_rgba(0, 0, 0, 0.55)
        c.move_to(x, 4); c.line_to(x, h - 4); c.stroke()
        c.set_source_rgba(1, 1, 1, 0.07)
        c.move_to(x + 1, 4); c.line_to(x + 1, h - 4); c.stroke()

    # the command keys sit on a plate of their own
    d.recess(c, 8, 8, 46, 82, 3, floor=(0.075, 0.078, 0.085))

    # knob scales
    for rect, ticks, bip in ((L.MIX, 11, False), (L.RATE, 13, False), (L.SWING, 11, True)):
        _knob_scale(c, rect[0] + 36, rect[1] + 36, ticks, bip)

    # legends above the knobs
    d.printed(c, "MIX", 81, 8, 7.5, 1.6)
    d.printed(c, "RATE", 153, 8, 7.5, 1.6)
    d.printed(c, "SWING", 567, 8, 7.5, 1.6)
    # small end markers in the knob gaps
    d.text(c, "DRY", 63, 79, INK_DIM, 6, True, 0.5)
    d.text(c, "WET", 99, 79, INK_DIM, 6, True, 0.5)
    d.text(c, "-", 550, 79, INK_DIM, 7, True)
    d.text(c, "+", 584, 79, INK_DIM, 7, True)

    # link key well and legend
    d.recess(c, 188, 17, 208, 55, 3)
    d.printed(c, "LINK", 198, 13, 7, 0.6)

    # step area: a recessed frame around the rows, walls left and right,
    # and the band between the gate rows that holds the status line
    x0, x1 = L.GATE_ROWS[0][0], L.GATE_ROWS[0][2]
    c.rectangle(x0 - 6, -1, (x1 - x0) + 12, h + 2)
    c.set_source_rgba(0, 0, 0, 0.55)
    c.fill()
    g = cairo.LinearGradient(x0 - 5, 0, x0, 0)
    g.add_color_stop_rgb(0, 0.035, 0.036, 0.04)
    g.add_color_stop_rgb(1, d.WELL[0], d.WELL[1], d.WELL[2])
    c.rectangle(x0 - 5, -1, (x1 - x0) + 10, h + 2)
    c.set_source(g)
    c.fill()
    # bevelled bezel edges of the frame
    for xe, light in ((x0 - 6.5, False), (x1 + 6.5, True)):
        c.set_source_rgba(1, 1, 1, 0.12) if light else c.set_source_rgba(0, 0, 0, 0.8)
        c.move_to(xe, 0); c.line_to(xe, h); c.stroke()
    c.set_source_rgba(1, 1, 1, 0.05)
    c.move_to(x0 - 7.5, 0); c.line_to(x0 - 7.5, h); c.stroke()
    # amber guide marks on the walls beside the gate rows
    for row in L.GATE_ROWS:
        yc = (row[1] + row[3]) / 2.0
        for xm in (x0 - 3, x1 + 2):
            c.rectangle(xm, yc - 3, 1, 6)
            c.set_source_rgba(AMBER[0], AMBER[1], AMBER[2], 0.55)
            c.fill()
    # the band between the gate rows
    band = (x0, 36, x1, 54)
    c.rectangle(band[0], band[1], band[2] - band[0], band[3] - band[1])
    c.set_source_rgb(0.085, 0.088, 0.095)
    c.fill()
    c.set_source_rgba(0, 0, 0, 0.7)
    c.move_to(x0, 36.5); c.line_to(x1, 36.5); c.stroke()
    c.set_source_rgba(1, 1, 1, 0.06)
    c.move_to(x0, 53.5); c.line_to(x1, 53.5); c.stroke()

    # the status line's display window
    sx0, sy0, sx1, sy1 = L.STATUS[0] - 3, L.STATUS[1] - 2, L.STATUS[2] - 1, L.STATUS[3] + 1
    d.rounded_rect(c, sx0 - 1, sy0 - 1, sx1 + 1, sy1 + 1, 2.5)
    c.set_source_rgba(0, 0, 0, 0.8)
    c.fill()
    d.rounded_rect(c, sx0, sy0, sx1, sy1, 2)
    c.set_source(d.vgrad(sy0, sy1, (0.035, 0.03, 0.012), (0.06, 0.05, 0.02)))
    c.fill()
    # the unlit character cells of the display, where the glyphs will light
    for n in range(14):
        gx = L.STATUS[0] + 18 * n + (FONT_CELL - statusfont.WIDTH) // 2
        gy = L.STATUS[1] + (FONT_CELL - statusfont.HEIGHT) // 2
        # on the device pixels the glyphs of status_font() light
        x0, y0 = d.snap(gx, scale), d.snap(gy, scale)
        c.rectangle(x0, y0, d.snap(gx + statusfont.WIDTH, scale) - x0,
                    d.snap(gy + statusfont.HEIGHT, scale) - y0)
        c.set_source_rgba(AMBER[0], AMBER[1], AMBER[2], 0.045)
        c.fill()
    # faint glass glare over the top half
    c.rectangle(sx0 + 1, sy0 + 1, sx1 - sx0 - 2, (sy1 - sy0) / 2.0 - 1)
    c.set_source_rgba(1, 1, 1, 0.025)
    c.fill()
    # learn key recess
    d.rounded_rect(c, L.LEARN[0] - 0.5, L.LEARN[1] + 0.5, L.LEARN[2] + 0.5, L.LEARN[3] - 0.5, 2.5)
    c.set_source_rgba(0, 0, 0, 0.5)
    c.fill()

    # tied mode key well and legend
    d.recess(c, 512, 35, 532, 73, 3)
    d.printed(c, "TIED", 522, 22, 7, 0.6)
    d.printed(c, "MODE", 522, 31, 7, 0.6)
    d.text(c, "STRETCH", 520, 81, INK_DIM, 5.5, True)

    # shape section: a bezel round switch and preview, legends above/below
    d.recess(c, 610, 16, 704, 74, 3, floor=(0.03, 0.031, 0.035))
    d.printed(c, "SHAPE", 657, 11, 7.5, 1.6)
    d.text(c, "ADJUST", 675, 83, INK_DIM, 6, True, 1.0)

    # maker's mark on the right edge, printed upwards
    c.save()
    c.translate(713.5, 45)
    c.rotate(-math.pi / 2)
    d.text(c, "TESSAREL", 0, 3, INK_DIM, 7, True, 1.6)
    c.restore()

    for (x, y), a in (((4.0, 4.0), 0.6), ((4.0, 86.0), 2.1), ((712.5, 5.0), 1.1), ((712.5, 85.0), 2.7)):
        d.screw(c, x, y, a, 2.5)
    return s


# ---------------------------------------------------------------- knobs

def _knob_cap(c, cx, cy, v):
    # soft drop shadow under the knob
    g = cairo.RadialGradient(cx, cy + 3, CAP_R - 3, cx, cy + 3, CAP_R + 4)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.75)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    c.set_source(g)
    c.arc(cx, cy + 3, CAP_R + 4, 0, 2 * math.pi)
    c.fill()
    # knurled skirt
    c.arc(cx, cy, CAP_R, 0, 2 * math.pi)
    c.set_source(d.vgrad(cy - CAP_R, cy + CAP_R, (0.30, 0.305, 0.32), (0.06, 0.062, 0.068)))
    c.fill()
    c.set_line_width(0.8)
    for i in range(60):
        a = i * 2 * math.pi / 60 + knob_angle(v)
        shade = 0.5 + 0.5 * math.sin(a - math.pi / 4)
        c.set_source_rgba(1, 1, 1, 0.06 + 0.12 * shade)
        c.move_to(cx + math.cos(a) * (CAP_R - 2.6), cy + math.sin(a) * (CAP_R - 2.6))
        c.line_to(cx + math.cos(a) * (CAP_R - 0.4), cy + math.sin(a) * (CAP_R - 0.4))
        c.stroke()
    c.arc(cx, cy, CAP_R - 0.5, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.6)
    c.set_line_width(1.0)
    c.stroke()
    # machined top face
    face_r = CAP_R - 3.2
    c.arc(cx, cy, face_r + 0.8, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.5)
    c.fill()
    g = cairo.LinearGradient(cx - face_r, cy - face_r, cx + face_r, cy + face_r)
    g.add_color_stop_rgb(0, 0.40, 0.405, 0.42)
    g.add_color_stop_rgb(0.5, 0.215, 0.22, 0.23)
    g.add_color_stop_rgb(1, 0.12, 0.123, 0.13)
    c.set_source(g)
    c.arc(cx, cy, face_r, 0, 2 * math.pi)
    c.fill()
    # concentric machining rings
    c.set_line_width(0.5)
    for k in range(3, int(face_r), 2):
        c.set_source_rgba(1, 1, 1, 0.035)
        c.arc(cx, cy, k, 0, 2 * math.pi)
        c.stroke()
    # rim highlight
    c.set_line_width(1.0)
    g = cairo.LinearGradient(0, cy - face_r, 0, cy + face_r)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.55)
    g.add_color_stop_rgba(0.55, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.12)
    c.set_source(g)
    c.arc(cx, cy, face_r - 0.5, 0, 2 * math.pi)
    c.stroke()
    # pointer line
    a = knob_angle(v)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_width(3.0)
    c.set_source_rgba(0, 0, 0, 0.5)
    c.move_to(cx + math.cos(a) * 5.5, cy + math.sin(a) * 5.5 + 0.6)
    c.line_to(cx + math.cos(a) * (face_r - 1.2), cy + math.sin(a) * (face_r - 1.2) + 0.6)
    c.stroke()
    c.set_line_width(2.0)
    c.set_source_rgb(0.96, 0.96, 0.94)
    c.move_to(cx + math.cos(a) * 5.5, cy + math.sin(a) * 5.5)
    c.line_to(cx + math.cos(a) * (face_r - 1.2), cy + math.sin(a) * (face_r - 1.2))
    c.stroke()


def _lit_arc(c, cx, cy, a0, a1):
    if a1 < a0:
        a0, a1 = a1, a0
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    for width, alpha, col in ((6.5, 0.16, d.AMBER_DEEP), (4.0, 0.35, d.AMBER_DEEP), (2.2, 1.0, AMBER)):
        c.set_line_width(width)
        c.set_source_rgba(col[0], col[1], col[2], alpha)
        c.arc(cx, cy, RING_R, a0, a1)
        c.stroke()
    c.set_line_width(0.8)
    c.set_source_rgba(1, 1, 0.8, 0.55)
    c.arc(cx, cy, RING_R - 0.2, a0, a1)
    c.stroke()


def _lamp_head(c, cx, cy, a):
    x, y = cx + math.cos(a) * RING_R, cy + math.sin(a) * RING_R
    d.glow(c, x, y, 5.5, d.AMBER_DEEP, 0.55)
    c.arc(x, y, 1.7, 0, 2 * math.pi)
    c.set_source_rgb(1.0, 0.98, 0.75)
    c.fill()


def _under(panel, rect, w, h, scale):
    """The panel beneath a control's rectangle, at the picture's scale."""
    return d.crop(panel, d.px(rect[0], scale), d.px(rect[1], scale), d.px(w, scale), d.px(h, scale))


def knob_strip(panel, rect, frames, bipolar=False, names=None, scale=1):
    s = d.surface(KNOB * frames, KNOB, scale)
    c = d.context(s, scale)
    under = _under(panel, rect, KNOB, KNOB, scale)
    for k in range(frames):
        v = k / (frames - 1)
        x0 = k * KNOB
        c.save()
        c.rectangle(x0, 0, KNOB, KNOB)
        c.clip()
        d.paint_pixels(c, under, x0, 0, scale)
        cx, cy = x0 + 36, 36
        a = knob_angle(v)
        start = knob_angle(0.5) if bipolar else knob_angle(0)
        if names is not None:
            # a selector: the lamps of the detents up to the chosen one glow
            for i in range(frames):
                ai = knob_angle(i / (frames - 1))
                x, y = cx + math.cos(ai) * RING_R, cy + math.sin(ai) * RING_R
                c.arc(x, y, 1.3, 0, 2 * math.pi)
                c.set_source_rgba(AMBER[0], AMBER[1], AMBER[2], 0.35 if i <= k else 0.12)
                c.fill()
            if k > 0:
                _lit_arc(c, cx, cy, start, a)
            _lamp_head(c, cx, cy, a)
            # the chosen rate in the gap below the knob
            d.rounded_rect(c, cx - 17, 59, cx + 17, 70, 2)
            c.set_source_rgba(0, 0, 0, 0.65)
            c.fill()
            d.text(c, names[k], cx, 67.5, AMBER, 8, True, 0.4)
        else:
            if abs(a - start) > 1e-6:
                _lit_arc(c, cx, cy, start, a)
            _lamp_head(c, cx, cy, a)
        _knob_cap(c, cx, cy, v)
        c.restore()
    return s


# ---------------------------------------------------------------- keys

def _symbol_dice(c, cx, cy, col):
    d.rounded_rect(c, cx - 5, cy - 5, cx + 5, cy + 5, 1.8)
    c.set_source_rgb(*col)
    c.fill()
    c.set_source_rgb(0.08, 0.08, 0.09)
    for px, py in ((-2.5, -2.5), (2.5, -2.5), (0, 0), (-2.5, 2.5), (2.5, 2.5)):
        c.arc(cx + px, cy + py, 1.05, 0, 2 * math.pi)
        c.fill()


def _symbol_full(c, cx, cy, col):
    c.rectangle(cx - 4.5, cy - 4.5, 9, 9)
    c.set_source_rgb(*col)
    c.fill()


def _symbol_empty(c, cx, cy, col):
    c.rectangle(cx - 4, cy - 4, 8, 8)
    c.set_line_width(1.5)
    c.set_source_rgb(*col)
    c.stroke()


def _symbol_tie(c, cx, cy, col):
    d.text(c, "T", cx, cy + 4.5, col, 12, True, family="DejaVu Sans")


def _two_state_key(panel, rect, face, scale):
    """A key drawn twice over the panel beneath its rectangle: released (or
    value 0) above, pressed (or value 1) below. face(c, w, y0, off, on) draws
    the lamp and symbol of one state; off is how far the key cap sank."""
    w, h = rect[2] - rect[0], rect[3] - rect[1]
    s = d.surface(w, 2 * h, scale)
    c = d.context(s, scale)
    under = _under(panel, rect, w, h, scale)
    for state in (0, 1):
        y0 = state * h
        c.save()
        c.rectangle(0, y0, w, h)
        c.clip()
        d.paint_pixels(c, under, 0, y0, scale)
        off = d.key(c, 1.5, y0 + 1.5, w - 1.5, y0 + h - 2, state == 1)
        face(c, w, y0, off, state == 1)
        c.restore()
    return s


def kick_button(panel, rect, symbol, scale=1):
    def face(c, w, y0, off, on):
        d.lamp(c, 8.5, y0 + 8.6 + off, 2.4, on)
        symbol(c, 24, y0 + 8.6 + off, AMBER if on else (0.82, 0.83, 0.85))
    return _two_state_key(panel, rect, face, scale)


def toggle_key(panel, rect, symbol, scale=1):
    """An 18 x 36 latching key with a lamp: value 0 above, value 1 below."""
    def face(c, w, y0, off, on):
        d.lamp(c, w / 2.0, y0 + 8 + off, 2.6, on)
        symbol(c, w / 2.0, y0 + 23 + off, AMBER if on else (0.72, 0.73, 0.75), 1 if on else 0)
    return _two_state_key(panel, rect, face, scale)


def _chain_link(c, cx, cy, length, width):
    c.save()
    c.translate(cx, cy)
    c.rotate(-math.pi / 4)
    d.rounded_rect(c, -length / 2, -width / 2, length / 2, width / 2, width / 2 - 0.01)
    c.restore()
    c.stroke()


def _symbol_link(c, cx, cy, col, state):
    c.set_line_width(1.5)
    c.set_source_rgb(*col)
    gap = 2.2 if state else 4.2
    _chain_link(c, cx - gap, cy + gap, 8.5, 4.6)
    _chain_link(c, cx + gap, cy - gap, 8.5, 4.6)


def _symbol_tiemode(c, cx, cy, col, state):
    """Two notes under a tie: the stretched run when lit."""
    c.set_source_rgb(*col)
    for x in (cx - 3.8, cx + 3.8):
        c.save()
        c.translate(x, cy + 4.5)
        c.rotate(-0.35)
        c.scale(2.2, 1.6)
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.restore()
        c.fill()
    # a tie: a crescent thick in the middle and thin at its ends
    c.move_to(cx - 6, cy + 1.5)
    c.curve_to(cx - 3, cy - 4.2, cx + 3, cy - 4.2, cx + 6, cy + 1.5)
    c.curve_to(cx + 3, cy - 2.2, cx - 3, cy - 2.2, cx - 6, cy + 1.5)
    c.close_path()
    c.fill()


def learn_button(panel, scale=1):
    rect = L.LEARN
    w, h = rect[2] - rect[0], rect[3] - rect[1]
    s = d.surface(w, 2 * h, scale)
    c = d.context(s, scale)
    under = _under(panel, rect, w, h, scale)
    for state in (0, 1):
        y0 = state * h
        c.save()
        c.rectangle(0, y0, w, h)
        c.clip()
        d.paint_pixels(c, under, 0, y0, scale)
        if state:
            face = ((0.93, 0.20, 0.15), (0.62, 0.07, 0.05))
            col = (1.0, 0.96, 0.92)
        else:
            face = ((0.16, 0.165, 0.175), (0.10, 0.103, 0.11))
            col = (0.70, 0.71, 0.73)
        off = d.key(c, 1.0, y0 + 1.0, w - 1.0, y0 + h - 1.5, state == 1, 2.0, face)
        if state:
            g = cairo.RadialGradient(w / 2, y0 + h / 2, 2, w / 2, y0 + h / 2, 18)
            g.add_color_stop_rgba(0, 1, 0.5, 0.3, 0.35)
            g.add_color_stop_rgba(1, 1, 0.3, 0.2, 0)
            d.rounded_rect(c, 1.0, y0 + 1.0 + off, w - 1.0, y0 + h - 1.5, 2.0)
            c.set_source(g)
            c.fill()
        d.text(c, "Midi", w / 2 + 0.5, y0 + 7.6 + off, col, 7, True)
        d.text(c, "Learn", w / 2 + 0.5, y0 + 14.4 + off, col, 7, True)
        c.restore()
    return s


# ---------------------------------------------------------------- step cells

CELL = 18


def _pad(c, x0, y0, lit_face=None):
    """The ground of one step cell: a small dark pad in the well."""
    c.rectangle(x0, y0, CELL, CELL)
    c.set_source_rgb(*d.WELL)
    c.fill()
    d.rounded_rect(c, x0 + 1.5, y0 + 1.5, x0 + CELL - 1.5, y0 + CELL - 1.5, 2.2)
    if lit_face is None:
        c.set_source(d.vgrad(y0, y0 + CELL, (0.15, 0.155, 0.165), (0.105, 0.108, 0.115)))
    else:
        c.set_source(d.vgrad(y0, y0 + CELL, *lit_face))
    c.fill()
    d.rounded_rect(c, x0 + 2, y0 + 2, x0 + CELL - 2, y0 + CELL - 2, 1.8)
    g = cairo.LinearGradient(0, y0, 0, y0 + CELL)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.14)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.4)
    c.set_source(g)
    c.set_line_width(1.0)
    c.stroke()


def gate_cell(scale=1):
    s = d.surface(CELL, 2 * CELL, scale)
    c = d.context(s, scale)
    for state in (0, 1):
        y0 = state * CELL
        c.save()
        c.rectangle(0, y0, CELL, CELL)
        c.clip()
        _pad(c, 0, y0)
        cx, cy = CELL / 2.0, y0 + CELL / 2.0
        c.rectangle(4.5, y0 + 4.5, 9, 9)
        c.set_source_rgb(0.02, 0.02, 0.025)
        c.fill()
        if state:
            d.glow(c, cx, cy, 9.5, d.AMBER_DEEP, 0.5)
            g = cairo.RadialGradient(cx - 1.2, cy - 1.5, 0.5, cx, cy, 6)
            g.add_color_stop_rgb(0, 1.0, 1.0, 0.82)
            g.add_color_stop_rgb(0.5, *AMBER)
            g.add_color_stop_rgb(1, 0.85, 0.60, 0.0)
        else:
            g = cairo.RadialGradient(cx - 1.2, cy - 1.5, 0.5, cx, cy, 6)
            g.add_color_stop_rgb(0, 0.30, 0.26, 0.10)
            g.add_color_stop_rgb(1, 0.13, 0.11, 0.04)
        c.rectangle(5.5, y0 + 5.5, 7, 7)
        c.set_source(g)
        c.fill()
        c.rectangle(5.5, y0 + 5.5, 7, 2)
        c.set_source_rgba(1, 1, 1, 0.30 if state else 0.07)
        c.fill()
        c.restore()
    return s


def playing_mark(scale=1):
    """The light on the playing step, laid over a gate cell whether it is on
    or off: a dark rim that stands out on the lit amber pad, a cool bright
    ring inside it that stands out on the dark one, and a faint glow."""
    s = d.surface(CELL, CELL, scale)
    c = d.context(s, scale)
    d.rounded_rect(c, 0.75, 0.75, CELL - 0.75, CELL - 0.75, 3.0)
    c.set_source_rgba(0.0, 0.0, 0.0, 0.72)
    c.set_line_width(1.5)
    c.stroke()
    d.rounded_rect(c, 1.75, 1.75, CELL - 1.75, CELL - 1.75, 2.4)
    c.set_source_rgba(*PLAYING_RING, 1.0)
    c.set_line_width(1.2)
    c.stroke()
    d.rounded_rect(c, 2.75, 2.75, CELL - 2.75, CELL - 2.75, 1.8)
    c.set_source_rgba(*PLAYING_RING, 0.28)
    c.set_line_width(1.0)
    c.stroke()
    return s


# The playing-step ring: a cool white that neither amber state has.
PLAYING_RING = (0.80, 0.93, 1.0)


def tie_cells(scale=1):
    s = d.surface(16 * CELL, 2 * CELL, scale)
    c = d.context(s, scale)
    for state in (0, 1):
        for i in range(16):
            x0, y0 = i * CELL, state * CELL
            c.save()
            c.rectangle(x0, y0, CELL, CELL)
            c.clip()
            downbeat = i % 4 == 0
            if state:
                _pad(c, x0, y0, ((1.0, 0.93, 0.25), (0.93, 0.78, 0.0)))
                col = (0.10, 0.08, 0.0)
            else:
                _pad(c, x0, y0)
                col = INK if downbeat else INK_DIM
            d.text(c, str(i + 1), x0 + CELL / 2.0 + 0.5, y0 + 12.5, col, 7.5, True, -0.2)
            c.restore()
    return s


# ---------------------------------------------------------------- shape

def shape_switch(panel, scale=1):
    rect = L.SHAPE_SWITCH
    w, h = rect[2] - rect[0], rect[3] - rect[1]
    s = d.surface(w, 3 * h, scale)
    c = d.context(s, scale)
    under = _under(panel, rect, w, h, scale)
    for pos in range(3):
        y0 = pos * h
        c.save()
        c.rectangle(0, y0, w, h)
        c.clip()
        d.paint_pixels(c, under, 0, y0, scale)
        for seg, name in enumerate(envelope.SHAPE_NAMES):
            sy0 = y0 + seg * 18 + 1
            sy1 = sy0 + 16
            on = seg == pos
            if on:
                face = ((1.0, 0.93, 0.25), (0.92, 0.76, 0.0))
                col = (0.12, 0.09, 0.0)
            else:
                face = None
                col = (0.70, 0.71, 0.73)
            d.key(c, 2.0, sy0, w - 1.0, sy1, on, 2.0, face)
            if on:
                g = cairo.LinearGradient(0, sy0, 0, sy1)
                g.add_color_stop_rgba(0, 1, 1, 1, 0.25)
                g.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
                d.rounded_rect(c, 2.0, sy0 + 0.6, w - 1.0, sy1, 2.0)
                c.set_source(g)
                c.fill()
            d.text(c, name, w / 2.0 + 0.5, sy0 + 11.2 + (0.6 if on else 0), col, 7, True)
        c.restore()
    return s


PREVIEW = 54
PLOT_X0, PLOT_W = 4, 46          # columns of the plotted step
PLOT_BASE, PLOT_H = 47, 38       # row just below gain 0, and the height of gain 1
BAR_Y = 50                        # rows 50 and 51: the Adjust amount


def _mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def preview_frame(c, y0, shape, adjust, scale=1):
    """Picture of the preview at logical row y0. The bezel, screen and glass
    are drawn in logical units; the grid, the envelope and the Adjust bar in
    device pixels, so that the plot has one column per device pixel."""
    screen = (0.045, 0.040, 0.018)
    fill = _mix(screen, AMBER, 0.38)
    edge = (1.0, 0.95, 0.45)
    # bezel and screen
    c.rectangle(0, y0, PREVIEW, PREVIEW)
    c.set_source_rgb(0.03, 0.031, 0.035)
    c.fill()
    d.rounded_rect(c, 1, y0 + 1, PREVIEW - 1, y0 + PREVIEW - 1, 2.5)
    c.set_source_rgb(*screen)
    c.fill()

    c.save()
    c.identity_matrix()
    px = lambda v: d.px(v, scale)  # noqa: E731
    top = px(y0)
    plot_x0 = px(PLOT_X0)
    plot_w = px(PLOT_X0 + PLOT_W) - plot_x0
    base = px(PLOT_BASE)
    plot_h = px(PLOT_H)
    line = max(1, int(scale))
    # grid
    c.set_line_width(line)
    c.set_source_rgb(0.11, 0.10, 0.05)
    for i in range(1, 4):
        x = plot_x0 + i * plot_w / 4.0
        c.move_to(math.floor(x) + line / 2.0, top + base - plot_h)
        c.line_to(math.floor(x) + line / 2.0, top + base)
        c.stroke()
    for yy in (base - plot_h, base - plot_h // 2):
        c.move_to(plot_x0, top + yy + line / 2.0)
        c.line_to(plot_x0 + plot_w, top + yy + line / 2.0)
        c.stroke()
    # the envelope, one pixel column at a time
    heights = []
    for col in range(plot_w):
        p = (col + 0.5) / plot_w
        heights.append(envelope.gain(shape, p, adjust) * plot_h)
    for col, hgt in enumerate(heights):
        x = plot_x0 + col
        full = int(math.floor(hgt))
        frac = hgt - full
        if full > 0:
            c.rectangle(x, top + base - full, 1, full)
            c.set_source_rgb(*fill)
            c.fill()
        if frac > 0.0:
            c.rectangle(x, top + base - full - 1, 1, 1)
            c.set_source_rgb(*_mix(screen, fill, frac))
            c.fill()
        # the trace along the top, and down the sides of a sudden edge
        trace = int(math.floor(hgt + 0.5))
        if trace > 0:
            c.rectangle(x, top + base - trace, 1, line)
            c.set_source_rgb(*edge)
            c.fill()
        for nb in (col - 1, col + 1):
            if 0 <= nb < plot_w and heights[nb] < hgt - 1.5 * line:
                lo = max(1, int(math.floor(heights[nb] + 0.5)))
                c.rectangle(x, top + base - trace, 1, trace - lo + 1)
                c.set_source_rgb(*_mix(fill, edge, 0.6))
                c.fill()
    # zero line
    c.rectangle(plot_x0, top + base, plot_w, px(PLOT_BASE + 1) - base)
    c.set_source_rgb(*_mix(screen, AMBER, 0.30))
    c.fill()
    # the Adjust amount as a thin bar
    bar_y, bar_h = px(BAR_Y), px(BAR_Y + 2) - px(BAR_Y)
    c.rectangle(plot_x0, top + bar_y, plot_w, bar_h)
    c.set_source_rgb(0.10, 0.09, 0.04)
    c.fill()
    n = int(math.floor(adjust * plot_w + 0.5))
    if n:
        c.rectangle(plot_x0, top + bar_y, n, bar_h)
        c.set_source_rgb(*AMBER)
        c.fill()
    c.restore()

    # glass
    g = cairo.LinearGradient(0, y0, 0, y0 + PREVIEW)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.06)
    g.add_color_stop_rgba(0.45, 1, 1, 1, 0.0)
    d.rounded_rect(c, 1, y0 + 1, PREVIEW - 1, y0 + PREVIEW - 1, 2.5)
    c.set_source(g)
    c.fill()


def shape_preview(scale=1):
    s = d.surface(PREVIEW, PREVIEW * envelope.FRAME_COUNT, scale)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    if scale != 1:
        c.scale(scale, scale)
    for i in range(envelope.FRAME_COUNT):
        shape, adjust = envelope.frame_params(i)
        c.save()
        c.rectangle(0, i * PREVIEW, PREVIEW, PREVIEW)
        c.clip()
        preview_frame(c, i * PREVIEW, shape, adjust, scale)
        c.restore()
    return s


# ---------------------------------------------------------------- about

def _about_pattern(c, x0, y0):
    """A little gate pattern with its envelope, as the unit's emblem."""
    pattern = 0b1011011010110111
    for i in range(16):
        x = x0 + i * 8
        on = (pattern >> (15 - i)) & 1
        if on:
            d.glow(c, x + 3, y0 + 3, 6, d.AMBER_DEEP, 0.35)
        c.rectangle(x, y0, 6, 6)
        c.set_source_rgb(*(AMBER if on else (0.16, 0.14, 0.06)))
        c.fill()
    c.set_line_width(1.0)
    c.set_source_rgba(AMBER[0], AMBER[1], AMBER[2], 0.75)
    base, top = y0 + 20.5, y0 + 10.5
    c.move_to(x0, base)
    for i in range(16):
        x = x0 + i * 8
        if (pattern >> (15 - i)) & 1:
            c.line_to(x, base)
            c.line_to(x + 1.5, top)
            c.line_to(x + 5, top)
            c.line_to(x + 6.5, base)
    c.line_to(x0 + 128, base)
    c.stroke()


def about(scale=1):
    w, h = 720, 72
    s = d.surface(w, h, scale)
    d.panel_texture(s, 0x5EED143, base=(0.085, 0.088, 0.095), s=scale)
    c = d.context(s, scale)
    d.rounded_rect(c, 3.5, 3.5, w - 3.5, h - 3.5, 4)
    c.set_line_width(1.0)
    c.set_source_rgba(AMBER[0], AMBER[1], AMBER[2], 0.45)
    c.stroke()
    # product name with its version
    d.text(c, "TESSAREL", 34, 41, (0, 0, 0), 30, True, 6.0, "left", alpha=0.6)
    wname = d.text(c, "TESSAREL", 34, 40, AMBER, 30, True, 6.0, "left")
    d.text(c, "4.0", 34 + wname + 14, 40, INK, 18, True, 1.0, "left")
    d.text(c, "TEMPO-SYNCED TRANCE GATE", 36, 57, INK_DIM, 9, True, 2.4, "left")
    _about_pattern(c, 300, 27)
    # maker and notices
    c.rectangle(452, 16, 1, 40)
    c.set_source_rgba(1, 1, 1, 0.12)
    c.fill()
    d.text(c, "\u00a9 Velmora Audio", 470, 31, INK, 13, True, 0.4, "left", family="DejaVu Sans")
    d.text(c, "VST is a trademark of", 470, 46, INK_DIM, 9, False, 0.2, "left", family="DejaVu Sans")
    d.text(c, "Steinberg Media Technologies GmbH", 470, 58, INK_DIM, 9, False, 0.2, "left",
           family="DejaVu Sans")
    for x, y in ((11, 11), (11, 61), (709, 11), (709, 61)):
        d.screw(c, x, y, 0.8)
    return s


# ---------------------------------------------------------------- font

FONT_CELL = 12


def status_font(scale=1):
    """The glyphs are pixel art: at a larger scale each glyph pixel becomes
    the block of device pixels between the edges of its logical pixel, so
    strokes stay solid and unblurred (two-pixel strokes are 3 pixels at
    1.5 and 4 at 2)."""
    s = d.surface(16 * FONT_CELL, 16 * FONT_CELL, scale)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_NONE)
    c.set_source_rgb(*AMBER)
    table = statusfont.glyphs()
    for code in statusfont.GLYPH_CODES:
        rows = table[code]
        gw = len(rows[0])
        ox = (code & 15) * FONT_CELL + (FONT_CELL - gw) // 2
        oy = (code >> 4) * FONT_CELL + (FONT_CELL - statusfont.HEIGHT) // 2
        for y, row in enumerate(rows):
            y0, y1 = d.px(oy + y, scale), d.px(oy + y + 1, scale)
            for x, ch in enumerate(row):
                if ch == "#":
                    x0, x1 = d.px(ox + x, scale), d.px(ox + x + 1, scale)
                    c.rectangle(x0, y0, x1 - x0, y1 - y0)
        c.fill()
    return s


# The popup menu's letters: ASCII 32 to 126 and four signs (127 right arrow,
# 128 double arrow, 129 check mark, 130 submenu arrow), 16 to a row, each in
# a MENU_CELL cell, once per state: normal, highlighted (dark on the amber
# bar) and disabled. Clear ground: the menu paints its own.
MENU_CELL = (6, 11)
MENU_FIRST, MENU_LAST = 32, 143
MENU_ROWS = (MENU_LAST - MENU_FIRST + 1) // 16
MENU_INKS = (d.INK, (0.07, 0.06, 0.02), (0.40, 0.41, 0.42))
MENU_SIGNS = {127: "\u2192", 128: "\u2194", 129: "\u2713", 130: "\u25b8"}


def menu_font(scale=1):
    cw, ch = MENU_CELL
    s = d.surface(16 * cw, len(MENU_INKS) * MENU_ROWS * ch, scale)
    c = d.context(s, scale)
    for state, ink in enumerate(MENU_INKS):
        for code in range(MENU_FIRST, MENU_LAST + 1):
            glyph = MENU_SIGNS.get(code, chr(code) if code < 127 else "")
            if not glyph.strip():
                continue
            k = code - MENU_FIRST
            x0 = (k % 16) * cw
            y0 = (state * MENU_ROWS + k // 16) * ch
            c.save()
            c.rectangle(x0, y0, cw, ch)
            c.clip()
            family = d.MONO_FONT if code < 127 else "DejaVu Sans"
            d.text(c, glyph, x0 + cw / 2.0, y0 + 8.5, ink, 9, bold=code < 127, family=family)
            c.restore()
    return s
