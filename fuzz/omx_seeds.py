"""Writes the seed corpus of omx_reader_fuzzer: small OMX files as h5py
writes them, of the shapes the reader meets (several value types, string
and number lookups, creation order, chunks and compression, a matrix never
written, links and attributes that do not fit).

Usage: python3 omx_seeds.py FOLDER
"""

import os
import sys

import h5py
import numpy as np


def omx(path, matrices, lookup=None, shape=None, track_order=False, **create):
    with h5py.File(path, "w", track_order=track_order) as f:
        n = shape[0] if shape else (len(next(iter(matrices.values()))) if matrices else 0)
        f.attrs["OMX_VERSION"] = b"0.2"
        f.attrs["SHAPE"] = np.array(shape or (n, n), dtype=np.int32)
        data = f.create_group("data", track_order=track_order)
        for name, values in matrices.items():
            if isinstance(values, tuple):
                data.create_dataset(name, shape=values, dtype=np.int32, chunks=(2, 2))
            else:
                data.create_dataset(name, data=values, **create)
        group = f.create_group("lookup")
        for name, values in (lookup or {}).items():
            group.create_dataset(name, data=values)
        return f.filename


def main(folder):
    os.makedirs(folder, exist_ok=True)
    at = lambda name: os.path.join(folder, "seed-" + name + ".omx")
    square = np.array([[1, 2, 3], [4, 5, 6], [7, 8, 9]], dtype=np.int32)
    omx(at("int32"), {"am": square, "pm": square * 2}, {"zone": np.array([b"01", b"02", b"03"])}, track_order=True)
    omx(at("float"), {"f8": square / 3.0, "f4": (square / 7.0).astype(np.float32)},
        {"taz": np.array([101, 102, 103], dtype=np.int64)})
    omx(at("wide"), {"i8": square.astype(np.int64) * 10**9, "u2": square.astype(np.uint16)})
    omx(at("nan"), {"m": np.array([[np.nan, 1.5], [2.5, -np.inf]])},
        {"names": np.array(["東京".encode("utf-8"), b"\xff\xfe"])})
    omx(at("chunked"), {"m": square}, chunks=(2, 2), compression="gzip")
    omx(at("unwritten"), {"m": (4, 4)}, shape=(4, 4))
    omx(at("declared-large"), {"m": (3000, 3000)}, shape=(3000, 3000))
    omx(at("other-shape"), {"m": square}, shape=(2, 2))
    omx(at("empty"), {}, shape=(0, 0))
    path = omx(at("soft-link"), {"m": square})
    with h5py.File(path, "a") as f:
        f["data/s"] = h5py.SoftLink("/data/m")
        f["data/e"] = h5py.ExternalLink("elsewhere.omx", "/data/m")


if __name__ == "__main__":
    main(sys.argv[1])
