#!/usr/bin/env python3
"""Draws Quorvel's toolbar buttons (16 x 16) and program icon (32 x 32, 16 x 16)
as PNG files next to this script. Plain Python: shapes on an RGBA grid, written
with zlib. Run it again after changing a picture; the PNGs are committed."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

CLEAR = (0, 0, 0, 0)
BLACK = (24, 24, 24, 255)
GREY = (96, 96, 104, 255)
LIGHT = (200, 200, 208, 255)
WHITE = (252, 252, 252, 255)
YELLOW = (236, 188, 60, 255)
BLUE = (40, 96, 200, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 40, 40, 255)
SILVER = (170, 170, 180, 255)

# 3 x 5 letters for the device buttons.
LETTERS = {
    "R": ["110", "101", "110", "101", "101"],
    "W": ["101", "101", "101", "111", "101"],
    "C": ["011", "100", "100", "100", "011"],
    "B": ["110", "101", "110", "101", "110"],
    "E": ["111", "100", "110", "100", "111"],
    "I": ["111", "010", "010", "010", "111"],
    "D": ["110", "101", "101", "101", "110"],
    "T": ["111", "010", "010", "010", "010"],
    "?": ["111", "001", "010", "000", "010"],
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            for row, bits in enumerate(LETTERS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                  y + row * scale + scale - 1, c)
            x += 4 * scale

    def save(self, name):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.px)
        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


def chip(c, letter, accent):
    """A DIP chip body with pins and a letter: the device buttons."""
    c.rect(3, 1, 12, 14, BLACK)
    for y in range(2, 14, 2):
        c.set(1, y, SILVER); c.set(2, y, SILVER)
        c.set(13, y, SILVER); c.set(14, y, SILVER)
    c.rect(7, 1, 8, 1, GREY)  # the notch
    c.text(6, 5, letter, accent)


def open_icon():
    c = Canvas(16)
    c.rect(1, 4, 6, 5, YELLOW)
    c.rect(1, 5, 14, 13, YELLOW)
    c.frame(1, 5, 14, 13, BLACK)
    c.line(1, 4, 6, 4, BLACK)
    c.line(3, 9, 15, 9, BLACK)
    c.save("open.png")


def saveas_icon():
    c = Canvas(16)
    c.rect(1, 1, 14, 14, BLUE)
    c.frame(1, 1, 14, 14, BLACK)
    c.rect(4, 2, 11, 6, WHITE)
    c.rect(4, 9, 11, 14, LIGHT)
    c.rect(9, 10, 10, 13, GREY)
    c.save("saveas.png")


def copy_icon():
    c = Canvas(16)
    for x0, y0 in ((1, 1), (6, 5)):
        c.rect(x0, y0, x0 + 8, y0 + 9, WHITE)
        c.frame(x0, y0, x0 + 8, y0 + 9, BLACK)
        for y in range(y0 + 2, y0 + 8, 2):
            c.line(x0 + 2, y, x0 + 6, y, GREY)
    c.save("copy.png")


def paste_icon():
    c = Canvas(16)
    c.rect(1, 2, 11, 14, YELLOW)
    c.frame(1, 2, 11, 14, BLACK)
    c.rect(4, 1, 8, 3, GREY)
    c.rect(6, 6, 14, 15, WHITE)
    c.frame(6, 6, 14, 15, BLACK)
    for y in (8, 10, 12):
        c.line(8, y, 12, y, GREY)
    c.save("paste.png")


def settings_icon():
    c = Canvas(16)
    for dx, dy in ((0, -6), (0, 6), (-6, 0), (6, 0), (-4, -4), (4, 4), (-4, 4), (4, -4)):
        c.rect(7 + dx, 7 + dy, 8 + dx, 8 + dy, GREY)
    c.rect(4, 4, 11, 11, GREY)
    c.rect(6, 6, 9, 9, WHITE)
    c.frame(6, 6, 9, 9, BLACK)
    c.save("settings.png")


def about_icon():
    c = Canvas(16)
    c.rect(3, 1, 12, 14, BLUE)
    c.rect(1, 3, 14, 12, BLUE)
    c.rect(2, 2, 13, 13, BLUE)
    c.text(4, 3, "?", WHITE, 2)
    c.save("about.png")


DEVICE = [
    ("read.png", "R", GREEN), ("write.png", "W", RED), ("compare.png", "C", YELLOW),
    ("blank.png", "B", WHITE), ("erase.png", "E", BLUE), ("readid.png", "I", YELLOW),
    ("test.png", "T", GREEN), ("lock.png", "L", RED), ("unlock.png", "U", GREEN),
]

LETTERS["L"] = ["100", "100", "100", "100", "111"]
LETTERS["U"] = ["101", "101", "101", "101", "111"]


def program_icon(size, name):
    c = Canvas(size)
    s = size / 32.0
    def r(x0, y0, x1, y1, col):
        c.rect(int(x0 * s), int(y0 * s), int(x1 * s + s - 1), int(y1 * s + s - 1), col)
    r(6, 2, 25, 29, BLACK)
    for y in range(4, 29, 4):
        r(2, y, 5, y + 1, SILVER)
        r(26, y, 29, y + 1, SILVER)
    r(14, 2, 17, 3, GREY)
    r(10, 9, 21, 20, (90, 60, 170, 255))   # the UV window
    r(12, 11, 19, 18, (160, 130, 240, 255))
    c.save(name)


if __name__ == "__main__":
    open_icon(); saveas_icon(); copy_icon(); paste_icon(); settings_icon(); about_icon()
    for name, letter, accent in DEVICE:
        cv = Canvas(16)
        chip(cv, letter, accent)
        cv.save(name)
    program_icon(32, "quorvel32.png")
    program_icon(16, "quorvel16.png")
