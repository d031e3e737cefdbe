#!/usr/bin/env python3
"""Speed of the Python module beside the program, side by side in one run.

  1. The sample (512 x 512, 5 levels, budget 16364, kind 1) coded by
     `quarlo` in a scratch folder (a whole run: start, param.asc, inp.dat,
     the text dump, comp.dat) and by quarlo.encode_coefficients (from an
     array in memory; also with np.fromfile of inp.dat), checked to give the
     same bytes before anything is timed.
  2. 16 frames (the sample shifted and scaled) coded serially and by a
     ThreadPoolExecutor of 4, checked to give the same bytes.

Medians of --repeat runs after one warm-up. From the top of the work tree:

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


def median_seconds(work, repeat):
    work()
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/bin", help="folder of the built programs")
    parser.add_argument("--repeat", type=int, default=15)
    args = parser.parse_args()

    width, height, levels, budget = (int(v) for v in (SAMPLE / "param.asc").read_text().split()[:4])
    values = np.fromfile(SAMPLE / "inp.dat", dtype="<f4").reshape(height, width)
    program = str(pathlib.Path(args.bin).resolve() / "quarlo")
    with tempfile.TemporaryDirectory() as folder:
        for name in ("param.asc", "inp.dat"):
            shutil.copy(SAMPLE / name, folder)
        run = lambda: subprocess.run([program], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        run()
        assert (pathlib.Path(folder) / "comp.dat").read_bytes() == quarlo.encode_coefficients(values, levels, budget)
        t_program = median_seconds(run, args.repeat)
    t_python = median_seconds(lambda: quarlo.encode_coefficients(values, levels, budget), args.repeat)
    t_python_load = median_seconds(lambda: quarlo.encode_coefficients(
        np.fromfile(SAMPLE / "inp.dat", dtype="<f4").reshape(height, width), levels, budget), args.repeat)
    print(f"sample {width}x{height} L={levels} budget {budget}, kind 1, median of {args.repeat}:")
    print(f"  quarlo program, whole run        {t_program * 1e3:8.2f} ms")
    print(f"  encode_coefficients (in memory)  {t_python * 1e3:8.2f} ms")
    print(f"  np.fromfile + encode_coefficients {t_python_load * 1e3:7.2f} ms")

    frames = [np.ascontiguousarray(np.roll(values, 8 * i, axis=1) * np.float32(1 + i / 16)) for i in range(16)]
    encode = lambda a: quarlo.encode_coefficients(a, levels, budget)
    serial_bytes = [encode(a) for a in frames]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert list(pool.map(encode, frames)) == serial_bytes
        t_serial = median_seconds(lambda: [encode(a) for a in frames], args.repeat)
        t_pool = median_seconds(lambda: list(pool.map(encode, frames)), args.repeat)
    print(f"16 frames: serial {t_serial * 1e3:.1f} ms, 4-thread pool {t_pool * 1e3:.1f} ms, "
          f"speed-up {t_serial / t_pool:.2f}x")


if __name__ == "__main__":
    main()
