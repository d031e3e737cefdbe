"""quarlo.encode, decode, trim and info: gray images to the self-describing
file and back, prefixes, cut and damaged files, threads, refused arguments."""
import concurrent.futures
import warnings

import numpy as np
import pytest

import quarlo
from pgm_files import read_pgm, write_pgm


def gray(shape, dtype, seed=0):
    """A smooth gradient with texture, so that coding has structure to find."""
    rng = np.random.default_rng(seed)
    top = np.iinfo(dtype).max
    y, x = np.mgrid[0:shape[0], 0:shape[1]]
    smooth = (np.sin(x / 7.0) + np.cos(y / 5.0) + 2) / 4 * top
    noisy = smooth + rng.normal(0, top / 50, size=shape)
    return np.clip(noisy, 0, top).astype(dtype)


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16])
@pytest.mark.parametrize("shape", [(1, 1), (3, 5), (17, 33), (64, 96), (101, 7)])
def test_every_bit_plane_gives_the_image_back_within_one(dtype, shape):
    image = gray(shape, dtype)
    back = quarlo.decode(quarlo.encode(image))
    assert back.dtype == dtype and back.shape == shape
    assert int(np.abs(back.astype(np.int64) - image.astype(np.int64)).max()) <= 1


@pytest.mark.parametrize("dtype,kind,rate", [(np.uint8, 8, "0.5"), (np.uint16, 1, "1.5"), (np.uint8, 7, "2")])
def test_encode_and_decode_give_the_files_and_samples_of_quarlo_image(dtype, kind, rate, run_program, tmp_path):
    image = gray((45, 70), dtype, seed=kind)
    write_pgm(tmp_path / "in.pgm", image)
    run_program("quarlo-image", "encode", "in.pgm", "-o", "out.qrl", "--bpp", rate, "--kind", str(kind))
    file = quarlo.encode(image, bpp=float(rate), kind=kind)
    assert file == (tmp_path / "out.qrl").read_bytes()
    run_program("quarlo-image", "decode", "out.qrl", "-o", "back.pgm", "--bytes", "300")
    np.testing.assert_array_equal(quarlo.decode(file, nbytes=300), read_pgm(tmp_path / "back.pgm", image.shape, dtype))


def test_the_default_coder_is_kind_8_and_info_describes_the_file():
    image = gray((48, 80), np.uint16)
    file = quarlo.encode(image, bpp=2)
    info = quarlo.info(file)
    assert info["kind"] == 8 and (info["width"], info["height"]) == (80, 48)
    assert info["state"] == "whole" and info["problem"] == "" and not info["trimmed"]
    assert info["file_bytes"] == info["whole_bytes"] == len(file) <= 2 * 80 * 48 // 8


@pytest.mark.parametrize("kind", [0, 1, 6, 7, 8])
def test_sizes_count_the_whole_file_for_every_kind(kind):
    image = gray((64, 64), np.uint8, seed=kind)
    for nbytes in (200, 500, 1000):
        file = quarlo.encode(image, nbytes=nbytes, kind=kind)
        assert len(file) <= nbytes and quarlo.info(file)["kind"] == kind


def test_prefix_decoding_equals_trimming_and_coarsens_with_fewer_bytes():
    image = gray((96, 128), np.uint8, seed=4)
    file = quarlo.encode(image, bpp=3)
    errors = []
    for nbytes in (300, 800, 2000, 4600):
        at = quarlo.decode(file, nbytes=nbytes)
        trimmed = quarlo.trim(file, nbytes)
        assert len(trimmed) <= nbytes and quarlo.info(trimmed)["trimmed"]
        np.testing.assert_array_equal(at, quarlo.decode(trimmed))
        errors.append(float(np.mean((at.astype(float) - image) ** 2)))
    assert errors == sorted(errors, reverse=True)


def test_the_reconstruction_rule_moves_kind_8_values_and_an_unknown_one_is_refused():
    file = quarlo.encode(gray((64, 64), np.uint8, seed=3), bpp=0.5)
    fixed = quarlo.decode(file)
    np.testing.assert_array_equal(quarlo.decode(file, reconstruction="fixed"), fixed)
    assert not np.array_equal(quarlo.decode(file, reconstruction="middle"), fixed)
    with pytest.raises(quarlo.Error) as error:
        quarlo.decode(file, reconstruction="mean")
    assert error.value.kind == "usage"
    assert error.value.message == "reconstruction 'mean' is not one of fixed, adaptive, middle"


