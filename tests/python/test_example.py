"""examples/rate_sweep.py: the photograph coded once, every rate from prefixes
of that one file, with the PSNR the programs measure."""
import os
import pathlib
import re
import subprocess
import sys

import quarlo

ROOT = pathlib.Path(__file__).resolve().parents[2]
PHOTO = ROOT / "examples" / "astronaut.png"
RATES = [0.125, 0.25, 0.375, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0]


def test_the_rate_sweep_prints_the_psnr_of_each_prefix_as_quarlo_image_measures_it(run_program, tmp_path):
    env = dict(os.environ, PYTHONPATH=str(pathlib.Path(quarlo.__file__).parent))
    run = subprocess.run([sys.executable, "-W", "error", str(ROOT / "examples" / "rate_sweep.py")], cwd=tmp_path,
                         capture_output=True, text=True, check=True, env=env, timeout=120)
    lines = run.stdout.splitlines()
    run_program("quarlo-image", "encode", str(PHOTO), "-o", "photo.qrl", "--bpp", "2")
    whole = (tmp_path / "photo.qrl").read_bytes()
    assert lines[0] == f"astronaut.png: 512 x 512, one file of {len(whole)} bytes, its prefixes:"
    assert lines[1].split() == ["bpp", "bytes", "PSNR", "dB"]
    rows = [line.split() for line in lines[2:2 + len(RATES)]]
    assert [float(r[0]) for r in rows] == RATES
    assert [int(r[1]) for r in rows] == [len(quarlo.trim(whole, int(bpp * 512 * 512 / 8))) for bpp in RATES]
    psnr = [float(r[2]) for r in rows]
    assert psnr == sorted(psnr) and psnr[0] > 25 and psnr[-1] > psnr[0] + 15
    # Each row is what quarlo-image decode reports for a prefix of its bytes,
    # against the gray image coded (the photograph's luma in integers).
    quarlo.write_image(tmp_path / "luma.png", quarlo.read_image(PHOTO))
    for row in (rows[1], rows[-1]):
        decoded = run_program("quarlo-image", "decode", "photo.qrl", "-o", "back.png", "--bytes", row[1],
                              "--reference", "luma.png")
        measured = float(re.search(r"PSNR ([0-9.]+) dB", decoded.stderr.decode()).group(1))
        assert abs(measured - float(row[2])) <= 0.01, row  # printed to 0.01 dB
    # With matplotlib the plot is written to the working folder, without it the table is all.
    plotted = (tmp_path / "rate_sweep.png").exists()
    assert lines[2 + len(RATES):] == (["plot: rate_sweep.png"] if plotted else [])
