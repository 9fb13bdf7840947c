"""Drawing helpers shared by the pictures: palette, panel texture, text,
lamps, keys and bevels."""
import math
import os

import cairo

AMBER = (250 / 255, 225 / 255, 0.0)          # the status font's yellow
AMBER_DEEP = (1.0, 0.62, 0.05)               # the warm edge of a lamp's glow
LAMP_OFF = (0.20, 0.17, 0.05)
PANEL = (0.118, 0.122, 0.132)
WELL = (0.055, 0.058, 0.064)
INK = (0.80, 0.81, 0.82)                     # printed legends
INK_DIM = (0.50, 0.51, 0.53)
RED = (0.86, 0.13, 0.10)

FONT = "DejaVu Sans Condensed"
MONO_FONT = "DejaVu Sans Mono"
FONT_FILES = ("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf")


def check_fonts():
    missing = [f for f in FONT_FILES if not os.path.exists(f)]
    if missing:
        raise SystemExit("artgen: missing font files %s (install fonts-dejavu-core "
                         "and fonts-dejavu-extra)" % ", ".join(missing))


def px(v, s):
    """The device pixel edge of logical coordinate v at scale s: the toolkit's
    rule, halves rounded up (at 1.5, logical 9 is pixel 14)."""
    return int(math.floor(v * s + 0.5))


def snap(v, s):
    """v moved onto the nearest device pixel edge, in logical units."""
    return px(v, s) / s


def surface(w, h, s=1):
    """A transparent picture of w x h logical pixels at scale s."""
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, px(w, s), px(h, s))


def context(surface, s=1):
    """A context that draws in logical units onto a picture at scale s."""
    c = cairo.Context(surface)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_FULL)
    fo.set_hint_metrics(cairo.HINT_METRICS_ON)
    c.set_font_options(fo)
    if s != 1:
        c.scale(s, s)
    return c


def paint_pixels(c, pixels, x, y, s=1):
    """Paints a picture drawn at scale s (a crop of the panel) with its top
    left corner at logical (x, y), pixel for pixel."""
    if s == 1:
        c.set_source_surface(pixels, x, y)
    else:
        pattern = cairo.SurfacePattern(pixels)
        pattern.set_matrix(cairo.Matrix(s, 0, 0, s, -x * s, -y * s))
        pattern.set_filter(cairo.FILTER_NEAREST)
        c.set_source(pattern)
    c.paint()


