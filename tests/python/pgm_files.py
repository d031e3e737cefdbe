"""Binary PGM files written and read without the module, to check it against."""
import numpy as np


def pgm_samples(dtype):
    return ">u2" if dtype == np.uint16 else "u1"  # binary PGM: big-endian above 8 bits


def write_pgm(path, image):
    header = b"P5\n%d %d\n%d\n" % (image.shape[1], image.shape[0], np.iinfo(image.dtype).max)
    path.write_bytes(header + image.astype(pgm_samples(image.dtype)).tobytes())


def read_pgm(path, shape, dtype):
    data = path.read_bytes()
    samples = data[len(data) - np.dtype(dtype).itemsize * shape[0] * shape[1]:]  # after the header
    return np.frombuffer(samples, dtype=pgm_samples(dtype)).reshape(shape).astype(dtype)
