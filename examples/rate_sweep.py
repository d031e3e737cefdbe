#!/usr/bin/env python3
"""Every rate from one stream: code the sample photograph once at 2 bits per
pixel, decode prefixes of that one file at lower rates, and plot PSNR
against bits per pixel (rate_sweep.png, with matplotlib) or print the table.

    PYTHONPATH=build/python /usr/bin/python3 examples/rate_sweep.py

The photograph is read and coded as quarlo-image codes it, as its luma in
8-bit integers; PSNR is taken against those.
"""
import math
import pathlib

import numpy as np

import quarlo

SAMPLE = pathlib.Path(__file__).resolve().parent / "astronaut.png"
RATES = (0.125, 0.25, 0.375, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0)


def psnr(image, decoded):
    mse = float(np.mean((decoded.astype(np.float64) - image) ** 2))
    return 10 * math.log10(np.iinfo(image.dtype).max ** 2 / mse)


def sweep():
    """(bpp, bytes of the prefix, PSNR) for each rate, and the image and file."""
    image = quarlo.read_image(SAMPLE)
    file = quarlo.encode(image, bpp=max(RATES))
    rows = []
    for bpp in RATES:
        prefix = quarlo.trim(file, int(bpp * image.size / 8))  # a valid file: its first bytes
        rows.append((bpp, len(prefix), psnr(image, quarlo.decode(prefix))))
    return image, file, rows


def main():
    image, file, rows = sweep()
    print(f"{SAMPLE.name}: {image.shape[1]} x {image.shape[0]}, one file of {len(file)} bytes, its prefixes:")
    print("  bpp    bytes  PSNR dB")
    for bpp, nbytes, db in rows:
        print(f"{bpp:5.3f} {nbytes:8d} {db:8.2f}")
    try:
        import matplotlib
    except ImportError:
        return
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    plt.plot([8 * r[1] / image.size for r in rows], [r[2] for r in rows], marker="o")
    plt.xlabel("bits per pixel")
    plt.ylabel("PSNR (dB)")
    plt.title(f"{SAMPLE.name}, prefixes of one {max(RATES):g} bpp file")
    plt.grid(True)
    plt.savefig("rate_sweep.png", dpi=100)
    print("plot: rate_sweep.png")


if __name__ == "__main__":
    main()
