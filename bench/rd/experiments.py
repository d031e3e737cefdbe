#!/usr/bin/env python3
"""Experiments behind docs/rate-distortion.md: why the set-partitioning
stream (kind 1) lands where it does next to opj_compress.

    bench/rd/experiments.py [--build DIR] [--image IMAGE] [--levels L] EXPERIMENT...

EXPERIMENT is one or more of
  reconstruction  kind 1 at 0.125, 0.5 and 2 bpp: checks that every original
                  coefficient lies in the interval its decoded value stands for,
                  and the PSNR with other reconstruction points in that
                  interval; kind 0 with its magnitudes moved by a constant.
  scaling         kind 1 on the pyramid with every band multiplied by a factor
                  (undone after decoding): overall scales, and the per-level
                  normalisation with lowpass DC gain 1 and highpass Nyquist
                  gain 2.
  passes          the budgets where kind 1 ends each sorting pass and each
                  refinement pass, PSNR of quarlo and of opj_compress there,
                  and the gain of each pass in dB per doubling of bytes.
  overhead        the bytes outside the coded data of both files, and what
                  opj_compress's extra header bytes are worth to quarlo.
  gains           the energy of the image one coefficient of each band makes
                  (1 for an orthonormal transform), from an impulse scaled to
                  about +-100 in the 8-bit output.
  kind6           kind 6 on coefficients more negative than the frame's
                  largest value is positive: their count, the PSNR with only
                  them put right, and kind 6 on the image with inverted gray
                  levels, next to kind 1.

Uses the programs in DIR/bin (default build/bin, as bench/rd.sh builds them)
and opj_compress / opj_decompress for passes and overhead. Works on the
8-bit gray image of IMAGE (default examples/astronaut.png), as bench/rd.sh.
"""
import argparse
import array
import math
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STREAM_OVERHEAD = 20  # quarlo-dwt: whole file = budget + at most 20 bytes


class Bench:
    """The programs, the gray reference image and a scratch folder."""

    def __init__(self, build, image, levels, work):
        self.bin = os.path.join(build, "bin")
        self.levels = levels
        self.work = work
        self.ref = os.path.join(work, "gray.pgm")
        first = self.forward(image, 1.0, os.path.join(work, "gray"))
        self.width, self.height = map(int, first.split()[0].split("x"))
        self.size = "%dx%d" % (self.width, self.height)
        self.inverse(os.path.join(work, "gray", "inp.dat"), self.ref)
        with open(os.path.join(work, "gray", "param.asc")) as f:
            self.pw, self.ph = map(int, f.read().split()[:2])
        self.pixels = self.width * self.height

    def run(self, *args, stdin=None):
        return subprocess.run(args, check=True, capture_output=True, text=True, input=stdin).stdout

    def tool(self, name, *args, stdin=None):
        return self.run(os.path.join(self.bin, name), *args, stdin=stdin)

    def forward(self, image, rate, folder):
        os.makedirs(folder, exist_ok=True)
        return self.tool("quarlo-dwt", "forward", image, "-o", folder, "--levels", str(self.levels), "--bpp", str(rate))

    def inverse(self, coefficients, out):
        self.tool("quarlo-dwt", "inverse", coefficients, "--size", self.size, "--levels", str(self.levels), "-o", out)

    def psnr(self, image):
        return float(self.tool("quarlo-psnr", self.ref, image).split()[1])

    def psnr_of(self, coefficients):
        out = os.path.join(self.work, "check.pgm")
        self.inverse(coefficients, out)
        return self.psnr(out)

    def budget_for(self, rate):
        return int(rate * self.pixels / 8) - STREAM_OVERHEAD

    def transform(self, rate, folder):
        """inp.dat and param.asc of the gray image for rate in folder."""
        self.forward(self.ref, rate, folder)

    def encode(self, folder, kind):
        self.run_in(folder, "quarlo", "--kind", str(kind))
        return os.path.join(folder, "comp.dat")

    def run_in(self, folder, name, *args):
        subprocess.run([os.path.join(self.bin, name), *args], cwd=folder, check=True, capture_output=True)

    def decode(self, stream, budget, out):
        line = self.tool("quarlo-decode", stream, "--budget", str(budget), "-o", out)
        return int(line.split()[-4])  # bit planes completed

    def opj(self, target):
        """opj_compress -I within 0.2 % of target bytes (or closest of ten): (bytes, PSNR, file)."""
        j2k, pgm = os.path.join(self.work, "o.j2k"), os.path.join(self.work, "o.pgm")
        ratio, best = self.pixels / target, None
        for _ in range(10):
            self.run("opj_compress", "-i", self.ref, "-o", j2k, "-I", "-n", str(self.levels + 1), "-r", "%.6f" % ratio)
            size = os.path.getsize(j2k)
            if best is None or abs(size - target) < abs(best - target):
                best = size
                os.replace(j2k, j2k + ".best")
            if abs(size - target) * 500 <= target:
                break
            ratio *= size / target
        self.run("opj_decompress", "-i", j2k + ".best", "-o", pgm)
        return best, self.psnr(pgm), j2k + ".best"