def test_a_cut_file_decodes_its_prefix_with_a_warning():
    image = gray((40, 40), np.uint8, seed=5)
    file = quarlo.encode(image, bpp=2)
    with pytest.warns(UserWarning, match="cut at"):
        back = quarlo.decode(file[: len(file) // 2])
    assert back.shape == image.shape
    assert quarlo.info(file[: len(file) // 2])["state"] == "cut"


def test_a_damaged_file_is_refused_unless_forced():
    image = gray((40, 40), np.uint8, seed=6)
    damaged = bytearray(quarlo.encode(image, bpp=2))
    damaged[40] ^= 0x10
    with pytest.raises(quarlo.Error) as error:
        quarlo.decode(damaged)
    assert error.value.kind == "bad_input"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert quarlo.decode(damaged, force=True).shape == image.shape
    assert quarlo.info(damaged)["state"] == "damaged"


def test_a_thread_pool_gives_the_serial_bytes():
    images = [gray((128, 128), np.uint8, seed=s) for s in range(16)]
    encode = lambda a: quarlo.encode(a, bpp=1)
    serial = [encode(a) for a in images]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert list(pool.map(encode, images)) == serial
        decoded = list(pool.map(quarlo.decode, serial))
    for file, back in zip(serial, decoded):
        np.testing.assert_array_equal(back, quarlo.decode(file))


GOOD = np.zeros((16, 16), np.uint8)


@pytest.mark.parametrize("call,error", [
    (lambda: quarlo.encode(GOOD.astype(np.float32)), TypeError),
    (lambda: quarlo.encode(GOOD.astype(np.int16)), TypeError),
    (lambda: quarlo.encode(GOOD.tolist()), TypeError),
    (lambda: quarlo.encode(np.zeros(16, np.uint8)), ValueError),
    (lambda: quarlo.encode(np.zeros((2, 8, 8), np.uint8)), ValueError),
    (lambda: quarlo.encode(np.zeros((16, 32), np.uint8)[:, ::2]), ValueError),
    (lambda: quarlo.encode(GOOD, bpp=1, nbytes=100), ValueError),
    (lambda: quarlo.encode(GOOD, nbytes=-1), ValueError),
    (lambda: quarlo.decode("file"), TypeError),
    (lambda: quarlo.trim(b"", -5), ValueError),
])
def test_arguments_of_the_wrong_kind_are_refused(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("call,kind", [
    (lambda: quarlo.encode(GOOD, kind=5), "usage"),
    (lambda: quarlo.encode(np.full((4, 4), 300, np.uint16), bit_depth=8), "bad_input"),
    (lambda: quarlo.encode(GOOD, bit_depth=17), "bad_input"),
    (lambda: quarlo.encode(np.zeros((0, 4), np.uint8)), "bad_input"),
    (lambda: quarlo.decode(b""), "bad_input"),
    (lambda: quarlo.decode(bytes(64)), "bad_input"),
    (lambda: quarlo.info(b"\x89QRL" + bytes(40)), "bad_input"),
])
def test_data_no_file_can_hold_raise_quarlo_error(call, kind):
    with pytest.raises(quarlo.Error) as error:
        call()
    assert error.value.kind == kind and "\n" not in error.value.message


def test_every_cut_and_bit_flip_of_a_small_file_decodes_or_raises_quarlo_error():
    file = quarlo.encode(gray((12, 20), np.uint8, seed=9), bpp=4)
    rng = np.random.default_rng(1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for n in range(len(file)):
            try:
                assert quarlo.decode(file[:n]).shape == (12, 20)
            except quarlo.Error as e:
                assert e.kind == "bad_input"
        for _ in range(200):
            damaged = bytearray(file)
            damaged[int(rng.integers(0, len(file)))] ^= 1 << int(rng.integers(0, 8))
            try:
                quarlo.decode(damaged, force=True)
            except quarlo.Error as e:
                assert e.kind == "bad_input"
