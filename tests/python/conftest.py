"""Fixtures of the Python module's tests: the sample, the programs, scratch folders."""
import os
import pathlib
import subprocess

import numpy as np
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def sample():
    """The sample's 512 x 512 coefficients over 5 levels and its budget."""
    values = np.fromfile(ROOT / "examples" / "inp.dat", dtype="<f4").reshape(512, 512)
    width, height, levels, budget = (int(v) for v in (ROOT / "examples" / "param.asc").read_text().split()[:4])
    assert (width, height) == (512, 512)
    return values, levels, budget


@pytest.fixture
def run_program(tmp_path):
    """Runs a built program in tmp_path; returns the completed process."""

    def run(name, *args, stdin=""):
        program = pathlib.Path(os.environ["QUARLO_BIN_DIR"]) / name
        return subprocess.run([str(program), *args], cwd=tmp_path, input=stdin.encode(), capture_output=True,
                              check=True, timeout=120)

    return run
