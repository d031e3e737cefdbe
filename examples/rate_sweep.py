#!/usr/bin/env python3
"""Every rate from one stream: code the sample's coefficients once at 2 bits
per pixel, decode prefixes of that one stream at lower rates, and plot PSNR
against bits per pixel (rate_sweep.png, with matplotlib) or print the table.

    PYTHONPATH=build/python /usr/bin/python3 examples/rate_sweep.py

PSNR is taken on the coefficients against a peak of 255: the 9/7 transform
nearly keeps the energy of an error, so it is close to the image's PSNR.
"""
import math
import pathlib

import numpy as np

import quarlo

SAMPLE = pathlib.Path(__file__).resolve().parent
RATES = (0.0625, 0.125, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0)
OVERHEAD = 20  # bytes of a comp.dat its budget does not count, at most
LENGTH_FIELD = 4  # the chunk's length, before the payload


def sweep():
    width, height, levels = (int(v) for v in (SAMPLE / "param.asc").read_text().split()[:3])
    coefficients = np.fromfile(SAMPLE / "inp.dat", dtype="<f4").reshape(height, width)
    pixels = width * height
    stream = quarlo.encode_coefficients(coefficients, levels, budget=int(max(RATES) * pixels / 8) - OVERHEAD)
    rows = []
    for bpp in RATES:
        file_bytes = int(bpp * pixels / 8)
        decoded = quarlo.decode_coefficients(stream, nbytes=file_bytes - LENGTH_FIELD)
        mse = float(np.mean((decoded - coefficients) ** 2))
        rows.append((bpp, file_bytes, 10 * math.log10(255**2 / mse)))
    return len(stream), rows


def main():
    stream_bytes, rows = sweep()
    print(f"one stream of {stream_bytes} bytes, decoded from prefixes:")
    print(" bpp     bytes  PSNR dB")
    for bpp, file_bytes, psnr in rows:
        print(f"{bpp:6.4f} {file_bytes:7d} {psnr:8.2f}")
    try:
        import matplotlib
    except ImportError:
        return
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    plt.plot([r[0] for r in rows], [r[2] for r in rows], marker="o")
    plt.xlabel("bits per pixel")
    plt.ylabel("PSNR (dB)")
    plt.title("Sample, prefixes of one 2 bpp stream")
    plt.grid(True)
    plt.savefig("rate_sweep.png", dpi=100)
    print("plot: rate_sweep.png")


if __name__ == "__main__":
    main()