def load(path):
    values = array.array("f")
    with open(path, "rb") as f:
        values.frombytes(f.read())
    return values


def save(path, values):
    with open(path, "wb") as f:
        f.write(values.tobytes())


def interval_width(d):
    """Width t of the M-interval a kind-1 value stands for: |d| = a + t/2 - 1/2
    with a a multiple of t, so t is the largest power of two dividing 2|d| + 1."""
    m, t = int(round(2 * abs(d))) + 1, 1
    while m % 2 == 0:
        m, t = m // 2, t * 2
    return t


def remap(values, magnitude):
    """Each nonzero value with its magnitude replaced by magnitude(|d|, t)."""
    return array.array("f", (math.copysign(magnitude(abs(d), interval_width(d)), d) if d else 0.0 for d in values))


def reconstruction(b):
    print("## Reconstruction point, kind 1 (t: width of the decoded M-interval)")
    variants = [
        ("decoder: middle of the interval", lambda m, t: m),
        ("bottom of the M-interval (a)", lambda m, t: m - t / 2 + 0.5 if t > 1 else m),
        ("bottom of the |v|-interval (a - 1/2)", lambda m, t: m - t / 2),
        ("middle without the half-unit shift", lambda m, t: m + 0.5),
        ("middle - t/16", lambda m, t: m - t / 16),
        ("middle - t/8", lambda m, t: m - t / 8),
    ]
    rates = (0.125, 0.5, 2.0)
    table = {name: [] for name, _ in variants}
    for rate in rates:
        folder = os.path.join(b.work, "rec%g" % rate)
        b.transform(rate, folder)
        dec = os.path.join(folder, "dec.dat")
        b.decode(b.encode(folder, 1), b.budget_for(rate), dec)
        original, decoded = load(os.path.join(folder, "inp.dat")), load(dec)
        outside, count, offset = 0, 0, 0.0
        for v, d in zip(original, decoded):
            if d:
                t = interval_width(d)
                low = abs(d) - t / 2 if t > 1 else abs(d) - 0.5
                outside += not (low <= abs(v) < low + t) or (v > 0) != (d > 0)
                count += 1
                offset += (abs(v) - abs(d)) / t
        print("%g bpp: %d nonzero, %d outside their interval, mean (|v| - |d|) / t = %.3f" % (
            rate, count, outside, offset / count))
        for name, magnitude in variants:
            save(os.path.join(folder, "variant.dat"), remap(decoded, magnitude))
            table[name].append(b.psnr_of(os.path.join(folder, "variant.dat")))
    print("\n| reconstruction | " + " | ".join("%g bpp" % r for r in rates) + " |")
    print("|---|" + "---:|" * len(rates))
    for name, values in table.items():
        print("| %s | %s |" % (name, " | ".join("%.2f" % v for v in values)))
    print("\n## Kind 0, every nonzero magnitude moved by a constant")
    shifts = (-0.5, -0.25, 0.0, 0.25, 0.5)
    print("| rate | " + " | ".join("%+.2f" % s for s in shifts) + " |")
    print("|---|" + "---:|" * len(shifts))
    for rate in (0.5, 2.0):
        folder = os.path.join(b.work, "rec%g" % rate)
        dec = os.path.join(folder, "dec0.dat")
        b.decode(b.encode(folder, 0), b.budget_for(rate), dec)
        decoded, row = load(dec), []
        for s in shifts:
            save(os.path.join(folder, "variant.dat"), array.array("f", (math.copysign(abs(d) + s, d) if d else 0.0 for d in decoded)))
            row.append(b.psnr_of(os.path.join(folder, "variant.dat")))
        print("| %g bpp | %s |" % (rate, " | ".join("%.2f" % v for v in row)))


