#!/usr/bin/env python3
"""corvane-report map: the SVG's desire lines read back with Python's own XML
parser (widths, the two directions' offsets), the same bytes for the same
input in all three formats, and the usage errors.

Usage: map_cli_test.py CORVANE_REPORT SAMPLES_DIR"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

EXE = sys.argv[1]
SAMPLES = sys.argv[2]
SVG = "{http://www.w3.org/2000/svg}"

# Three squares on a plane (EPSG:6677), so that page and map agree up to a scale.
ZONES = """{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::6677"}},
"features":[%s]}""" % ",".join(
    '{"type":"Feature","properties":{"名前":"%s"},"geometry":{"type":"Polygon","coordinates":[[[%d,%d],[%d,%d],[%d,%d],[%d,%d],[%d,%d]]]}}'
    % (name, x, y, x + 2, y, x + 2, y + 2, x, y + 2, x, y)
    for name, x, y in (("a", 0, 0), ("b", 100, 0), ("c", 50, 80)))
FLOWS = {("a", "b"): 400, ("b", "a"): 100, ("a", "c"): 25, ("c", "a"): 225, ("b", "c"): 64, ("c", "b"): 16}
OD = "d,a,b,c\n" + "".join(
    z + "," + ",".join(str(FLOWS.get((z, t), 0)) for t in "abc") + "\n" for z in "abc")
MAP_RIGHT = 842 - 18 - 215  # the legend's samples stand right of the map's area


def run(*args):
    return subprocess.run([EXE, "map", *args], capture_output=True)


def desire_lines(svg_bytes):
    """(width, (x1, y1), (x2, y2)) of each flat-capped line in the map's area."""
    lines = []
    for group in ET.fromstring(svg_bytes).iter(SVG + "g"):
        if group.get("stroke-linecap") != "butt":
            continue
        for polyline in group.findall(SVG + "polyline"):
            points = [tuple(map(float, p.split(","))) for p in polyline.get("points").split()]
            if all(x < MAP_RIGHT for x, _ in points):
                lines.append((float(group.get("stroke-width")), points[0], points[-1]))
    return lines


class MapCliTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        self.od = os.path.join(self.dir, "od.csv")
        self.zones = os.path.join(self.dir, "zones.geojson")
        with open(self.od, "w", encoding="utf-8") as f:
            f.write(OD)
        with open(self.zones, "w", encoding="utf-8") as f:
            f.write(ZONES)

    def tearDown(self):
        self.folder.cleanup()

    def picture(self, name, *extra):
        out = os.path.join(self.dir, name)
        result = run("--od", self.od, "--zones", self.zones, "--output", out, *extra)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        with open(out, "rb") as f:
            return f.read()

    def test_widths_and_offsets_of_the_lines(self):
        for scale, share in (("sqrt", math.sqrt), ("linear", lambda s: s)):
            with self.subTest(width=scale):
                lines = desire_lines(self.picture("m.svg", "--width", scale))
                self.assertEqual(len(lines), len(FLOWS))
                widest = max(w for w, _, _ in lines)
                self.assertAlmostEqual(widest, 10, places=3)
                self.assertEqual(sorted(round(w / widest, 3) for w, _, _ in lines),
                                 sorted(round(share(v / 400), 3) for v in FLOWS.values()))
        lines = desire_lines(self.picture("m.svg"))
        by_width = {round(w / 10, 3): (w, a, b) for w, a, b in lines}
        for (o, d), v in FLOWS.items():
            if (o, d) > (d, o):
                continue
            w1, a1, b1 = by_width[round(math.sqrt(v / 400), 3)]
            w2, a2, b2 = by_width[round(math.sqrt(FLOWS[(d, o)] / 400), 3)]
            # Parallel, opposite, apart by half of each width and the gaps.
            u = (b1[0] - a1[0], b1[1] - a1[1])
            length = math.hypot(*u)
            u = (u[0] / length, u[1] / length)
            v2 = (b2[0] - a2[0], b2[1] - a2[1])
            self.assertAlmostEqual(u[0] * v2[1] - u[1] * v2[0], 0, delta=0.01 * math.hypot(*v2))
            self.assertLess(u[0] * v2[0] + u[1] * v2[1], 0)
            left = (u[1], -u[0])  # the left of travel on a page whose y runs down
            apart = (a1[0] - b2[0]) * left[0] + (a1[1] - b2[1]) * left[1]
            self.assertAlmostEqual(apart, (w1 + w2) / 2 + 1.2, places=2, msg=(o, d))

    def test_same_bytes_for_the_same_input(self):
        for suffix in ("svg", "png", "pdf"):
            with self.subTest(suffix=suffix):
                first = self.picture("one." + suffix, "--fill", "net")
                second = self.picture("two." + suffix, "--fill", "net")
                self.assertEqual(first, second)
        png = self.picture("m.png")
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", png[16:24])
        self.assertEqual((width, height), (3509, 2480))  # A4 landscape at 300 dpi
        phys = png.index(b"pHYs")
        self.assertEqual(struct.unpack(">II", png[phys + 4:phys + 12]), (11811, 11811))
        self.assertTrue(self.picture("m.pdf").startswith(b"%PDF-"))

    def test_the_samples_and_their_zone_file_join_whole(self):
        out = os.path.join(self.dir, "samples.svg")
        result = run("--od", os.path.join(SAMPLES, "od_sample.csv"), "--groups",
                     os.path.join(SAMPLES, "groups_sample.csv"), "--zones",
                     os.path.join(SAMPLES, "zones_sample.geojson"), "--zone-field", "名称", "--strict",
                     "--output", out)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        title = ET.parse(out).getroot().find(SVG + "title").text
        self.assertEqual(title, "表示 25 組／全 25 組、移動数の 100.0 %")

    def test_a_long_tables_zones_by_their_names(self):
        # Codes are the zones; the lists show the names, which the zone file has.
        long_table = os.path.join(self.dir, "long.csv")
        with open(long_table, "w", encoding="utf-8") as f:
            f.write("発地コード,発地名,着地コード,着地名,トリップ数\n"
                    "01,a,02,b,5\n01,a,03,c,7\n02,b,01,a,3\n")
        out = os.path.join(self.dir, "long.svg")
        result = run("--od", long_table, "--od-format", "long", "--zones", self.zones, "--origin-zone", "a", "--strict",
                     "--output", out)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(ET.parse(out).getroot().find(SVG + "title").text, "表示 2 組／全 2 組、移動数の 100.0 %")
        self.assertEqual(len(desire_lines(open(out, "rb").read())), 2)

    def test_errors(self):
        missing = os.path.join(self.dir, "none.geojson")
        cases = [
            (["--od", self.od, "--output", "m.svg"], 2, "--zones"),
            (["--od", self.od, "--zones", self.zones], 2, "--output"),
            (["--od", self.od, "--zones", self.zones, "--cut", "top:x", "--output", "m.svg"], 2, "top:N"),
            (["--od", self.od, "--zones", self.zones, "--fill", "all", "--output", "m.svg"], 2, "--fill"),
            (["--od", self.od, "--zones", self.zones, "--zone-field", "code", "--output", "m.svg"], 2, "列: 名前"),
            (["--od", self.od, "--zones", missing, "--output", "m.svg"], 2, missing),
            (["--od", self.od, "--zones", self.zones, "--output", os.path.join(self.dir, "m.txt")], 2, ".png"),
            (["--od", self.od, "--zones", self.zones, "--no-own-zone", "--output", "m.svg"], 2, "--no-own-zone"),
        ]
        for args, status, says in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, status, result.stderr.decode())
                self.assertIn(says, result.stderr.decode())

    def test_zones_on_one_side_are_noticed(self):
        with open(self.od, "w", encoding="utf-8") as f:
            f.write("d,a,b,q\na,0,1,2\nb,3,0,4\nq,5,6,0\n")
        out = os.path.join(self.dir, "m.svg")
        result = run("--od", self.od, "--zones", self.zones, "--all-notices", "--output", out)
        self.assertEqual(result.returncode, 0)
        err = result.stderr.decode()
        self.assertIn("注意: 地区の形のファイルの列「名前」にない OD の地区が 1 個あり、地図に描きません（「q」）", err)
        self.assertIn("OD行列ファイルにない地区の形が 1 個あり、流れなしで描きます（「c」）", err)
        self.assertEqual(run("--od", self.od, "--zones", self.zones, "--strict", "--output", out).returncode, 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
