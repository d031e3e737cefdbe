"""quarlo.encode_coefficients and quarlo.decode_coefficients: the programs' bytes,
round trips, prefixes, threads, and every refused argument."""
import concurrent.futures
import re

import numpy as np
import pytest

import quarlo


LAYERED = [(50, 40), (50, 60)]
KIND_CASES = [(0, None, ""), (1, None, ""), (6, LAYERED, "2\n50 50\n40 60\n"), (7, LAYERED, "2\n50 50\n40 60\n"),
              (7, None, "1\n100\n100\n"), (8, None, "")]


@pytest.mark.parametrize("kind,layers,answers", KIND_CASES)
def test_encode_gives_the_programs_comp_dat(sample, run_program, tmp_path, kind, layers, answers):
    values, levels, budget = sample
    values.tofile(tmp_path / "inp.dat")
    (tmp_path / "param.asc").write_text(f"512 512 {levels} {budget}\n")
    run_program("quarlo", "--kind", str(kind), stdin=answers)
    stream = quarlo.encode_coefficients(values, levels, budget, kind=kind, layers=layers)
    assert isinstance(stream, bytes)
    assert stream == (tmp_path / "comp.dat").read_bytes()


def test_decode_gives_the_programs_dec_dat(sample, run_program, tmp_path):
    values, levels, budget = sample
    stream = quarlo.encode_coefficients(values, levels, budget)
    (tmp_path / "comp.dat").write_bytes(stream)
    run_program("quarlo-decode", "--budget", str(budget), "--bytes", "5000")
    program = np.fromfile(tmp_path / "dec.dat", dtype="<f4").reshape(512, 512)
    ours = quarlo.decode_coefficients(stream, budget=budget, nbytes=5000)
    assert ours.dtype == np.float32 and ours.shape == (512, 512) and ours.flags.c_contiguous
    np.testing.assert_array_equal(ours, program)
    (tmp_path / "comp.dat").write_bytes(stream[:7000])
    run_program("quarlo-decode", "--budget", str(budget))
    program = np.fromfile(tmp_path / "dec.dat", dtype="<f4").reshape(512, 512)
    np.testing.assert_array_equal(quarlo.decode_coefficients(stream[:7000], budget=budget), program)


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16])
@pytest.mark.parametrize("shape,levels", [((64, 64), 3), ((96, 160), 4), ((8, 24), 2)])
def test_integer_coefficients_come_back_exactly_at_full_budget(dtype, shape, levels):
    # Set partitioning gives back sign x floor(|v| + 0.5): whole numbers exactly.
    rng = np.random.default_rng(shape[0] * 1000 + shape[1])
    top = np.iinfo(dtype).max
    magnitudes = rng.integers(0, top, size=shape, endpoint=True).astype(np.float32)
    values = np.where(rng.random(shape) < 0.5, -magnitudes, magnitudes).astype(np.float32)
    stream = quarlo.encode_coefficients(values, levels, 2**31 - 1)
    np.testing.assert_array_equal(quarlo.decode_coefficients(stream), values)


def test_sides_that_are_no_multiple_of_the_levels_are_refused():
    with pytest.raises(quarlo.Error) as error:
        quarlo.encode_coefficients(np.zeros((63, 64), np.float32), 3, 100)
    assert error.value.kind == "bad_parameters"
    assert "63" in error.value.message


def test_prefixes_decode_ever_closer_and_the_whole_prefix_is_the_stream(sample):
    values, levels, _ = sample
    stream = quarlo.encode_coefficients(values, levels, 65532)
    payload = len(stream) - 4
    errors = []
    for n in (500, 2000, 8000, 32000):
        prefix = quarlo.decode_coefficients(stream, nbytes=n)
        errors.append(float(np.mean((prefix - values) ** 2)))
    assert errors == sorted(errors, reverse=True) and errors[-1] < errors[0] / 10
    np.testing.assert_array_equal(quarlo.decode_coefficients(stream, nbytes=payload),
                                  quarlo.decode_coefficients(stream))


def test_the_reconstruction_rule_moves_only_kind_8_values(sample):
    values, levels, budget = sample
    for kind in (1, 8):
        stream = quarlo.encode_coefficients(values, levels, budget, kind=kind)
        fixed, adaptive, middle = (quarlo.decode_coefficients(stream, reconstruction=r)
                                   for r in ("fixed", "adaptive", "middle"))
        np.testing.assert_array_equal(fixed, quarlo.decode_coefficients(stream))
        if kind == 1:
            np.testing.assert_array_equal(fixed, middle)
            np.testing.assert_array_equal(adaptive, middle)
        else:
            assert np.all(np.abs(fixed) <= np.abs(middle)) and (np.abs(fixed) < np.abs(middle)).sum() > 1000
            assert not np.array_equal(adaptive, middle)
    # A usage error, as from quarlo.decode and for an unknown coder kind.
    with pytest.raises(quarlo.Error) as error:
        quarlo.decode_coefficients(stream, reconstruction="mean")
    assert error.value.kind == "usage"
    assert error.value.message == "reconstruction 'mean' is not one of fixed, adaptive, middle"


def frames(sample, count):
    values, _, _ = sample
    return [np.ascontiguousarray(np.roll(values, 8 * i, axis=1) * (1 + i / 16)).astype(np.float32)
            for i in range(count)]