def band_of(b, x, y):
    """(level, band) of a pyramid position, level 0 finest, band 0 the approximation."""
    for level in range(b.levels):
        sx, sy = b.pw >> (level + 1), b.ph >> (level + 1)
        if x >= sx or y >= sy:
            return level, 1 if y < sy else 2 if x < sx else 3
    return b.levels - 1, 0


def scale_bands(b, values, factor, undo=False):
    out = array.array("f", values)
    for y in range(b.ph):
        for x in range(b.pw):
            f = factor(*band_of(b, x, y))
            out[y * b.pw + x] = values[y * b.pw + x] / f if undo else values[y * b.pw + x] * f
    return out


def level_normalised(level, band):
    """Relative to the near-orthonormal bands: lowpass steps x 1/sqrt(2), highpass x sqrt(2)."""
    j = level + 1
    return 2.0 ** -j if band == 0 else 2.0 ** -(j - 2) if band == 3 else 2.0 ** -(j - 1)


def scaling(b):
    print("## Band scaling before kind 1 (undone after decoding)")
    modes = [("as transformed", lambda l, k: 1.0)]
    modes += [("all bands x %g" % s, lambda l, k, s=s: s) for s in (0.25, 0.5, 0.7, 2.0)]
    modes += [("lowpass DC gain 1, highpass Nyquist gain 2 per level", level_normalised)]
    rates = (0.125, 0.5, 2.0)
    print("| bands | " + " | ".join("%g bpp" % r for r in rates) + " |")
    print("|---|" + "---:|" * len(rates))
    for name, factor in modes:
        row = []
        for rate in rates:
            folder = os.path.join(b.work, "scale%g" % rate)
            b.transform(rate, folder)
            inp = os.path.join(folder, "inp.dat")
            original = load(inp)
            save(inp, scale_bands(b, original, factor))
            dec = os.path.join(folder, "dec.dat")
            b.decode(b.encode(folder, 1), b.budget_for(rate), dec)
            save(dec, scale_bands(b, load(dec), factor, undo=True))
            row.append(b.psnr_of(dec))
            save(inp, original)
        print("| %s | %s |" % (name, " | ".join("%.2f" % v for v in row)))


def refined_count(b, stream, budget, width):
    dec = os.path.join(b.work, "p.dat")
    b.decode(stream, budget, dec)
    return sum(1 for d in load(dec) if d and interval_width(d) < width)


def first_budget(low, high, reached):
    """The smallest budget in [low, high] for which reached(budget) holds."""
    while low < high:
        middle = (low + high) // 2
        if reached(middle):
            high = middle
        else:
            low = middle + 1
    return low


