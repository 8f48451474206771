"""Writes, with h5py, the OMX files whose lookups and matrices the tests list.

Usage: python3 omx_contents_files.py FOLDER

ordered.omx   creation order kept; 3 zones; lookups zone_names (byte strings),
              short (2 entries), taz (int64); matrices zeta (int32), alpha
              (float64), small (2 x 2), words (strings)
by_name.omx   no creation order; matrices pm, am; no lookup
no_shape.omx  no SHAPE attribute
skims.omx     3 zones; matrices trips (int32), time (float64, one cell
              infinite: a skim's "no path"), big (int64, every value in range)
"""

import os
import sys

import h5py
import numpy as np


def write(path, matrices, lookups, track_order, shape=True):
    with h5py.File(path, "w", track_order=track_order) as f:
        f.attrs["OMX_VERSION"] = b"0.2"
        if shape:
            f.attrs["SHAPE"] = np.array((3, 3), dtype=np.int32)
        data = f.create_group("data", track_order=track_order)
        for name, values in matrices:
            data.create_dataset(name, data=values)
        if lookups:
            group = f.create_group("lookup", track_order=track_order)
            for name, values in lookups:
                group.create_dataset(name, data=values)


def main(folder):
    base = np.array([[1, 2, 3], [4, 5, 6], [7, 8, 9]])
    write(os.path.join(folder, "ordered.omx"),
          [("zeta", base.astype(np.int32)),
           ("alpha", (base * 0.5).astype(np.float64)),
           ("small", np.ones((2, 2), dtype=np.int32)),
           ("words", np.array([["a", "b", "c"]] * 3, dtype=h5py.string_dtype()))],
          [("zone_names", np.array([b"101", b"7", b"30000"])),
           ("short", np.array([1, 2], dtype=np.int32)),
           ("taz", np.array([1, 2, 3], dtype=np.int64))],
          track_order=True)
    write(os.path.join(folder, "by_name.omx"),
          [("pm", base.astype(np.int32)), ("am", base.astype(np.int32))], [], track_order=False)
    write(os.path.join(folder, "no_shape.omx"), [("m", base.astype(np.int32))], [], track_order=False, shape=False)
    time = (base * 1.5).astype(np.float64)
    time[0, 2] = np.inf
    write(os.path.join(folder, "skims.omx"),
          [("trips", base.astype(np.int32)), ("time", time), ("big", base.astype(np.int64))], [],
          track_order=True)


if __name__ == "__main__":
    main(sys.argv[1])