class Rng:
    """A small deterministic generator for the panel's grain."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 4294967296.0


def panel_texture(surface, seed, base=PANEL, s=1):
    """Dark anodised aluminium with a fine horizontal brush grain, one grain
    per device pixel so that it stays fine at every scale."""
    w, h = surface.get_width(), surface.get_height()
    streak_len = int(12 * s)
    rng = Rng(seed)
    stride = surface.get_stride()
    surface.flush()
    buf = surface.get_data()
    for y in range(h):
        row_shift = (rng.next() - 0.5) * 0.010
        raw = [rng.next() - 0.5 for _ in range(w + streak_len)]
        # A moving average along the row draws the grain out into streaks.
        acc = sum(raw[:streak_len])
        shade = 1.0 + 0.10 * (0.5 - y / max(1, h - 1))  # lit from above
        for x in range(w):
            streak = acc / float(streak_len)
            acc += raw[x + streak_len] - raw[x]
            v = row_shift + streak * 0.030 + (raw[x] * 0.006)
            px = []
            for k in (2, 1, 0):
                ch = (base[k] * shade + v) * 255.0
                px.append(max(0, min(255, int(ch + 0.5))))
            o = y * stride + 4 * x
            buf[o:o + 4] = bytes((px[0], px[1], px[2], 255))
    surface.mark_dirty()


def rounded_rect(c, x0, y0, x1, y1, r):
    c.new_sub_path()
    c.arc(x1 - r, y0 + r, r, -math.pi / 2, 0)
    c.arc(x1 - r, y1 - r, r, 0, math.pi / 2)
    c.arc(x0 + r, y1 - r, r, math.pi / 2, math.pi)
    c.arc(x0 + r, y0 + r, r, math.pi, 1.5 * math.pi)
    c.close_path()


def vgrad(y0, y1, top, bottom):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    return g


def recess(c, x0, y0, x1, y1, r, floor=WELL, depth=1.0):
    """A well cut into the panel: dark floor, shadow at its top edge and a
    light lip at its bottom edge."""
    rounded_rect(c, x0 - 0.5, y0 - 0.5, x1 + 0.5, y1 + 0.5, r + 0.5)
    c.set_source_rgba(1, 1, 1, 0.07 * depth)
    c.fill()
    rounded_rect(c, x0 - 0.5, y0 - 1.0, x1 + 0.5, y1, r + 0.5)
    c.set_source_rgba(0, 0, 0, 0.55 * depth)
    c.fill()
    rounded_rect(c, x0, y0, x1, y1, r)
    c.set_source_rgb(*floor)
    c.fill()
    # inner shadow along the top
    g = cairo.LinearGradient(0, y0, 0, y0 + 4)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.55 * depth)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    rounded_rect(c, x0, y0, x1, y1, r)
    c.set_source(g)
    c.fill()


def set_font(c, size, bold=True, family=FONT):
    c.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                       cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    c.set_font_size(size)


def text_width(c, text, tracking=0.0):
    return sum(c.text_extents(ch).x_advance for ch in text) + tracking * (len(text) - 1)


def device_scale(c):
    """The scale the context draws at (1 unless scaled by context()), the
    same when the context is rotated."""
    m = c.get_matrix()
    scale = math.sqrt(abs(m.xx * m.yy - m.xy * m.yx))
    return 1 if abs(scale - 1.0) < 1e-9 else scale


def text(c, s, x, baseline, colour, size=8, bold=True, tracking=0.0, align="center",
         family=FONT, alpha=1.0):
    """Draws s with extra letter spacing; x is the centre, left or right edge.
    The start is put on a device pixel so that hinted glyphs stay sharp."""
    set_font(c, size, bold, family)
    w = text_width(c, s, tracking)
    if align == "center":
        x0 = x - w / 2.0
    elif align == "right":
        x0 = x - w
    else:
        x0 = x
    scale = device_scale(c)
    x0 = round(x0) if scale == 1 else round(x0 * scale) / scale
    c.set_source_rgba(colour[0], colour[1], colour[2], alpha)
    if tracking == 0.0:
        c.move_to(x0, baseline)
        c.show_text(s)
        return w
    for ch in s:
        c.move_to(x0, baseline)
        c.show_text(ch)
        x0 += c.text_extents(ch).x_advance + tracking
    return w


def printed(c, s, x, baseline, size=8, tracking=1.0, colour=INK, align="center"):
    """A silk-screened legend: light ink with a faint dark drop below it."""
    text(c, s, x, baseline + 1, (0, 0, 0), size, True, tracking, align, alpha=0.55)
    text(c, s, x, baseline, colour, size, True, tracking, align)


def glow(c, cx, cy, r, colour, alpha):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    g.add_color_stop_rgba(0, colour[0], colour[1], colour[2], alpha)
    g.add_color_stop_rgba(0.45, colour[0], colour[1], colour[2], alpha * 0.35)
    g.add_color_stop_rgba(1, colour[0], colour[1], colour[2], 0)
    c.set_source(g)
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.fill()


def lamp(c, cx, cy, r, lit, colour=AMBER):
    """A round indicator lamp in a dark bezel; lit lamps glow."""
    c.arc(cx, cy + 0.4, r + 1.1, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.10)
    c.fill()
    c.arc(cx, cy, r + 1.0, 0, 2 * math.pi)
    c.set_source_rgb(0.02, 0.02, 0.025)
    c.fill()
    if lit:
        glow(c, cx, cy, r * 3.2, AMBER_DEEP if colour == AMBER else colour, 0.55)
        g = cairo.RadialGradient(cx - r * 0.3, cy - r * 0.35, 0, cx, cy, r)
        g.add_color_stop_rgb(0, 1.0, 1.0, 0.85)
        g.add_color_stop_rgb(0.45, *colour)
        g.add_color_stop_rgb(1, colour[0] * 0.85, colour[1] * 0.62, colour[2] * 0.5)
    else:
        g = cairo.RadialGradient(cx - r * 0.3, cy - r * 0.4, 0, cx, cy, r)
        off = tuple(k * 0.25 for k in colour) if colour != AMBER else LAMP_OFF
        g.add_color_stop_rgb(0, off[0] * 1.9, off[1] * 1.9, off[2] * 1.9 + 0.05)
        g.add_color_stop_rgb(1, off[0] * 0.6, off[1] * 0.6, off[2] * 0.6)
    c.set_source(g)
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.fill()
    # specular dot
    c.arc(cx - r * 0.35, cy - r * 0.4, r * 0.32, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.55 if lit else 0.18)
    c.fill()


def key(c, x0, y0, x1, y1, pressed, r=2.5, face=None):
    """A square hardware push key standing out of the panel."""
    # shadow under the key
    rounded_rect(c, x0, y0 + 1, x1, y1 + (0.5 if pressed else 1.2), r)
    c.set_source_rgba(0, 0, 0, 0.6)
    c.fill()
    if face is None:
        top, bottom = ((0.20, 0.205, 0.22), (0.145, 0.15, 0.16)) if pressed else \
                      ((0.30, 0.305, 0.32), (0.185, 0.19, 0.20))
    else:
        top, bottom = face
    off = 0.6 if pressed else 0.0
    rounded_rect(c, x0, y0 + off, x1, y1, r)
    c.set_source(vgrad(y0, y1, top, bottom))
    c.fill()
    # bevel: light top edge, dark bottom edge
    rounded_rect(c, x0 + 0.5, y0 + off + 0.5, x1 - 0.5, y1 - 0.5, r - 0.5)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.16 if not pressed else 0.06)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.35)
    c.set_source(g)
    c.set_line_width(1.0)
    c.stroke()
    return off


def screw(c, cx, cy, angle, r=2.9):
    c.arc(cx, cy + 0.5, r + 0.4, 0, 2 * math.pi)
    c.set_source_rgba(0, 0, 0, 0.6)
    c.fill()
    g = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
    g.add_color_stop_rgb(0, 0.55, 0.56, 0.58)
    g.add_color_stop_rgb(1, 0.20, 0.21, 0.22)
    c.set_source(g)
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.fill()
    c.set_line_width(1.0)
    c.set_source_rgba(0.06, 0.06, 0.07, 0.9)
    dx, dy = math.cos(angle) * (r - 0.5), math.sin(angle) * (r - 0.5)
    c.move_to(cx - dx, cy - dy)
    c.line_to(cx + dx, cy + dy)
    c.stroke()


def crop(surface, x, y, w, h):
    """A new surface holding a copy of one rectangle of `surface` (device
    pixels)."""
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(out)
    c.set_source_surface(surface, -x, -y)
    c.paint()
    return out