def passes(b):
    print("## Kind 1 at the end of each pass, next to opj_compress at the same whole-file bytes")
    top_rate = 2.2
    folder = os.path.join(b.work, "passes")
    b.transform(top_rate, folder)
    stream = b.encode(folder, 1)
    top = b.budget_for(top_rate)
    dec = os.path.join(b.work, "p.dat")
    # Plane ends: where the decoder's count of completed planes steps up.
    ends, planes = [], 1
    while True:
        end = first_budget(0, top, lambda m: b.decode(stream, m, dec) >= planes)
        if end >= top:
            break
        ends.append(end)
        planes += 1
    print("| pass | ends at bpp | bytes of the pass | dB per doubling of bytes | quarlo dB | opj dB (bytes) | quarlo - opj |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    start_psnr = None
    for start, end in zip(ends, ends[1:]):
        if (end + STREAM_OVERHEAD) * 8 < 0.1 * b.pixels:
            continue
        # After a plane every value has the same width t; the refinement pass
        # halves it, the sorting pass before it adds values of width t.
        b.decode(stream, start, dec)
        width = min(interval_width(d) for d in load(dec) if d)
        sort_end = first_budget(start, end, lambda m: refined_count(b, stream, m, width) > 0)
        if start_psnr is None:
            b.decode(stream, start, dec)
            start_psnr = b.psnr_of(dec)
        previous = (start, start_psnr)
        for name, budget in (("sorting T=%d" % width, sort_end), ("refinement T=%d" % width, end)):
            b.decode(stream, budget, dec)
            q = b.psnr_of(dec)
            size, o, _ = b.opj(budget + STREAM_OVERHEAD)
            slope = (q - previous[1]) / math.log2(budget / previous[0])
            print("| %s | %.3f | %d | %.2f | %.2f | %.2f (%d) | %+.2f |" % (
                name, (budget + STREAM_OVERHEAD) * 8 / b.pixels, budget - previous[0], slope, q, o, size, q - o))
            previous = (budget, q)
        start_psnr = previous[1]


def j2k_header_bytes(path):
    """Bytes of a codestream before its first tile's data, plus the end marker."""
    with open(path, "rb") as f:
        data = f.read()
    i = 2  # SOC
    while True:
        (marker,) = struct.unpack(">H", data[i:i + 2])
        if marker == 0xFF93:  # SOD: the coded data follow
            return i + 2 + 2
        (length,) = struct.unpack(">H", data[i + 2:i + 4])
        i += 2 + length


def overhead(b):
    print("## Bytes outside the coded data")
    print("quarlo: 4-byte length + 78 header bits + final flush + 2 zero bytes: at most %d bytes per file" % STREAM_OVERHEAD)
    rates = (0.125, 0.25, 0.5, 1.0, 2.0)
    folder = os.path.join(b.work, "overhead")
    b.transform(max(rates), folder)
    stream = b.encode(folder, 1)
    dec = os.path.join(b.work, "o.dat")
    print("| rate | opj header bytes | quarlo dB | quarlo dB with that many bytes less | worth |")
    print("|---|---:|---:|---:|---:|")
    for rate in rates:
        budget = b.budget_for(rate)
        _, _, j2k = b.opj(budget + STREAM_OVERHEAD)
        extra = j2k_header_bytes(j2k) - STREAM_OVERHEAD
        b.decode(stream, budget, dec)
        full = b.psnr_of(dec)
        b.decode(stream, budget - extra, dec)
        less = b.psnr_of(dec)
        print("| %g bpp | %d | %.2f | %.2f | %.2f dB |" % (rate, extra + STREAM_OVERHEAD, full, less, full - less))


def gains(b):
    print("## Synthesis gain per band (energy of the image of one unit coefficient)")
    impulse = os.path.join(b.work, "impulse.dat")
    image = os.path.join(b.work, "impulse.pgm")

    def pixels(x, y, amplitude):
        values = array.array("f", bytes(4 * b.pw * b.ph))
        values[y * b.pw + x] = amplitude
        save(impulse, values)
        b.inverse(impulse, image)
        with open(image, "rb") as f:
            return [p - 128 for p in f.read()[-b.pixels:]]

    def energy(x, y):
        amplitude = 50.0
        for _ in range(3):  # scale the impulse until the image peaks near +-100
            amplitude *= 100.0 / max(abs(p) for p in pixels(x, y, amplitude))
        return sum(p * p for p in pixels(x, y, amplitude)) / amplitude ** 2

    print("| level | band 1 | band 2 | band 3 | band 0 |")
    print("|---:|---:|---:|---:|---:|")
    for level in range(b.levels):
        sx, sy = b.pw >> (level + 1), b.ph >> (level + 1)
        row = [energy(sx + sx // 2, sy // 2), energy(sx // 2, sy + sy // 2), energy(sx + sx // 2, sy + sy // 2)]
        last = "%.2f" % energy(sx // 2, sy // 2) if level == b.levels - 1 else ""
        print("| %d | %s | %s |" % (level, " | ".join("%.2f" % g for g in row), last))


def kind6(b):
    print("## Kind 6 and coefficients beyond the largest value's bit plane")
    rates = (0.125, 0.25, 0.5, 1.0, 2.0)
    inverted = os.path.join(b.work, "inverted.pgm")
    with open(b.ref, "rb") as f:
        data = f.read()
    with open(inverted, "wb") as f:
        f.write(data[:-b.pixels] + bytes(255 - p for p in data[-b.pixels:]))
    answers = "1\n100\n100\n"
    rows = {"kind 6": [], "kind 6, those coefficients put right": [], "kind 1": [],
            "kind 6, inverted gray levels": [], "kind 1, inverted gray levels": []}
    for rate in rates:
        folder = os.path.join(b.work, "k6-%g" % rate)
        b.transform(rate, folder)
        original = load(os.path.join(folder, "inp.dat"))
        plane = 2.0 ** math.floor(math.log2(max(original)))
        beyond = [i for i, v in enumerate(original) if -v >= 2 * plane]
        dec = os.path.join(folder, "dec.dat")
        for kind in (6, 1):
            subprocess.run([os.path.join(b.bin, "quarlo"), "--kind", str(kind)], cwd=folder, check=True,
                           capture_output=True, text=True, input=answers)
            b.decode(os.path.join(folder, "comp.dat"), b.budget_for(rate), dec)
            rows["kind %d" % kind].append(b.psnr_of(dec))
            if kind == 6:
                decoded = load(dec)
                for i in beyond:
                    decoded[i] -= plane
                save(dec, decoded)
                rows["kind 6, those coefficients put right"].append(b.psnr_of(dec))
        inv = os.path.join(b.work, "k6i-%g" % rate)
        b.forward(inverted, rate, inv)
        saved_ref, b.ref = b.ref, inverted
        for kind in (6, 1):
            subprocess.run([os.path.join(b.bin, "quarlo"), "--kind", str(kind)], cwd=inv, check=True,
                           capture_output=True, text=True, input=answers)
            b.decode(os.path.join(inv, "comp.dat"), b.budget_for(rate), dec)
            rows["kind %d, inverted gray levels" % kind].append(b.psnr_of(dec))
        b.ref = saved_ref
    print("largest value %.1f: planes from %g; %d coefficients at or below %g: %s" % (
        max(original), plane, len(beyond), -2 * plane, ", ".join("%.1f" % original[i] for i in beyond)))
    print("\n| | " + " | ".join("%g bpp" % r for r in rates) + " |")
    print("|---|" + "---:|" * len(rates))
    for name, values in rows.items():
        print("| %s | %s |" % (name, " | ".join("%.2f" % v for v in values)))


EXPERIMENTS = {"reconstruction": reconstruction, "scaling": scaling, "passes": passes, "overhead": overhead,
               "gains": gains, "kind6": kind6}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--image", default=os.path.join(ROOT, "examples", "astronaut.png"))
    parser.add_argument("--levels", type=int, default=5)
    parser.add_argument("experiments", nargs="+", choices=sorted(EXPERIMENTS))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="quarlo-rdx.") as work:
        b = Bench(os.path.abspath(args.build), os.path.abspath(args.image), args.levels, work)
        for name in args.experiments:
            EXPERIMENTS[name](b)
            print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
