"""Where things sit in the 720 x 90 window: the controls' rectangles
(left, top, right, bottom; right and bottom exclusive) and the pictures'
sizes and frame layouts."""

WINDOW = (720, 90)

# The editor's scales: device pixels per window pixel.
SCALES = (1, 1.5, 2)

# Film strips that the larger scales store one frame per file (N@2x-K.png),
# so that opening the window decodes the frames it shows, not the whole
# strip: the knobs and the shape preview.
TILED_STRIPS = (133, 134, 140, 142)

STATUS = (220, 40, 467, 52)
KICKS = [(9, 9, 45, 27), (9, 27, 45, 45), (9, 45, 45, 63), (9, 63, 45, 81)]
MIX = (45, 9, 117, 81)
RATE = (117, 9, 189, 81)
LINK = (189, 18, 207, 54)
GATE_ROWS = [(216, 18, 504, 36), (216, 54, 504, 72)]
TIE_ROWS = [(216, 0, 504, 18), (216, 72, 504, 90)]
LEARN = (468, 36, 504, 54)
TIED_MODE = (513, 36, 531, 72)
SWING = (531, 9, 603, 81)
SHAPE_SWITCH = (612, 18, 648, 72)
PREVIEW = (648, 18, 702, 72)
SPLASH = (216, 36, 459, 54)

# Picture number: (width, height, frames, frame direction).
PICTURES = {
    128: (720, 90, 1, None),
    129: (36, 36, 2, "v"),
    130: (36, 36, 2, "v"),
    131: (36, 36, 2, "v"),
    132: (36, 36, 2, "v"),
    133: (3960, 72, 55, "h"),
    134: (936, 72, 13, "h"),
    135: (18, 72, 2, "v"),
    136: (18, 36, 2, "v"),
    137: (288, 36, 2, "v"),
    138: (36, 36, 2, "v"),
    139: (18, 72, 2, "v"),
    140: (3960, 72, 55, "h"),
    141: (36, 162, 3, "v"),
    142: (54, 5346, 99, "v"),
    143: (720, 72, 1, None),
    145: (192, 192, 1, None),
    146: (18, 18, 1, None),
    147: (96, 231, 1, None),
}

RATE_NAMES = ("BYPASS", "1/2T", "1/4", "1/4T", "1/8", "1/8T", "1/16",
              "1/16T", "1/32", "1/32T", "1/64", "1/64T", "1/128")