def test_a_thread_pool_gives_the_serial_bytes(sample):
    _, levels, budget = sample
    images = frames(sample, 16)
    encode = lambda a: quarlo.encode_coefficients(a, levels, budget)
    serial = [encode(a) for a in images]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        parallel = list(pool.map(encode, images))
        decoded = list(pool.map(lambda s: quarlo.decode_coefficients(s, budget=budget), parallel))
    assert parallel == serial
    for stream, back in zip(serial, decoded):
        np.testing.assert_array_equal(back, quarlo.decode_coefficients(stream, budget=budget))


GOOD = np.zeros((16, 16), np.float32)


@pytest.mark.parametrize("array,error,text", [
    (GOOD.astype(np.float64), TypeError, "dtype float32, not float64"),
    (GOOD.astype(np.int32), TypeError, "dtype float32, not int32"),
    (GOOD.astype(">f4"), TypeError, "dtype float32"),
    (GOOD.tolist(), TypeError, "numpy.ndarray of float32, not list"),
    (np.zeros(256, np.float32), ValueError, "2 dimensions (height, width), not 1"),
    (np.zeros((4, 8, 8), np.float32), ValueError, "not 3"),
    (np.zeros((16, 32), np.float32)[:, ::2], ValueError, "C-contiguous"),
    (np.asfortranarray(np.arange(256, dtype=np.float32).reshape(16, 16)), ValueError, "C-contiguous"),
])
def test_arrays_of_the_wrong_kind_are_refused(array, error, text):
    with pytest.raises(error, match=re.escape(text)):
        quarlo.encode_coefficients(array, 2, 100)


@pytest.mark.parametrize("array,args,kind,text", [
    (np.zeros((0, 0), np.float32), dict(levels=1, budget=10), "bad_parameters", ""),
    (GOOD, dict(levels=2, budget=-1), "bad_parameters", "budget -1 is negative"),
    (GOOD, dict(levels=2, budget=10, kind=5), "usage", "coder kind 5 is not one of 0, 1, 6, 7, 8"),
    (GOOD, dict(levels=2, budget=10, kind=7, layers=[(50, 50)] * 9), "bad_answer", "9 given"),
    (GOOD, dict(levels=2, budget=10, kind=6, layers=[(150, 50)]), "bad_answer", "outside 0..100"),
    (GOOD, dict(levels=2, budget=10, kind=1, layers=[(50, 50)]), "bad_answer", "takes none"),
    (np.full((16, 16), np.nan, np.float32), dict(levels=2, budget=10), "bad_input", "coefficients: "),
])
def test_values_and_settings_no_stream_can_hold_raise_quarlo_error(array, args, kind, text):
    with pytest.raises(quarlo.Error) as error:
        quarlo.encode_coefficients(array, **args)
    assert error.value.kind == kind
    assert text in error.value.message and str(error.value) == error.value.message
    assert "\n" not in error.value.message


def test_layers_that_are_not_pairs_are_a_type_error():
    with pytest.raises(TypeError):
        quarlo.encode_coefficients(GOOD, 2, 10, kind=7, layers=[(50, 50, 50)])


@pytest.fixture(scope="module")
def small_stream():
    rng = np.random.default_rng(3)
    return quarlo.encode_coefficients((rng.standard_normal((32, 32)) * 200).astype(np.float32), 3, 300)


@pytest.mark.parametrize("data", [b"", b"\x01\x00", b"\xff" * 64, bytes(10)])
def test_bytes_that_are_no_stream_raise_quarlo_error(data):
    with pytest.raises(quarlo.Error) as error:
        quarlo.decode_coefficients(data)
    assert error.value.kind == "bad_input"


def test_a_cut_or_damaged_stream_raises_quarlo_error_or_decodes_never_crashes(small_stream):
    for cut in (1, 7, 100):  # a file cut short decodes to the prefix it holds
        assert quarlo.decode_coefficients(small_stream[:-cut]).shape == (32, 32)
    rng = np.random.default_rng(11)
    outcomes = set()
    for _ in range(300):
        damaged = bytearray(small_stream)
        for at in rng.integers(4, len(damaged), size=3):
            damaged[at] ^= 1 << int(rng.integers(0, 8))
        try:
            back = quarlo.decode_coefficients(damaged, budget=300)
            assert back.ndim == 2 and np.isfinite(back).all()  # a damaged header may give another size
            outcomes.add("decoded")
        except quarlo.Error as e:
            assert e.kind == "bad_input"
            outcomes.add("refused")
    assert outcomes == {"decoded", "refused"}


@pytest.mark.parametrize("call,error", [
    (lambda s: quarlo.decode_coefficients("not bytes"), TypeError),
    (lambda s: quarlo.decode_coefficients(np.frombuffer(s, np.uint8)[::2]), TypeError),
    (lambda s: quarlo.decode_coefficients(s, nbytes=-1), ValueError),
    (lambda s: quarlo.decode_coefficients(s, budget="100"), TypeError),
])
def test_decoding_arguments_of_the_wrong_kind_are_refused(small_stream, call, error):
    with pytest.raises(error):
        call(small_stream)


def test_bytes_like_objects_all_decode_alike(small_stream):
    reference = quarlo.decode_coefficients(small_stream)
    for data in (bytearray(small_stream), memoryview(small_stream), np.frombuffer(small_stream, np.uint8)):
        np.testing.assert_array_equal(quarlo.decode_coefficients(data), reference)
