"""quarlo.read_image and quarlo.write_image: PNG and PGM files of 8 and 16
bits, colour read as quarlo-image reads it, and files that cannot be read or
written."""
import pathlib

import numpy as np
import pytest

import quarlo
from pgm_files import read_pgm, write_pgm

ROOT = pathlib.Path(__file__).resolve().parents[2]


def samples(shape, dtype, seed=0):
    return np.random.default_rng(seed).integers(0, np.iinfo(dtype).max, size=shape, endpoint=True, dtype=dtype)


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16])
@pytest.mark.parametrize("name", ["gray.png", "gray.PGM"])
@pytest.mark.parametrize("shape", [(1, 1), (7, 3), (40, 65)])
def test_written_images_read_back_as_they_were(tmp_path, dtype, name, shape):
    image = samples(shape, dtype, seed=shape[0])
    quarlo.write_image(tmp_path / name, image)
    back = quarlo.read_image(str(tmp_path / name))
    assert back.dtype == dtype and back.shape == shape
    np.testing.assert_array_equal(back, image)


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16])
def test_pgm_files_are_the_format_other_tools_read_and_write(tmp_path, dtype):
    image = samples((9, 14), dtype, seed=3)
    write_pgm(tmp_path / "theirs.pgm", image)
    np.testing.assert_array_equal(quarlo.read_image(tmp_path / "theirs.pgm"), image)
    quarlo.write_image(tmp_path / "ours.pgm", image)
    np.testing.assert_array_equal(read_pgm(tmp_path / "ours.pgm", image.shape, dtype), image)


def test_a_colour_photograph_is_read_as_the_luma_quarlo_image_codes(run_program, tmp_path):
    photo = quarlo.read_image(ROOT / "examples" / "astronaut.png")
    assert photo.dtype == np.uint8 and photo.shape == (512, 512)
    run_program("quarlo-image", "encode", str(ROOT / "examples" / "astronaut.png"), "-o", "photo.qrl", "--bpp", "0.5")
    assert quarlo.encode(photo, bpp=0.5) == (tmp_path / "photo.qrl").read_bytes()


def test_a_file_that_is_no_image_raises_quarlo_error_naming_it(tmp_path):
    (tmp_path / "notes.png").write_text("not a picture\n")
    (tmp_path / "cut.png").write_bytes((ROOT / "examples" / "astronaut.png").read_bytes()[:1000])
    cases = [("missing.png", "bad_input", "cannot open the image: No such file or directory"),
             ("notes.png", "bad_input", "not an image (neither PNG nor binary PGM)"),
             ("cut.png", "bad_input", "not a readable PNG image")]
    for name, kind, reason in cases:
        with pytest.raises(quarlo.Error) as raised:
            quarlo.read_image(tmp_path / name)
        assert raised.value.kind == kind and str(raised.value).startswith(f"{tmp_path / name}: "), name
        assert reason in str(raised.value), name


def test_an_image_that_cannot_be_written_raises_quarlo_error_and_leaves_no_file(tmp_path):
    image = samples((4, 4), np.uint8)
    cases = [("photo.jpg", "bad_parameters", "unknown image type, use a .png or .pgm file name"),
             ("no-such-folder/photo.png", "output_failed", "No such file or directory")]
    for name, kind, reason in cases:
        with pytest.raises(quarlo.Error) as raised:
            quarlo.write_image(tmp_path / name, image)
        assert raised.value.kind == kind and str(raised.value).startswith(f"{tmp_path / name}: "), name
        assert reason in str(raised.value), name
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("image,error", [(np.zeros((4, 4), np.int32), TypeError), ([[1, 2]], TypeError),
                                         (np.zeros((2, 2, 3), np.uint8), ValueError),
                                         (np.zeros((6, 6), np.uint8)[:, ::2], ValueError)])
def test_arrays_that_are_no_gray_image_are_refused_before_any_file(tmp_path, image, error):
    with pytest.raises(error):
        quarlo.write_image(tmp_path / "out.png", image)
    assert not (tmp_path / "out.png").exists()
