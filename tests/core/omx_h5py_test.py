"""OMX files checked against h5py, an HDF5 implementation none of us wrote.

h5py writes OMX files the way the modelling packages do and corvane-report
reads them; corvane-report writes OMX files and h5py reads them back. A
long table, an OD matrix file and an OMX file of the same data give the
same dump.

Usage: python3 omx_h5py_test.py CORVANE_REPORT
"""

import decimal
import json
import os
import subprocess
import sys
import tempfile
import unittest

import h5py
import numpy as np

TOOL = None


def run(*args):
    result = subprocess.run([TOOL, *args], capture_output=True)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def dump(path, *options):
    code, out, err = run("dump", path, *options)
    return code, (json.loads(out) if out else None), err


def write_omx(path, matrices, lookup=None, shape=None, version=b"0.2", track_order=False):
    """An OMX file as the openmatrix packages write it: root attributes,
    /data with one 2-D data set per matrix, /lookup with the mappings."""
    with h5py.File(path, "w", track_order=track_order) as f:
        n = len(next(iter(matrices.values()))) if matrices else 0
        if version is not None:
            f.attrs["OMX_VERSION"] = version
        if shape is not False:
            f.attrs["SHAPE"] = np.array(shape if shape is not None else (n, n), dtype=np.int32)
        data = f.create_group("data", track_order=track_order)
        for name, values in matrices.items():
            data.create_dataset(name, data=values)
        group = f.create_group("lookup")
        for name, values in (lookup or {}).items():
            group.create_dataset(name, data=values)


# The notices of the cases that have any: kind, data set, count.
NOTICES = {
    "float32 and float64 rounded like cells": [("rounded", "f4", 7), ("rounded", "f8", 7)],
    "NaN gives 0": [("text-cell", "m", 2)],
}


def write_text(path):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("A,1\r\n1,2\r\n")


def expected_store(names, zones, flows, notices=True):
    """The dump of checked data sets: the diagonal moved to intra_flows."""
    n = len(zones)
    datasets = []
    for d, (name, matrix) in enumerate(zip(names, flows)):
        cells = [int(matrix[r][c]) if r != c else 0 for r in range(n) for c in range(n)]
        datasets.append({
            "name": name, "row_count": n, "col_count": n, "cell_count": n * n,
            "flow_start": d * n * n, "row_name_start": d * n, "col_name_start": d * n,
            "row_names": zones, "col_names": zones, "flows": cells,
            "intra_flows": [int(matrix[r][r]) for r in range(n)],
        })
    store = {"ok": True, "message": "", "datasets": datasets}
    if notices:
        store["notices"] = []
    return store


class OmxTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_reads_what_h5py_writes(self):
        base = [[1, 2, 3], [4, 5, 6], [7, 8, 9]]
        rounded = [[2, -2, 4], [0, 3, 1000], [-1, 0, 8]]  # halves to even
        cases = [
            # name, matrices, lookup, zone names corvane must give, expected values per matrix
            ("int32 with string lookup", {"am": np.array(base, dtype=np.int32)},
             {"zone_names": np.array([b"001", b"002", b"010"])}, ["001", "002", "010"], [base]),
            ("int8, int16, int64, uint8, uint16, uint32",
             {t: np.array(base, dtype=t) for t in ("i1", "i2", "i8", "u1", "u2", "u4")},
             None, ["1", "2", "3"], [base] * 6),
            ("float32 and float64 rounded like cells",
             {"f4": np.array([[2.5, -2.5, 3.5], [0.4, 2.6, 999.5], [-0.6, 0.0, 8.0]], dtype=np.float32),
              "f8": np.array([[2.5, -2.5, 3.5], [0.4, 2.6, 999.5], [-0.6, 0.0, 8.0]], dtype=np.float64)},
             None, ["1", "2", "3"], [rounded, rounded]),
            ("NaN gives 0", {"m": np.array([[np.nan, 1, 2], [3, np.nan, 5], [6, 7, 8]], dtype=np.float64)},
             None, ["1", "2", "3"], [[[0, 1, 2], [3, 0, 5], [6, 7, 8]]]),
            ("integer lookup as decimal text", {"m": np.array(base, dtype=np.int32)},
             {"taz": np.array([101, 7, 30000], dtype=np.int64)}, ["101", "7", "30000"], [base]),
            ("variable-length UTF-8 lookup", {"m": np.array(base, dtype=np.int32)},
             {"names": np.array(["中央区", "北区", "東区"], dtype=h5py.string_dtype())}, ["中央区", "北区", "東区"], [base]),
            ("a lookup of another length is passed over", {"m": np.array(base, dtype=np.int32)},
             {"a_short": np.array([1, 2], dtype=np.int32), "b_right": np.array([b"x", b"y", b"z"])},
             ["x", "y", "z"], [base]),
            ("matrices by name without creation order", {"pm": np.array(base, dtype=np.int32),
                                                         "am": np.array(rounded, dtype=np.int32)},
             None, ["1", "2", "3"], None),
        ]
        for name, matrices, lookup, zones, values in cases:
            with self.subTest(name):
                path = self.path("in.omx")
                write_omx(path, matrices, lookup)
                code, store, err = dump(path)
                self.assertEqual(code, 0, err)
                self.assertEqual(err, "")
                names = sorted(matrices) if values is None else list(matrices)
                if values is None:
                    values = [matrices[n] for n in names]
                notices = [(n["kind"], n["data_set"], n["count"]) for n in store.pop("notices")]
                self.assertEqual(notices, NOTICES.get(name, []))
                self.assertEqual(store, expected_store(names, zones, values, notices=False))

    def test_names_not_in_utf8_are_repaired_with_a_notice(self):
        # HDF5 keeps a name's bytes as the writer gave them; a shown name
        # must be valid Unicode, and the repair is not silent.
        base = [[1, 2], [3, 4]]
        path = self.path("bytes.omx")
        write_omx(path, {b"m\xff": np.array(base, dtype=np.int32)},
                  {"zone_names": np.array([b"a\x82\xa0", b"b"])})
        code, store, err = dump(path)
        self.assertEqual((code, err), (0, ""))
        notices = store.pop("notices")
        self.assertEqual([(n["kind"], n["count"], n["message"]) for n in notices],
                         [("replaced-bytes", 3, "OD行列ファイル: 読めないバイト 3 か所を U+FFFD（\ufffd）に置き換えました")])
        self.assertEqual(store, expected_store(["m\ufffd"], ["a\ufffd\ufffd", "b"], [base], notices=False))

    def test_creation_order_is_the_order_of_the_data_sets(self):
        path = self.path("ordered.omx")
        m = np.zeros((2, 2), dtype=np.int32)
        write_omx(path, {"zeta": m, "alpha": m, "mid": m}, track_order=True)
        code, store, err = dump(path)
        self.assertEqual(code, 0, err)
        self.assertEqual([d["name"] for d in store["datasets"]], ["zeta", "alpha", "mid"])

    def test_refuses_what_is_not_omx(self):
        square = np.ones((2, 2), dtype=np.int32)
        cases = [
            # name, how to make the file, message reason, exit status
            ("no OMX_VERSION", lambda p: write_omx(p, {"m": square}, version=None),
             "OMX_VERSION か SHAPE の属性がありません。", 1),
            ("no SHAPE", lambda p: write_omx(p, {"m": square}, shape=False),
             "OMX_VERSION か SHAPE の属性がありません。", 1),
            ("not square", lambda p: write_omx(p, {"m": np.ones((2, 3), dtype=np.int32)}, shape=(2, 3)),
             "行列が正方形ではありません（SHAPE が 2×3）。", 1),
            ("a matrix of another shape", lambda p: write_omx(p, {"m": square, "n": np.ones((3, 3))}, shape=(2, 2)),
             "「n」の形が SHAPE と違います。", 1),
            ("a matrix of strings", lambda p: write_omx(p, {"m": np.array([[b"a", b"b"], [b"c", b"d"]])}),
             "「m」は数値の行列ではないか、読み取れません。", 1),
            ("not HDF5 at all", write_text, "HDF5 のファイルではありません。", 1),
        ]
        for name, make, reason, status in cases:
            with self.subTest(name):
                path = self.path("bad.omx")
                if os.path.exists(path):
                    os.remove(path)
                make(path)
                code, out, err = run("dump", path, "--od-format", "omx")
                self.assertEqual(code, status)
                self.assertEqual(err, "OMX ファイルとして読み込めません。\r\n" + path + ": " + reason + "\r\n")

    def test_links_out_of_the_file_are_not_followed(self):
        # Another file's values would pass for this file's in every output.
        other = self.path("other.omx")
        write_omx(other, {"m": np.full((2, 2), 7, dtype=np.int32)}, {"zone": np.array([b"x", b"y"])})

        def with_link(where, link):
            def make(path):
                write_omx(path, {"m": np.ones((2, 2), dtype=np.int32)})
                with h5py.File(path, "a") as f:
                    if where in f:
                        del f[where]
                    f[where] = link
            return make

        cases = [
            # name, how to make the file
            ("an external link among the matrices", with_link("data/e", h5py.ExternalLink(other, "/data/m"))),
            ("a soft link among the matrices", with_link("data/s", h5py.SoftLink("/data/m"))),
            ("/data itself an external link", with_link("data", h5py.ExternalLink(other, "/data"))),
            ("a lookup that is an external link", with_link("lookup/zone", h5py.ExternalLink(other, "/lookup/zone"))),
        ]
        for name, make in cases:
            with self.subTest(name):
                path = self.path("linked.omx")
                if os.path.exists(path):
                    os.remove(path)
                make(path)
                code, out, err = run("dump", path)
                self.assertEqual(code, 1)
                self.assertEqual(err, "OMX ファイルとして読み込めません。\r\n" + path + ": 外部のファイルへのリンクは読みません。\r\n")
                self.assertNotIn("7", json.loads(out)["datasets"].__repr__())

    def test_a_matrix_declared_far_larger_than_stored(self):
        # Chunked and never written: HDF5 keeps no byte of it, and every
        # value reads as the fill value, 0.
        def declared(path, n):
            with h5py.File(path, "w") as f:
                f.attrs["OMX_VERSION"] = b"0.2"
                f.attrs["SHAPE"] = np.array((n, n), dtype=np.int32)
                f.create_group("data").create_dataset("m", shape=(n, n), dtype=np.int32, chunks=(64, 64))

        # 46,340 zones: 8.6 GB of flows from a file of a few kilobytes. Over
        # the budget dense, it is read sparse, a block of rows at a time,
        # and kept in a few megabytes: its zones' names and own-zone flows.
        huge = self.path("huge.omx")
        declared(huge, 46340)
        self.assertLess(os.path.getsize(huge), 10000)
        code, out, err = run("check", "--od", huge, "--max-memory", "1G")
        self.assertEqual(code, 0, err)
        self.assertEqual([n["kind"] for n in json.loads(out)["notices"]], ["sparse-omx"])
        # A budget below even that refuses it before the store is made.
        code, out, err = run("check", "--od", huge, "--max-memory", "1M")
        self.assertEqual(code, 1, err)
        message = json.loads(out)["message"]
        self.assertTrue(message.startswith("データが大きすぎるため、ファイルを読み込めません。\r\n"
                                           "地区 46,340 個・データセット 1 個の OD 表には "), message)
        self.assertIn("バイトのメモリが要りますが、使えるのは 1,048,576 バイトまでです。", message)
        code, out, err = run("dump", huge, "--max-memory", "1M")
        self.assertEqual(code, 1)
        self.assertTrue(err.endswith("corvane-report では --max-memory で上限を変えられます（既定はこのコンピューターのメモリの半分）。\r\n"), err)

        # Within the budget it is read, and a notice says what it is.
        small = self.path("small.omx")
        declared(small, 600)
        code, out, err = run("check", "--od", small)
        self.assertEqual(code, 0, err)
        self.assertEqual(json.loads(out)["notices"], [{
            "kind": "sparse-omx", "data_set": "m", "stored_bytes": 0, "declared_bytes": 1440000,
            "message": "OMX ファイル: 行列「m」は 1,440,000 バイトの大きさですが、ファイルにあるのは 0 バイトだけです。"
                       "ファイルにない値は HDF5 の既定値（ふつうは 0）として読みました"}])

    def test_mostly_zero_matrices_read_in_either_form(self):
        # h5py's matrices of 120 zones, nine cells in ten 0, int32 and
        # float64: read dense, read dense and kept sparse, and read sparse a
        # block of rows at a time (a budget the dense store exceeds), every
        # dump is what numpy holds.
        rng = np.random.default_rng(5)
        n = 120
        whole = rng.integers(-50, 500, size=(n, n)) * (rng.random((n, n)) < 0.1)
        matrices = {"trips": whole.astype(np.int32), "cost": (whole / 4).astype(np.float64),
                    "big": whole.astype(np.int64)}
        path = self.path("mostly_zero.omx")
        write_omx(path, matrices, {"zone": np.arange(1, n + 1, dtype=np.int32)}, track_order=True)
        zones = [str(z) for z in range(1, n + 1)]
        rounded = [np.vectorize(lambda v: int(decimal.Decimal(float(v)).quantize(0, decimal.ROUND_HALF_EVEN)))(m)
                   for m in matrices.values()]
        want = expected_store(list(matrices), zones, rounded, notices=False)
        for form, options in (("dense", []), ("", []), ("", ["--max-memory", "100K"]), ("sparse", [])):
            with self.subTest(form=form, options=options):
                env = dict(os.environ, CORVANE_STORE=form)
                result = subprocess.run([TOOL, "dump", path, *options], capture_output=True, env=env)
                self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8"))
                got = json.loads(result.stdout)
                del got["notices"]
                self.assertEqual(got, want)

    def test_each_matrix_read_in_the_form_it_needs(self):
        # Files of two h5py matrices of 120 zones, read under a budget the
        # dense store (each matrix dense) exceeds: only a read that makes
        # the dense matrix of none but the matrices mostly non-zero keeps
        # within it. Every dump is what numpy holds.
        rng = np.random.default_rng(11)
        n = 120
        full = rng.integers(1, 500, size=(n, n))
        tenth = full * (rng.random((n, n)) < 0.1)
        first_rows = full * (np.arange(n) < 10)[:, None]
        last_rows = full * (np.arange(n) >= 10)[:, None]
        # Full but for rows 0-3, 15-18, … 105-108, where a sample of a few
        # rows from each eighth of the matrix looks.
        gaps = full * (np.arange(n) % 15 >= 4)[:, None]
        cases = [
            ("int32 and float64 mostly 0", {"trips": tenth.astype(np.int32), "cost": (tenth * 2).astype(np.float64)}, "100K"),
            ("one dense, one mostly 0", {"full": full.astype(np.int32), "tenth": tenth.astype(np.float64)}, "100K"),
            ("first rows only, beside a dense one", {"head": first_rows.astype(np.int32), "full": full.astype(np.int32)}, "100K"),
            ("all but the first rows, beside a mostly 0 one",
             {"tail": last_rows.astype(np.int32), "tenth": tenth.astype(np.int32)}, "100K"),
            ("dense where the sample does not look", {"gaps": gaps.astype(np.float64), "tenth": tenth.astype(np.int32)}, "120K"),
        ]
        zones = [str(z) for z in range(1, n + 1)]
        for label, matrices, budget in cases:
            with self.subTest(label):
                path = self.path("forms.omx")
                write_omx(path, matrices, {"zone": np.arange(1, n + 1, dtype=np.int32)}, track_order=True)
                want = expected_store(list(matrices), zones, [m.astype(np.int64) for m in matrices.values()],
                                      notices=False)
                dense = subprocess.run([TOOL, "dump", path, "--max-memory", budget], capture_output=True,
                                       env=dict(os.environ, CORVANE_STORE="dense"))
                self.assertEqual(dense.returncode, 1, dense.stdout)
                for options in ([], ["--max-memory", budget]):
                    result = subprocess.run([TOOL, "dump", path, *options], capture_output=True,
                                            env=dict(os.environ, CORVANE_STORE=""))
                    self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8"))
                    got = json.loads(result.stdout)
                    del got["notices"]
                    self.assertEqual(got, want)

    def test_a_value_out_of_range_rejects_the_read(self):
        path = self.path("range.omx")
        write_omx(path, {"m": np.array([[0, 3e9], [1, 2]], dtype=np.float64)},
                  {"zones": np.array([b"A", b"B"])})
        code, store, err = dump(path)
        self.assertEqual(code, 1)
        self.assertEqual(err, "「m」の「A」の行に範囲外の数値があります。\r\n")

    def test_lookups_and_matrices_chosen(self):
        # A model's output: trips, a skim with "no path" as infinity, and two
        # lookups of the right length, one of space-padded byte strings.
        path = self.path("model.omx")
        trips = np.array([[1, 2, 3], [4, 5, 6], [7, 8, 9]], dtype=np.int32)
        skim = np.array([[0, 1.5, np.inf], [1.5, 0, 2], [np.inf, 2, 0]], dtype=np.float64)
        other = np.array([[0, 1, 0], [0, 0, 1], [1, 0, 0]], dtype=np.float32)
        write_omx(path, {"am": trips, "time": skim, "md": other},
                  {"zone_names": np.array([b"A  ", b" B", b"C"], dtype="S3"),
                   "zone_number": np.array([101, 102, 103], dtype=np.int64)})
        cases = [
            # options, exit status, data sets, zones, notices (kind, text or data set, count)
            ((), 0, ["am", "md"], ["A", "B", "C"],
             [("omx-lookup", "zone_names", 2), ("omx-matrix-skipped", "time", None)]),
            (("--omx-lookup", "zone_number"), 0, ["am", "md"], ["101", "102", "103"],
             [("omx-matrix-skipped", "time", None)]),
            (("--omx-matrices", "md,am"), 0, ["md", "am"], ["A", "B", "C"], [("omx-lookup", "zone_names", 2)]),
        ]
        for options, status, names, zones, notices in cases:
            with self.subTest(options):
                code, store, err = dump(path, *options)
                self.assertEqual((code, err), (status, ""))
                self.assertEqual([d["name"] for d in store["datasets"]], names)
                self.assertEqual(store["datasets"][0]["row_names"], zones)
                self.assertEqual([(n["kind"], n.get("text", n.get("data_set")), n.get("count")) for n in store["notices"]],
                                 notices)
        self.assertEqual(dump(path)[1]["datasets"][0]["flows"], [0, 2, 3, 4, 0, 6, 7, 8, 0])
        messages = [n["message"] for n in dump(path)[1]["notices"]]
        self.assertEqual(messages, ["OMX ファイル: 地区名を対応表「zone_names」から取りました（前後の空白や埋め草を除いた名前 2 個）",
                                    "OMX ファイル: 行列「time」は無限大か範囲外の値を含むため、読み込みませんでした"])
        refusals = [
            # options, exit status, standard error
            (("--omx-matrices", "time"), 1,
             "「time」の「A」の行に範囲外の数値があります。\r\n「time」の「C」の行に範囲外の数値があります。\r\n"),
            (("--omx-matrices", "am,pm"), 1, "OMX ファイルとして読み込めません。\r\n" + path + ": 行列「pm」がありません。\r\n"),
            (("--omx-lookup", "taz"), 1,
             "OMX ファイルとして読み込めません。\r\n" + path + ": 対応表「taz」がないか、長さが行列の大きさと違います。\r\n"),
        ]
        for options, status, message in refusals:
            with self.subTest(options):
                code, _, err = run("dump", path, *options)
                self.assertEqual((code, err), (status, message))

    def test_refuses_a_file_without_matrices_or_with_nul_in_a_name(self):
        cases = [
            ("no matrix", {}, None, "行列がありません。"),
            ("a NUL inside a zone name", {"m": np.ones((2, 2), dtype=np.int32)},
             {"zones": np.array([b"A\x00B", b"C"], dtype="S3")}, "対応表「zones」の地区名に NUL 文字があります。"),
        ]
        for name, matrices, lookup, reason in cases:
            with self.subTest(name):
                path = self.path(name + ".omx")
                write_omx(path, matrices, lookup, shape=(2, 2))
                code, _, err = run("dump", path)
                self.assertEqual((code, err), (1, "OMX ファイルとして読み込めません。\r\n" + path + ": " + reason + "\r\n"))

    def test_h5py_reads_what_corvane_writes(self):
        matrix = self.path("in.csv")
        with open(matrix, "w", encoding="utf-8", newline="") as f:
            f.write("平日,001,002,東\r\n001,1,2,3\r\n002,4,5,6\r\n東,7,8,-9\r\n\r\n休日,001,002,東\r\n"
                    "001,0,0,0\r\n002,0,2147483647,0\r\n東,-2147483648,0,1\r\n")
        out = self.path("out.omx")
        code, _, err = run("convert", matrix, out)
        self.assertEqual(code, 0, err)
        with h5py.File(out, "r") as f:
            self.assertEqual(f.attrs["OMX_VERSION"], b"0.2")
            self.assertEqual(list(f.attrs["SHAPE"]), [3, 3])
            self.assertEqual(list(f["data"]), ["平日", "休日"])  # creation order
            weekday = f["data"]["平日"]
            self.assertEqual(weekday.dtype, np.dtype("int32"))
            self.assertEqual(weekday[()].tolist(), [[1, 2, 3], [4, 5, 6], [7, 8, -9]])
            self.assertEqual(f["data"]["休日"][()].tolist(), [[0, 0, 0], [0, 2147483647, 0], [-2147483648, 0, 1]])
            self.assertEqual([z.decode("utf-8") for z in f["lookup"]["zone_names"][()]], ["001", "002", "東"])
        # And back: the same store as the matrix file.
        self.assertEqual(dump(out)[1], dump(matrix)[1])

    def test_all_three_shapes_give_the_same_dump(self):
        matrix, long_table, stacked, omx = (self.path(n) for n in ("m.csv", "l.csv", "s.tsv", "m.omx"))
        with open(matrix, "w", encoding="utf-8", newline="") as f:
            f.write("am,01,02\r\n01,5,0\r\n02,3,1\r\n\r\npm,01,02\r\n01,0,2\r\n02,0,7\r\n")
        with open(long_table, "w", encoding="cp932", newline="") as f:
            f.write("発地,着地,am,pm\r\n01,01,5,0\r\n01,02,0,2\r\n02,01,3,0\r\n02,02,1,7\r\n")
        with open(stacked, "w", encoding="utf-8", newline="") as f:
            f.write("dataset\torigin\tdestination\tvalue\nam\t01\t01\t5\nam\t02\t01\t3\nam\t02\t02\t1\n"
                    "pm\t01\t02\t2\npm\t02\t02\t7\n")
        write_omx(omx, {"am": np.array([[5, 0], [3, 1]], dtype=np.int16),
                        "pm": np.array([[0, 2], [0, 7]], dtype=np.float64)},
                  {"zone": np.array([b"01", b"02"])}, track_order=True)
        want = dump(matrix)
        self.assertEqual(want[0], 0, want[2])
        for name, path in (("long table", long_table), ("stacked", stacked), ("omx", omx)):
            with self.subTest(name):
                options = ["--od-format", "long"] if path != omx else []
                self.assertEqual(dump(path, *options), want)

    def test_decimals_kept_from_float32_and_float64(self):
        """--decimals 6: each binary value exactly, rounded half to even to
        millionths, as Python's decimal module rounds the same value."""
        rng = np.random.default_rng(20)
        n = 6
        values = {
            "f4": (rng.random((n, n)) * 100).astype(np.float32),
            "f8": rng.random((n, n)) * 1000 - 500,
        }
        values["f8"][0, 1] = 0.0000005   # just below half a millionth in binary
        values["f8"][0, 2] = 2.0000025   # just above
        values["f8"][1, 0] = np.nan
        path = self.path("decimals.omx")
        write_omx(path, values, {"zone": np.arange(1, n + 1, dtype=np.int32)}, track_order=True)
        out = self.path("decimals.csv")
        code, _, err = run("convert", path, out, "--decimals", "6", "--encoding", "utf-8")
        self.assertEqual(code, 0, err)
        with open(out, encoding="utf-8", newline="") as f:
            blocks = f.read().split("\r\n\r\n")
        for block, (name, matrix) in zip(blocks, values.items()):
            lines = block.strip("\r\n").split("\r\n")
            self.assertEqual(lines[0], ",".join([name] + [str(z) for z in range(1, n + 1)]))
            for r in range(n):
                want = []
                for c in range(n):
                    v = float(matrix[r, c])
                    exact = decimal.Decimal(0) if v != v else decimal.Decimal(v)
                    want.append(str(exact.quantize(decimal.Decimal("0.000001"), rounding=decimal.ROUND_HALF_EVEN)))
                with self.subTest(name=name, row=r):
                    self.assertEqual(lines[r + 1], ",".join([str(r + 1)] + want))

    def test_decimals_told_of_only_where_the_file_wrote_them(self):
        """Binary values nearest to numbers of up to six decimals (what a
        model that wrote 0.062 or 0.1f holds) are kept without a notice;
        those of more decimals are told of, one cell each."""
        short = [[0.0, 0.1, 0.062], [0.333, 0.0, 1234.567891], [2.5, 0.000001, 0.0]]
        path = self.path("short.omx")
        long = np.array(short, dtype=np.float64)
        long[0, 1], long[1, 0] = 1.23456789, 0.0000004
        write_omx(path, {"f4": np.array(short, dtype=np.float32), "f8": np.array(short, dtype=np.float64),
                         "long": long}, track_order=True)
        code, store, err = dump(path, "--decimals", "6")
        self.assertEqual(code, 0, err)
        self.assertEqual([(n["kind"], n["data_set"], n["count"]) for n in store["notices"]], [("rounded", "long", 2)])
        # The values are the binary ones rounded to millionths all the same.
        self.assertEqual(store["datasets"][0]["flows"], [0.0, 0.1, 0.062, 0.333, 0.0, 1234.567871, 2.5, 0.000001, 0.0])

    def test_decimals_written_as_float64_matrices(self):
        matrix = self.path("in.csv")
        with open(matrix, "w", encoding="utf-8", newline="") as f:
            f.write("Y,A,B\r\nA,0.125,0.375\r\nB,-2.5,1\r\n")
        out = self.path("out.omx")
        code, _, err = run("convert", matrix, out, "--decimals", "2")
        self.assertEqual(code, 0, err)
        with h5py.File(out, "r") as f:
            y = f["data"]["Y"]
            self.assertEqual(y.dtype, np.dtype("float64"))
            # Rounded once to two decimals, half to even, then the nearest double.
            self.assertEqual(y[()].tolist(), [[0.12, 0.38], [-2.5, 1.0]])


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main(verbosity=2)
