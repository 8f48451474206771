"""Workbooks checked with readers none of us wrote: openpyxl for the cells,
their kinds and the sheets' settings, and LibreOffice's Calc (headless,
when it is installed) for the values a spreadsheet shows.

Usage: python3 xlsx_outside_test.py CORVANE_REPORT DATA_DIR SAMPLES_DIR
"""

import csv
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import openpyxl

TOOL = DATA = SAMPLES = None


def run(*args, env=None):
    result = subprocess.run([TOOL, *args], capture_output=True, env=env)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def rows(sheet):
    return [[c.value for c in row] for row in sheet.iter_rows()]


class Workbooks(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="corvane-xlsx-")
        self.env = dict(os.environ, SOURCE_DATE_EPOCH="1766534400")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def make(self, name, *args):
        path = os.path.join(self.dir, name)
        code, _, err = run(*args, "--output", path, env=self.env)
        self.assertEqual(code, 0, err)
        return path

    def test_od_table_cells_names_and_layout(self):
        od = os.path.join(DATA, "od_codes.csv")
        path = self.make("t.xlsx", "matrix", "--od", od, "--origin-zone", "01101", "--origin-zone", "千代田区",
                         "--dest-zone", "01102", "--dest-zone", "01101")
        book = openpyxl.load_workbook(path)
        self.assertEqual(book.sheetnames, ["目次", "2020", "備考"])
        table = book["2020"]
        self.assertEqual(rows(table), [
            ["2020", "01101", "01102", "計"],  # list order of the destinations
            ["01101", 5, 1234567, 1234572],
            ["千代田区", 1, 2, 3],
            ["計", 6, 1234569, 1234575],
        ])
        # Codes stay text with their leading zeros; figures are numbers.
        self.assertEqual(table["B1"].data_type, "s")
        self.assertEqual(table["A2"].data_type, "s")
        self.assertEqual(table["C2"].data_type, "n")
        self.assertEqual(table["C2"].number_format, "#,##0")
        self.assertEqual(table.freeze_panes, "B2")
        self.assertTrue(table["A4"].font.b and table["D2"].font.b and table["D1"].font.b)
        self.assertFalse(table["B2"].font.b)
        self.assertEqual(book["目次"]["A2"].hyperlink.location, "'2020'!A1")
        notes = dict((r[0], r[1]) for r in rows(book["備考"])[1:] if r[0] != "確認してほしい点")
        self.assertEqual(notes["プログラム"].split()[0], "Corvane")
        self.assertEqual(notes["作成日"], "2025-12-24")
        self.assertEqual(notes["OD行列ファイル"], od)
        self.assertEqual(notes["文字コード"], "UTF-8")
        self.assertEqual(notes["大きさ"], f"{os.path.getsize(od)} バイト")
        import hashlib
        with open(od, "rb") as f:
            self.assertEqual(notes["SHA-256"], hashlib.sha256(f.read()).hexdigest())
        self.assertEqual(notes["集計方法"], "OD表")
        self.assertEqual(notes["発地（地区）"], "01101、千代田区")
        self.assertEqual(notes["着地（地区）"], "01101、01102")

    def test_same_input_gives_the_same_bytes(self):
        args = ("report", "--od", os.path.join(SAMPLES, "od_sample.csv"), "--groups",
                os.path.join(SAMPLES, "groups_sample.csv"), "--origin-zone", "中央区", "--dest-zone", "北区")
        first, second = self.make("a.xlsx", *args), self.make("b.xlsx", *args)
        with open(first, "rb") as a, open(second, "rb") as b:
            self.assertEqual(a.read(), b.read())
        book = openpyxl.load_workbook(first)
        self.assertEqual(book.sheetnames, ["目次", "集計結果", "備考"])
        code, tsv, _ = run(*args)
        self.assertEqual(code, 0)
        expected = [[(c or None) if i == 0 or r == 0 else int(c) for i, c in enumerate(line.split("\t"))]
                    for r, line in enumerate(tsv.split("\r\n")[:-1])]
        self.assertEqual(rows(book["集計結果"]), expected)

    def test_sheet_names_made_valid_and_unique(self):
        od = os.path.join(self.dir, "names.csv")
        long_name = "あ" * 40
        with open(od, "w", encoding="utf-8", newline="") as f:
            for name in ["a/b:c", "A/B:C", long_name, "'目次'", "History"]:
                f.write(f"\"{name}\",x,y\r\nx,1,2\r\ny,3,4\r\n\r\n")
        book = openpyxl.load_workbook(self.convert(od))
        self.assertEqual(book.sheetnames, ["a_b_c", "A_B_C(2)", "あ" * 31, "目次", "History(2)"])
        self.assertEqual(rows(book["目次"]), [["'目次'", "x", "y"], ["x", 1, 2], ["y", 3, 4]])

    def convert(self, od):
        path = os.path.join(self.dir, "c.xlsx")
        code, _, err = run("convert", od, path)
        self.assertEqual(code, 0, err)
        return path

    def test_a_comparison_gives_a_sheet_per_block(self):
        od = os.path.join(SAMPLES, "od_sample.csv")
        path = self.make("c.xlsx", "matrix", "--od", od, "--origin-zone", "中央区", "--dest-zone", "北区",
                         "--compare-dataset", "2020年")
        book = openpyxl.load_workbook(path)
        self.assertEqual(book.sheetnames, ["目次", "2020年・値", "2025年・値", "2020年・差", "2025年・差",
                                           "2020年・比", "2025年・比", "備考"])
        ratio = book["2025年・比"]
        self.assertEqual(rows(ratio), [["2025年", "北区", "計"], ["中央区", 1.515, 1.515], ["計", 1.515, 1.515]])
        self.assertEqual(ratio["B2"].number_format, "#,##0.000")
        self.assertEqual(rows(book["2025年・差"])[1], ["中央区", 150, 150])
        notes = dict((r[0], r[1]) for r in rows(book["備考"])[1:])
        self.assertEqual(notes["比較の基準"], "2020年")

    def test_decimals_kept_as_numbers_of_n_places(self):
        od = os.path.join(DATA, "decimals_od.csv")  # D1 over A, B, C: 0.125, 1.5, 2.25 / 0.0625, 3, 0.333 / …
        path = self.make("d.xlsx", "matrix", "--od", od, "--origin-zone", "A", "--origin-zone", "B",
                         "--dest-zone", "B", "--dest-zone", "C", "--compare-dataset", "D1", "--decimals", "2")
        book = openpyxl.load_workbook(path)
        # Each figure rounded once, half to even (3 + 0.333 = 3.333 → 3.33),
        # shown with its two places; the ratios keep their three.
        for sheet, want, shown in [("D1・値", [["A", 1.5, 2.25, 3.75], ["B", 3, 0.33, 3.33], ["計", 4.5, 2.58, 7.08]],
                                    "#,##0.00"),
                                   ("D1・差", [["A", 0, 0, 0], ["B", 0, 0, 0], ["計", 0, 0, 0]], "#,##0.00"),
                                   ("D1・比", [["A", 1, 1, 1], ["B", 1, 1, 1], ["計", 1, 1, 1]], "#,##0.000")]:
            table = book[sheet]
            self.assertEqual(rows(table)[1:], want, sheet)
            self.assertEqual({table.cell(r, c).number_format for r in range(2, 5) for c in range(2, 5)}, {shown}, sheet)
        code, _, err = run("convert", od, os.path.join(self.dir, "c.xlsx"), "--decimals", "1")
        self.assertEqual(code, 0, err)
        matrix = openpyxl.load_workbook(os.path.join(self.dir, "c.xlsx"))["D1"]
        self.assertEqual(rows(matrix)[1:], [["A", 0.1, 1.5, 2.2], ["B", 0.1, 3, 0.3], ["C", 1, 0.5, 7.8]])
        self.assertEqual(matrix["B2"].number_format, "#,##0.0")

    def test_tables_are_shaded_by_value_short_of_their_totals(self):
        od = os.path.join(SAMPLES, "od_sample.csv")
        path = self.make("s.xlsx", "matrix", "--od", od, "--origin-zone", "中央区", "--origin-zone", "北区",
                         "--dest-zone", "北区", "--dest-zone", "中央区", "--compare-dataset", "2020年")
        book = openpyxl.load_workbook(path)

        def scales(sheet):
            found = []
            for formatting in book[sheet].conditional_formatting:
                for rule in formatting.rules:
                    self.assertEqual(rule.type, "colorScale")
                    found.append((str(formatting.sqref), [(v.type, v.val) for v in rule.colorScale.cfvo],
                                  [c.rgb for c in rule.colorScale.color]))
            return found

        blue = ["FFFFFFFF", "FFC6DBEF", "FF4292C6"]
        blue_red = ["FF4393C3", "FFF7F7F7", "FFD6604D"]
        # Two origins and two destinations: B2:C3, the 計 row 4 and column D left plain.
        self.assertEqual(scales("2025年・値"), [("B2:C3", [("min", 0), ("percentile", 50), ("max", 0)], blue)])
        self.assertEqual(scales("2025年・差"), [("B2:C3", [("min", 0), ("num", 0), ("max", 0)], blue_red)])
        # Ratios from halved to doubled.
        self.assertEqual(scales("2025年・比"), [("B2:C3", [("num", 0.5), ("num", 1), ("num", 2)], blue_red)])
        self.assertEqual(scales("目次") + scales("備考"), [])
        # A plain report is not shaded.
        plain = openpyxl.load_workbook(self.make("p.xlsx", "report", "--od", od, "--origin-zone", "中央区",
                                                 "--dest-zone", "北区"))
        self.assertEqual([len(plain[name].conditional_formatting) for name in plain.sheetnames], [0, 0, 0])

    def test_workbook_needs_a_file(self):
        code, out, err = run("report", "--od", os.path.join(SAMPLES, "od_sample.csv"), "--origin-zone", "中央区",
                             "--dest-zone", "北区", "--format", "xlsx")
        self.assertEqual((code, out), (2, ""))
        self.assertIn("--output", err)

    @unittest.skipUnless(shutil.which("soffice"), "LibreOffice is not installed")
    def test_libreoffice_shows_the_same_values(self):
        od = os.path.join(DATA, "od_codes.csv")
        path = self.make("lo.xlsx", "matrix", "--od", od, "--origin-zone", "01101", "--origin-zone", "千代田区",
                         "--dest-zone", "01102", "--dest-zone", "01101")
        out = os.path.join(self.dir, "out")
        subprocess.run(["soffice", f"-env:UserInstallation=file://{self.dir}/lo", "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                        "--outdir", out, path], capture_output=True, timeout=240, check=True)
        with open(glob.glob(os.path.join(out, "*2020*.csv"))[0], encoding="utf-8", newline="") as f:
            self.assertEqual(list(csv.reader(f)), [
                ["2020", "01101", "01102", "計"],
                ["01101", "5", "1234567", "1234572"],
                ["千代田区", "1", "2", "3"],
                ["計", "6", "1234569", "1234575"],
            ])


if __name__ == "__main__":
    TOOL, DATA, SAMPLES = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
