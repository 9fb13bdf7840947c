"""The gate envelope of one step, the same arithmetic as the audio engine.

The shape preview (picture 142) draws these curves, so what the user sees is
what the gate does to the sound.
"""
import math
import struct

GATE, RAMP, TRAPEZ = 0, 1, 2
SHAPE_NAMES = ("GATE", "RAMP", "TRAPEZ")
FRAMES_PER_SHAPE = 33
FRAME_COUNT = 3 * FRAMES_PER_SHAPE


def gain(shape, p, a):
    """Target gain of an open, untied step at phase p (0..1) with Adjust a."""
    if shape == GATE:
        return 0.0 if p >= a else 1.0
    if shape == RAMP:
        if a < 0.01:
            return 1.0 - p
        if a >= 0.99:
            return p
        if p >= a:
            return (1.0 / (1.0 - a)) * (1.0 - p)
        return (1.0 / a) * p
    if a <= 0.01:
        return 1.0
    m = p if p <= 0.5 else 1.0 - p
    return min(m * (2.0 / a), 1.0)


def _f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def preview_picture(shape_value, adjust):
    """Picture the editor shows for Shape value 0, 0.5 or 1 and Adjust."""
    v = _f32(_f32(_f32(shape_value * 66.0) + _f32(adjust * 32.0)) + 0.5)
    v = _f32(v * _f32(0.01010101))
    return int(math.floor(_f32(_f32(v * 98.0) + 0.5)))


def frame_params(index):
    """(shape, adjust) that picture `index` of the preview stands for."""
    shape, step = divmod(index, FRAMES_PER_SHAPE)
    return shape, step / 32.0


def _check_mapping():
    for index in range(FRAME_COUNT):
        shape, adjust = frame_params(index)
        assert preview_picture(shape * 0.5, adjust) == index, index


_check_mapping()
