"""examples/rate_sweep.py: one stream, every rate from its prefixes."""
import os
import pathlib
import subprocess
import sys

import quarlo

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_the_rate_sweep_prints_psnr_rising_with_the_rate(tmp_path):
    env = dict(os.environ, PYTHONPATH=str(pathlib.Path(quarlo.__file__).parent))
    run = subprocess.run([sys.executable, str(ROOT / "examples" / "rate_sweep.py")], cwd=tmp_path,
                         capture_output=True, text=True, check=True, env=env, timeout=120)
    lines = run.stdout.splitlines()
    assert lines[0].startswith("one stream of ") and lines[1].split() == ["bpp", "bytes", "PSNR", "dB"]
    rows = [tuple(float(v) for v in line.split()) for line in lines[2:10]]
    assert [r[0] for r in rows] == [0.0625, 0.125, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0]
    assert [r[1] for r in rows] == [r[0] * 512 * 512 / 8 for r in rows]
    psnr = [r[2] for r in rows]
    assert psnr == sorted(psnr) and psnr[0] > 20 and psnr[-1] > psnr[0] + 15
    # With matplotlib the plot is written to the working folder.
    assert (tmp_path / "rate_sweep.png").exists() == ("plot: rate_sweep.png" in lines)
