#!/usr/bin/env python3
"""Speed of the Python module beside the programs, side by side in one run.

  1. The sample photograph's luma (512 x 512, 8 bits) coded at 0.5 bpp with
     kind 8 by `quarlo-image encode` of a PGM (a whole run: start, read,
     code, write) and by quarlo.encode of the array in memory; the same
     bytes are checked before anything is timed.
  2. The sample's coefficients (5 levels, budget 16364, kind 1) coded by
     `quarlo` in a scratch folder (param.asc, inp.dat, the text dump,
     comp.dat) and by quarlo.encode_coefficients, likewise checked.
  3. 16 images (the luma shifted and scaled) coded by quarlo.encode serially
     and by a ThreadPoolExecutor of 4, checked to give the same bytes.

The luma is what quarlo-image reads from examples/astronaut.png, taken back
from a file holding every bit plane (within 1 of it). Medians of --repeat
runs after one warm-up. From the top of the work tree:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_speed.py --bin build/bin
"""
import argparse
import concurrent.futures
import pathlib
import shutil
import statistics
import subprocess
import tempfile
import time

import numpy as np

import quarlo

SAMPLE = pathlib.Path(__file__).resolve().parents[1] / "examples"
BPP = 0.5
POOL = 4
IMAGES = 16


def median_seconds(work, repeat):
    work()
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def sample_luma(bin_dir, folder):
    every_plane = folder / "every-plane.qrl"
    subprocess.run([str(bin_dir / "quarlo-image"), "encode", str(SAMPLE / "astronaut.png"), "-o", str(every_plane)],
                   check=True, stderr=subprocess.DEVNULL)
    return quarlo.decode(every_plane.read_bytes())


def write_pgm(path, image):
    path.write_bytes(b"P5\n%d %d\n255\n" % (image.shape[1], image.shape[0]) + image.tobytes())


def image_rows(bin_dir, folder, luma, repeat):
    pgm, out = folder / "luma.pgm", folder / "luma.qrl"
    write_pgm(pgm, luma)
    command = [str(bin_dir / "quarlo-image"), "encode", str(pgm), "-o", str(out), "--bpp", str(BPP)]
    run = lambda: subprocess.run(command, check=True, stderr=subprocess.DEVNULL)
    run()
    assert out.read_bytes() == quarlo.encode(luma, bpp=BPP)
    return [("quarlo-image encode, whole run", median_seconds(run, repeat)),
            ("quarlo.encode (in memory)", median_seconds(lambda: quarlo.encode(luma, bpp=BPP), repeat))]


def coefficient_rows(bin_dir, folder, repeat):
    width, height, levels, budget = (int(v) for v in (SAMPLE / "param.asc").read_text().split()[:4])
    values = np.fromfile(SAMPLE / "inp.dat", dtype="<f4").reshape(height, width)
    for name in ("param.asc", "inp.dat"):
        shutil.copy(SAMPLE / name, folder)
    run = lambda: subprocess.run([str(bin_dir / "quarlo")], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    run()
    encode = lambda: quarlo.encode_coefficients(values, levels, budget)
    assert (folder / "comp.dat").read_bytes() == encode()
    return [("quarlo (kind 1), whole run", median_seconds(run, repeat)),
            ("quarlo.encode_coefficients", median_seconds(encode, repeat))]


def pool_speed_up(luma, repeat):
    images = [np.ascontiguousarray(np.roll(luma, 8 * i, axis=1) * (1 - i / 64)).astype(np.uint8)
              for i in range(IMAGES)]
    encode = lambda a: quarlo.encode(a, bpp=BPP)
    serial_files = [encode(a) for a in images]
    with concurrent.futures.ThreadPoolExecutor(POOL) as pool:
        assert list(pool.map(encode, images)) == serial_files
        t_serial = median_seconds(lambda: [encode(a) for a in images], repeat)
        t_pool = median_seconds(lambda: list(pool.map(encode, images)), repeat)
    return t_serial, t_pool


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/bin", help="folder of the built programs")
    parser.add_argument("--repeat", type=int, default=15)
    args = parser.parse_args()
    bin_dir = pathlib.Path(args.bin).resolve()

    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        luma = sample_luma(bin_dir, folder)
        rows = image_rows(bin_dir, folder, luma, args.repeat) + coefficient_rows(bin_dir, folder, args.repeat)
    print(f"sample 512x512, median of {args.repeat}; images kind 8 at {BPP} bpp:")
    for label, seconds in rows:
        print(f"  {label:34s} {seconds * 1e3:8.2f} ms")
    t_serial, t_pool = pool_speed_up(luma, args.repeat)
    print(f"{IMAGES} images, quarlo.encode kind 8 at {BPP} bpp: serial {t_serial * 1e3:.1f} ms, "
          f"{POOL}-thread pool {t_pool * 1e3:.1f} ms, speed-up {t_serial / t_pool:.2f}x")


if __name__ == "__main__":
    main()
