"""The module as a whole: every docstring shows its call and its examples run,
and so does the README's Python example."""
import doctest
import pathlib

import numpy as np

import quarlo

ROOT = pathlib.Path(__file__).resolve().parents[2]
CALLS = ["encode", "decode", "trim", "info", "read_image", "write_image", "encode_coefficients",
         "decode_coefficients"]


def test_the_docstrings_show_each_call_and_their_examples_run(sample, monkeypatch, tmp_path):
    # The examples read the samples and may write files: a scratch folder that sees examples/.
    (tmp_path / "examples").symlink_to(ROOT / "examples")
    monkeypatch.chdir(tmp_path)
    values, levels, budget = sample
    photo = np.arange(96 * 64, dtype=np.uint16).reshape(64, 96) % 4096
    globs = {"np": np, "quarlo": quarlo, "c": values, "stream": quarlo.encode_coefficients(values, levels, budget),
             "photo": photo, "file": quarlo.encode(photo, bpp=2)}
    items = [("quarlo", quarlo), ("Error", quarlo.Error)] + [(name, getattr(quarlo, name)) for name in CALLS]
    for name, item in items:
        assert ">>>" in item.__doc__, name
        if name in CALLS:
            assert item.__doc__.startswith(name + "("), name
        runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
        for test in doctest.DocTestFinder(recurse=False).find(item, name, globs=dict(globs)):
            runner.run(test)
        assert runner.failures == 0 and runner.tries > 0, name


def readme_blocks(heading, lang):
    text = (ROOT / "README.md").read_text()
    section = text[text.index(f"\n## {heading}\n") + 1:]
    section = section[:section.find("\n## ")]
    return [part.split("```", 1)[0] for part in section.split(f"```{lang}\n")[1:]]


def test_the_readme_examples_run(monkeypatch, capsys):
    monkeypatch.chdir(ROOT)
    images, coefficients = readme_blocks("Python", "python")
    exec(compile(images, "README.md", "exec"), {})
    photo = (np.add.outer(np.arange(200), np.arange(300)) % 256).astype(np.uint8)
    assert capsys.readouterr().out.split() == [str(len(quarlo.encode(photo, bpp=1))), "8", "(200,", "300)"]
    exec(compile(coefficients, "README.md", "exec"), {})
    c = np.fromfile(ROOT / "examples" / "inp.dat", dtype="<f4").reshape(512, 512)
    length = len(quarlo.encode_coefficients(c, levels=5, budget=16364))
    assert capsys.readouterr().out.split() == [str(length), "(512,", "512)"]
