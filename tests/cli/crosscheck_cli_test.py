#!/usr/bin/env python3
"""Random inputs against corvane-report, checked from outside.

Each case makes an OD input (a matrix file, a long table or an OMX file written
by h5py) and often a group file, works out the expected report straight from
the definitions of the figures, then runs corvane-report with both store forms
(CORVANE_STORE=dense|sparse) and several thread counts and compares the bytes.

    crosscheck_cli_test.py CORVANE_REPORT [--cases N] [--seed S] [--jobs J] [--big]

Exit status 1 on any disagreement; the failing case's files are kept.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile
from fractions import Fraction

import numpy as np

try:
    import h5py
except ImportError:  # the OMX cases are left out without h5py
    h5py = None

MICRO = 10 ** 6
CRLF = "\r\n"
OD_CAPTIONS = None  # made per selection: the od headings carry the labels
INOUT_CAPTIONS = ["流入数", "流出数", "純移動数（流入－流出）", "自地区内移動数", "選択地域内移動数"]
KANJI = "中北東西南港新宿谷品川目黒大田世田谷渋野杉並豊島荒板橋練馬足立葛飾江戸浜松本町村市区"


# ---------------------------------------------------------------- values
# A value is an integer in units: 1 in whole-number mode, 10^-6 with decimals.

def fmt_units(v, decimals):
    if decimals is None:
        return str(v)
    q = round(Fraction(v, 10 ** (6 - decimals)))
    sign = "-" if q < 0 else ""
    q = abs(q)
    return f"{sign}{q // 10 ** decimals}.{q % 10 ** decimals:0{decimals}d}"


def fmt_ratio(v, b):
    if b == 0:
        return "－"
    q = round(Fraction(v, b) * 1000)
    sign = "-" if q < 0 else ""
    q = abs(q)
    return f"{sign}{q // 1000}.{q % 1000:03d}"


def random_cell(rng, decimals, big, huge=False):
    """(text, units) of one non-zero cell; huge: now and then near 2^31."""
    top = 10 ** rng.choice([1, 3, 5]) if not big else 10 ** rng.choice([3, 6])
    if huge and rng.random() < 0.02:  # near the end of the range: sums pass 32 bits
        top = 2 ** 31 - 2
    whole = rng.randint(1, top)
    if rng.random() < 0.05:
        whole = -whole
    if decimals is None:
        if rng.random() < 0.15:  # a fraction, rounded half to even on reading
            q = rng.choice([2, 4, 8])
            k = rng.randint(1, q - 1)
            fr = Fraction(whole) + (Fraction(k, q) if whole > 0 else -Fraction(k, q))
            text = format(float(fr), ".4f").rstrip("0")
            return text, round(fr)
        return str(whole), whole
    places = rng.randint(0, 6) if rng.random() < 0.9 else rng.randint(7, 9)
    frac = rng.randint(0, 10 ** places - 1) if places else 0
    text = f"{abs(whole)}.{frac:0{places}d}" if places else str(abs(whole))
    if whole < 0:
        text = "-" + text
    # digits past the sixth are rounded half to even on reading
    return text, round(Fraction(text) * MICRO)


FULL = str.maketrans("0123456789-", "０１２３４５６７８９－")


def decorate(rng, text, sep):
    """The same number as a planner's file may write it."""
    r = rng.random()
    if r < 0.8:
        return text
    neg = text.startswith("-")
    digits = text[1:] if neg else text
    whole, _, frac = digits.partition(".")
    if r < 0.85 and sep == ",":
        return f'"{text}"'
    if r < 0.9 and sep == ",":
        return f"  {text} "
    if r < 0.95 and len(whole) > 3 and sep == ",":
        grouped = f"{int(whole):,}" + ("." + frac if frac else "")
        return '"' + ("-" if neg else "") + grouped + '"'
    if r < 0.97:  # with an exponent: the same value
        d = (whole + frac).lstrip("0") or "0"
        sign = "-" if neg else rng.choice(["", "+"])
        if rng.random() < 0.5:
            return f"{sign}{d}e-{len(frac)}"
        e = len(d) - 1 - len(frac)
        return f"{sign}{d[0]}.{d[1:] or '0'}{rng.choice('EeDd')}{e:+d}"
    if neg and rng.random() < 0.5:
        return rng.choice("▲△") + digits
    return text.translate(FULL) if not frac else text


# ---------------------------------------------------------------- names

def zone_names(rng, n, style, quoted=True):
    names, seen = [], set()
    while len(names) < n:
        if style == "code":
            s = f"{rng.randint(0, 99999):05d}"
        elif style == "ascii":
            s = "Z" + str(rng.randint(1, 10 * n + 10))
        else:
            s = "".join(rng.choice(KANJI) for _ in range(rng.randint(1, 3))) + rng.choice(["区", "町", "", "1", "２"])
            if quoted and rng.random() < 0.05:  # written in quotes
                # (a quote inside a name has no way in: a doubled quote is no escape)
                s = s[0] + rng.choice([",", " ", ", "]) + s[1:] + "区"
        if s not in seen and s not in ("計", "合計", "総計", "小計"):
            seen.add(s)
            names.append(s)
    return names


class DataSet:
    def __init__(self, name, zones):
        self.name = name
        self.zones = zones
        self.index = {}
        for i, z in enumerate(zones):
            self.index.setdefault(z, i)
        self.flows = {}  # (i, j) -> units, i != j
        self.intra = [0] * len(zones)

    def add(self, i, j, v):
        if i == j:
            self.intra[i] += v
        else:
            self.flows[(i, j)] = self.flows.get((i, j), 0) + v


# ---------------------------------------------------------------- inputs

def q(name, sep):
    """A name as a cell of a line split at sep."""
    if (sep == "," and any(ch in name for ch in ',"')) or " " in name:
        return '"' + name.replace('"', '""') + '"'
    return name


def encode(text, enc):
    return text.encode("cp932" if enc == "cp932" else "utf-8")


def make_matrix_file(rng, path, decimals, enc, eol):
    sep = "\t" if rng.random() < 0.15 else ","
    nds = rng.randint(1, 3)
    n = rng.randint(1, 40) if rng.random() < 0.97 else rng.randint(200, 600)  # a few split among threads
    # a tab-separated file is told by its first line's lack of commas, and
    # takes no quotes
    base = zone_names(rng, n, rng.choice(["ascii", "kanji", "code"]), sep == ",")
    if rng.random() < 0.1:
        base[rng.randrange(n)] = "計"  # a zone named like a total is still a zone
    if n > 2 and rng.random() < 0.05:
        base[rng.randrange(1, n)] = base[0]  # a name twice: its first place is the zone
    density = rng.choice([0.05, 0.2, 0.24, 0.26, 0.6, 1.0])
    dsets, lines = [], []
    for k in range(nds):
        zones = list(base)
        if k and rng.random() < 0.3:  # a later data set over other zones
            zones = rng.sample(base, rng.randint(1, n)) + zone_names(rng, rng.randint(0, 2), "ascii")
            zones = list(dict.fromkeys(zones))
        ds = DataSet(f"DS{k}年", zones)
        intra_col = rng.random() < 0.5
        if rng.random() < 0.5:  # data sets of one file on either side of the switch
            density = rng.choice([0.05, 0.24, 0.26, 0.8])
        head = [ds.name] + [q(z, sep) for z in zones] + (["", "自地区内"] if intra_col else [])
        if lines:  # the separator line's other cells are not read
            lines.append(rng.choice(["", f"{sep}total{sep}12", sep * 3]))
        lines.append(sep.join(head))
        m = len(zones)
        for i in range(m):
            cells = []
            for j in range(m):
                if rng.random() < density:
                    # near 2^31 only in small files, whose sums stay within what
                    # millionths keep exactly
                    text, v = random_cell(rng, decimals, False, n <= 40)
                    text = decorate(rng, text, sep)
                    if i == j and intra_col:
                        v = 0  # the own-zone column wins, the diagonal is dropped
                    ds.add(i, j, v)
                else:
                    text = rng.choice(["0", "", "0"])
                cells.append(text)
            if intra_col:
                text, v = random_cell(rng, decimals, False) if rng.random() < 0.8 else ("0", 0)
                ds.intra[i] = v
                cells += ["", decorate(rng, text, sep)]
            lines.append(sep.join([q(zones[i], sep)] + cells))
        dsets.append(ds)
    with open(path, "wb") as f:
        if enc == "utf-8" and rng.random() < 0.3:
            f.write(b"\xef\xbb\xbf")
        f.write(encode(eol.join(lines) + (eol if rng.random() < 0.7 else ""), enc))
    zone_list = list(dict.fromkeys(z for ds in dsets for z in ds.zones))
    return dsets, zone_list, []


def make_long_table(rng, path, decimals, enc, eol, big):
    n = rng.choice([2, 5, 30, 200]) if not big else rng.choice([2000, 20000, 50000])
    layout = rng.choice(["columns", "stacked", "codes"])
    codes = zone_names(rng, n, "code") if n < 50000 else [f"{i:06d}" for i in rng.sample(range(10 ** 6), n)]
    labels = {c: "地区" + c for c in codes}
    nds = rng.randint(1, 3)
    ds_names = [f"S{k}" for k in range(nds)] if layout == "stacked" else rng.sample(["トリップ数", "通勤", "通学", "私用", "業務"], nds)
    dense = rng.random() < 0.3 and n <= 200
    pairs = n * n if dense else max(1, min(n * n // 10, rng.randint(1, 3 * n)))
    entries = []  # (ds index or None for all, o, d, [(text, units)])
    for _ in range(pairs):
        o, d = rng.choice(codes), rng.choice(codes)
        if layout == "stacked":
            k = rng.randrange(nds)
            entries.append((k, o, d, [random_cell(rng, decimals, big)]))
        else:
            vals = [random_cell(rng, decimals, big) if rng.random() < 0.7 else ("0", 0) for _ in range(nds)]
            entries.append((None, o, d, vals))
        if rng.random() < 0.1:  # a repeated pair, summed
            entries.append(entries[-1])
    rng.shuffle(entries)
    # every zone appears in some line
    used = {e[1] for e in entries} | {e[2] for e in entries}
    for c in codes:
        if c not in used:
            entries.append((0 if layout == "stacked" else None, c, rng.choice(codes),
                            [("0", 0)] * (1 if layout == "stacked" else nds)))
    if layout == "stacked":  # data sets in order of first appearance
        order = list(dict.fromkeys(e[0] for e in entries))
        missing = [k for k in range(nds) if k not in order]
        ds_order = order + missing
        for k in missing:
            entries.append((k, codes[0], codes[0], [("0", 0)]))
    else:
        ds_order = list(range(nds))
    zone_order = list(dict.fromkeys(z for e in entries for z in (e[1], e[2])))
    shown = [labels[z] for z in zone_order] if layout == "codes" else zone_order
    dsets = [DataSet(ds_names[k], shown) for k in ds_order]
    pos = {z: i for i, z in enumerate(zone_order)}
    slot = {k: s for s, k in enumerate(ds_order)}
    lines = []
    swap = False
    if layout == "stacked":
        lines.append("データセット,発地,着地,値")
    elif layout == "codes":
        lines.append(",".join(["発地コード", "発地名", "着地コード", "着地名"] + ds_names))
    else:
        lines.append(",".join(["発地", "着地"] + ds_names))
        if rng.random() < 0.3:  # the columns found by their headings, not their places
            lines[0] = ",".join(["着地", "発地"] + ds_names)
            swap = True
    for k, o, d, vals in entries:
        if layout == "stacked":
            lines.append(f"{ds_names[k]},{o},{d},{decorate(rng, vals[0][0], ',')}")
            dsets[slot[k]].add(pos[o], pos[d], vals[0][1])
        else:
            head = [o, labels[o], d, labels[d]] if layout == "codes" else ([d, o] if swap else [o, d])
            lines.append(",".join(head + [decorate(rng, t, ",") for t, _ in vals]))
            for s, (_, v) in enumerate(vals):
                dsets[s].add(pos[o], pos[d], v)
    if layout == "columns" and rng.random() < 0.2:  # total lines, at the end: not zones
        for _ in range(rng.randint(1, 3)):
            z = rng.choice(codes)
            ends = rng.choice([["合計", z], [z, "計"]])
            lines.append(",".join(ends + [str(rng.randint(1, 10 ** 6)) for _ in ds_names]))
    with open(path, "wb") as f:
        f.write(encode(eol.join(lines) + eol, enc))
    return dsets, shown, ["--od-format", "long"], layout


def make_base_file(rng, path, zone_list, shape, layout, decimals, enc, eol):
    """A second OD file over some of the zones and a few of its own, one data
    set in the shape the first file is read in."""
    zones = rng.sample(zone_list, rng.randint(1, min(len(zone_list), 30)))
    zones += ["新" + str(k) + ("" if layout != "codes" else "") for k in range(rng.randint(0, 2))]
    if layout == "codes":
        zones = [z if z.startswith("地区") else "地区9" + str(k) for k, z in enumerate(zones)]
    zones = list(dict.fromkeys(zones))
    ds = DataSet("基準", zones)
    cells = {}
    for i in range(len(zones)):
        for j in range(len(zones)):
            if rng.random() < 0.4:
                cells[(i, j)] = random_cell(rng, decimals, False)
    if shape == "long":
        if layout == "codes":
            lines = ["発地コード,発地名,着地コード,着地名,基準"]
            row = lambda i, j, t: f"{zones[i][2:]},{zones[i]},{zones[j][2:]},{zones[j]},{t}"
        elif layout == "stacked":
            lines = ["データセット,発地,着地,値"]
            row = lambda i, j, t: f"基準,{zones[i]},{zones[j]},{t}"
        else:
            lines = ["発地,着地,基準"]
            row = lambda i, j, t: f"{zones[i]},{zones[j]},{t}"
        if not cells:
            cells[(0, 0)] = ("0", 0)
        seen = {z for i, j in cells for z in (i, j)}
        ds = DataSet("基準", [zones[i] for i in dict.fromkeys(z for i, j in cells for z in (i, j))])
        pos = {z: k for k, z in enumerate(ds.zones)}
        for (i, j), (t, v) in cells.items():
            lines.append(row(i, j, t))
            ds.add(pos[zones[i]], pos[zones[j]], v)
        del seen
    else:
        lines = [",".join(["基準"] + [q(z, ",") for z in zones])]
        for i, z in enumerate(zones):
            line = [q(z, ",")]
            for j in range(len(zones)):
                t, v = cells.get((i, j), ("0", 0))
                ds.add(i, j, v)
                line.append(t)
            lines.append(",".join(line))
    with open(path, "wb") as f:
        f.write(encode(eol.join(lines) + eol, enc))
    return ds


def make_omx(rng, path, decimals):
    n = rng.randint(1, 30) if rng.random() < 0.9 else rng.randint(300, 1500)
    dtype = rng.choice(["int32", "float32", "float64"])
    nds = rng.randint(1, 3)
    names = rng.sample(["am", "pm", "total", "hbw", "nhb"], nds)
    track = rng.random() < 0.5
    lookup = rng.choice(["none", "int", "str"])
    if lookup == "int":
        zones_num = sorted(rng.sample(range(1, 10 * n + 10), n))
        zones = [str(z) for z in zones_num]
    elif lookup == "str":
        zones = zone_names(rng, n, "ascii")
    else:
        zones = [str(i + 1) for i in range(n)]
    density = rng.choice([0.02, 0.1, 0.24, 0.5, 1.0])
    npr = np.random.default_rng(rng.randrange(2 ** 32))
    mats = {}
    for name in names:
        mask = npr.random((n, n)) < density
        if dtype == "int32":
            vals = npr.integers(-5, 10 ** int(npr.choice([2, 5])), size=(n, n))
        else:
            vals = npr.uniform(-2, 10 ** int(npr.choice([1, 3, 5])), size=(n, n))
        a = np.where(mask, vals, 0).astype(dtype)
        if dtype != "int32" and n > 1 and rng.random() < 0.2:
            a[0, n - 1] = np.nan  # read as 0, with a notice
        mats[name] = a
    with h5py.File(path, "w", track_order=track) as f:
        f.attrs["OMX_VERSION"] = np.bytes_("0.2")
        f.attrs["SHAPE"] = np.array([n, n], dtype=np.int32)
        data = f.create_group("data", track_order=track)
        for name in names:
            if rng.random() < 0.4:  # chunked and compressed, as most writers do
                data.create_dataset(name, data=mats[name], chunks=True, compression="gzip")
            else:
                data.create_dataset(name, data=mats[name])
        lk = f.create_group("lookup")
        if lookup == "int":
            lk.create_dataset("zone", data=np.array(zones_num, dtype=np.int32))
        elif lookup == "str":
            lk.create_dataset("zone", data=np.array([z.encode() for z in zones], dtype="S8"))
    order = names if track else sorted(names)
    dsets = []
    for name in order:
        ds = DataSet(name, zones)
        a = mats[name]
        for i, j in zip(*np.nonzero(a)):
            x = a[i, j].item()
            if x != x:
                continue
            x = Fraction(x)
            v = round(x * MICRO) if decimals is not None else round(x)
            if v:
                ds.add(int(i), int(j), v)
        dsets.append(ds)
    return dsets, zones, []


def make_groups(rng, path, zone_list, enc, eol):
    """Groups of the zones (and some unknown names); returns [(name, members)]."""
    ng = rng.randint(1, 4)
    gnames = rng.sample(["都心", "北部", "南部", "臨海", "GA", "GB", "郊外"], ng)
    pool = list(zone_list[:300]) + ["不明" + str(i) for i in range(2)]
    mapping = rng.random() < 0.4
    if mapping:
        lines_in = []
        for g in gnames:
            for z in rng.sample(pool, rng.randint(1, min(len(pool), 6))):
                lines_in.append((z, g))
        rng.shuffle(lines_in)
        # groups in order of first appearance; members in line order
        order = list(dict.fromkeys(g for _, g in lines_in))
        groups = [(g, list(dict.fromkeys(z for z, gg in lines_in if gg == g))) for g in order]
        text = ["地区,セクター"] + [f"{q(z, ',')},{g}" for z, g in lines_in]
        opt = ["--group-layout", "mapping"]
    else:
        rows = rng.sample(pool, rng.randint(1, min(len(pool), 12)))
        if rng.random() < 0.3:
            rows.append(rng.choice(rows))  # a zone on two member lines
        marks = [[rng.random() < 0.4 for _ in gnames] for _ in rows]
        groups = [(g, list(dict.fromkeys(z for z, m in zip(rows, marks) if m[k]))) for k, g in enumerate(gnames)]
        text = [",".join(["地区"] + gnames)] + [",".join([q(z, ",")] + [rng.choice(["1", "○", "x"]) if m else "" for m in mk]) for z, mk in zip(rows, marks)]
        opt = ["--group-layout", "table"]
    with open(path, "wb") as f:
        f.write(encode(eol.join(text) + eol, enc))
    return groups, opt


# ---------------------------------------------------------------- figures

def members(ds, names):
    """Positions in ds of the names it has, each once, in order."""
    out, seen = [], set()
    for z in names:
        i = ds.index.get(z)
        if i is not None and i not in seen:
            seen.add(i)
            out.append(i)
    return out


def block_sum(ds, rows, cols):
    """The flows from the positions rows to the positions cols."""
    if len(rows) * len(cols) <= len(ds.flows):
        return sum(ds.flows.get((a, b), 0) for a in rows for b in cols)
    rs, cs = set(rows), set(cols)
    return sum(v for (a, b), v in ds.flows.items() if a in rs and b in cs)


def od_figures(ds, origins, dests):
    o, d = members(ds, origins), members(ds, dests)
    fw, bw = block_sum(ds, o, d), block_sum(ds, d, o)
    return [fw, bw, bw - fw]


def inout_figures(ds, area_names):
    area = set(members(ds, area_names))
    inflow = outflow = within = 0
    for (i, j), v in ds.flows.items():
        if j in area and i not in area:
            inflow += v
        if i in area and j not in area:
            outflow += v
        if i in area and j in area:
            within += v
    own = sum(ds.intra[i] for i in area)
    return [inflow, outflow, inflow - outflow, own, within]


def cell_sum(ds, r, c, own):
    """The OD table's cell of the positions r and c."""
    s = block_sum(ds, r, c)
    if own:
        cs = set(c)
        s += sum(ds.intra[a] for a in r if a in cs)
    return s


# A table is a list of lines; a line is a list of cells; a cell is a str
# (fixed text) or an int (a value in units) or None (an empty value cell).

def render(tables, decimals, base=None, op=None):
    out = []
    for t_i, table in enumerate(tables):
        if t_i:
            out.append("")
        for l_i, line in enumerate(table):
            cells = []
            for c_i, cell in enumerate(line):
                if isinstance(cell, int):
                    b = base[t_i][l_i][c_i] if base else None
                    if op == "diff":
                        cells.append(fmt_units(cell - b, decimals))
                    elif op == "ratio":
                        cells.append(fmt_ratio(cell, b))
                    else:
                        cells.append(fmt_units(cell, decimals))
                elif cell is None:
                    cells.append("")
                else:
                    cells.append(cell)
            out.append("\t".join(cells))
    return CRLF.join(out) + CRLF


class Case:
    pass


def expected(case):
    """The expected output text, from the definitions."""
    sel = [ds for k, ds in enumerate(case.dsets) if case.ds_pick is None or k in case.ds_pick]
    zl = case.zone_list
    gmap = dict(case.groups)
    oz = [z for z in zl if z in case.origin_zones]
    dz = [z for z in zl if z in case.dest_zones]
    og = [g for g, _ in case.groups if g in case.origin_groups]
    dg = [g for g, _ in case.groups if g in case.dest_groups]

    def side(zones, groups):
        names = list(zones)
        for g in groups:
            for z in gmap[g]:
                if z not in names:
                    names.append(z)
        return names, ":".join(list(zones) + list(groups))

    onames, olabel = side(oz, og)
    dnames, dlabel = side(dz, dg)
    values = sorted(case.values)

    def tables_for(ds_list, label_ds):
        """Tables for these data sets; label_ds gives each one's shown name."""
        if case.kind == "od":
            heads = [f"{olabel}→{dlabel}", f"{dlabel}→{olabel}", f"純移動：{olabel}→{dlabel}"]
            t = [([""] if case.namecol else []) + [heads[k] for k in values]]
            for ds, name in zip(ds_list, label_ds):
                f = od_figures(ds, onames, dnames)
                t.append(([name] if case.namecol else []) + [f[k] for k in values])
            return [t]
        if case.kind == "inout":
            caps = [INOUT_CAPTIONS[k] for k in values]
            t = [[olabel] + caps] if case.namecol else [[olabel, ""], caps]
            for ds, name in zip(ds_list, label_ds):
                f = inout_figures(ds, onames)
                t.append(([name] if case.namecol else []) + [f[k] for k in values])
            return [t]
        if case.kind == "each":
            areas = [(z, [z]) for z in oz] + [(g, list(dict.fromkeys(gmap[g]))) for g in og]
            # Areas overlap when a name stands in two of them, whether or not
            # the file has that zone: the same answer for every data set.
            seen, overlap = set(), False
            for _, zs in areas:
                here = set(zs)
                if here & seen:
                    overlap = True
                seen |= here
            tables = []
            for ds, name in zip(ds_list, label_ds):
                t = [[name if case.namecol else ""] + [INOUT_CAPTIONS[k] for k in values]]
                total = [0, 0, 0]
                for label, zs in areas:
                    f = inout_figures(ds, zs)
                    for k in range(3):
                        total[k] += f[k]
                    t.append([label] + [f[k] for k in values])
                if not overlap and min(values) < 3:  # only inflow, outflow and net add up
                    t.append(["計"] + [total[k] if k < 3 else None for k in values])
                tables.append(t)
            return tables
        # matrix
        rows = [(z, [z]) for z in oz] + [(g, gmap[g]) for g in og]
        cols = [(z, [z]) for z in dz] + [(g, gmap[g]) for g in dg]
        tables = []
        for ds, name in zip(ds_list, label_ds):
            r_ = [(lab, members(ds, zs)) for lab, zs in rows]
            c_ = [(lab, members(ds, zs)) for lab, zs in cols]
            if case.others:  # every other place, so that the table covers the matrix
                inr = {p for _, ps in r_ for p in ps}
                inc = {p for _, ps in c_ for p in ps}
                r_.append(("その他", [p for p in range(len(ds.zones)) if p not in inr]))
                c_.append(("その他", [p for p in range(len(ds.zones)) if p not in inc]))
            t = [[name if case.namecol else ""] + [lab for lab, _ in c_] + ["計"]]
            coltot = [0] * (len(c_) + 1)
            for lab, rz in r_:
                line = [cell_sum(ds, rz, cz, case.own) for _, cz in c_]
                line.append(sum(line))
                for k, v in enumerate(line):
                    coltot[k] += v
                t.append([lab] + line)
            t.append(["計"] + coltot)
            tables.append(t)
        return tables

    names = [ds.name for ds in sel]
    mine = tables_for(sel, names)
    if case.compare is None:
        return render(mine, case.decimals)
    base_ds = case.base_ds or next(ds for ds in case.dsets if ds.name == case.compare)
    base = tables_for([base_ds] * len(sel), names)
    x = ":".join(names)
    blocks = []
    for what in case.show:
        if what == "value":
            blocks.append("値" + CRLF + render(mine, case.decimals))
        elif what == "diff":
            blocks.append(f"差（{x} − 基準 {case.compare}）" + CRLF + render(mine, case.decimals, base, "diff"))
        else:
            blocks.append(f"比（{x} ÷ 基準 {case.compare}）" + CRLF + render(mine, case.decimals, base, "ratio"))
    return CRLF.join(blocks)


# ---------------------------------------------------------------- cases

def make_case(seed, folder, big):
    rng = random.Random(seed)
    c = Case()
    c.seed = seed
    c.decimals = rng.choice([None, None, 1, 2, 3, 6])
    enc = rng.choice(["cp932", "utf-8"])
    eol = rng.choice(["\r\n", "\n", "\r\n", "\n", "\r"])
    shapes = ["matrix", "long"] + (["omx"] if h5py else [])
    shape = "long" if big else rng.choice(shapes)
    od = os.path.join(folder, "od." + ("omx" if shape == "omx" else "csv"))
    layout = None
    if shape == "matrix":
        c.dsets, c.zone_list, read_opts = make_matrix_file(rng, od, c.decimals, enc, eol)
    elif shape == "long":
        c.dsets, c.zone_list, read_opts, layout = make_long_table(rng, od, c.decimals, enc, eol, big)
    else:
        c.dsets, c.zone_list, read_opts = make_omx(rng, od, c.decimals)
    c.zone_set = set(c.zone_list)
    args = ["--od", od] + read_opts
    c.groups = []
    if rng.random() < 0.7:
        gpath = os.path.join(folder, "groups.csv")
        c.groups, gopt = make_groups(rng, gpath, c.zone_list, enc, eol)
        args += ["--groups", gpath] + gopt
    c.kind = rng.choice(["od", "inout", "each", "matrix"])
    zl = c.zone_list
    gn = [g for g, _ in c.groups]

    def pick(names, most):
        return set(rng.sample(names, rng.randint(0, min(most, len(names))))) if names else set()

    while True:
        c.origin_zones, c.origin_groups = pick(zl, 6), pick(gn, 3)
        c.dest_zones, c.dest_groups = pick(zl, 6), pick(gn, 3)
        o_ok = c.origin_zones or c.origin_groups
        d_ok = c.dest_zones or c.dest_groups
        if o_ok and (d_ok or c.kind in ("inout", "each")):
            break
    # groups whose members are all unknown give no origin: keep one zone ticked
    if not c.origin_zones:
        c.origin_zones = {rng.choice(zl)}
    if c.kind in ("od", "matrix") and not c.dest_zones:
        c.dest_zones = {rng.choice(zl)}
    for z in c.origin_zones:
        args += ["--origin-zone", z]
    for g in c.origin_groups:
        args += ["--origin-group", g]
    for z in c.dest_zones:
        args += ["--dest-zone", z]
    for g in c.dest_groups:
        args += ["--dest-group", g]
    nvals = 3 if c.kind == "od" else 5
    c.values = set(rng.sample(range(nvals), rng.randint(1, nvals)))
    c.namecol = rng.random() < 0.7
    c.others = c.kind == "matrix" and rng.random() < 0.3
    c.own = not (c.kind == "matrix" and rng.random() < 0.3)
    c.ds_pick = None
    if len(c.dsets) > 1 and rng.random() < 0.4:
        c.ds_pick = set(rng.sample(range(len(c.dsets)), rng.randint(1, len(c.dsets))))
        for k in c.ds_pick:
            args += ["--dataset-index", str(k)]
    c.compare = None
    c.base_ds = None
    c.show = ["value", "diff", "ratio"]
    if rng.random() < 0.3:
        c.compare = rng.choice(c.dsets).name
        if rng.random() < 0.4:
            bpath = os.path.join(folder, "base.csv")
            c.base_ds = make_base_file(rng, bpath, c.zone_list, shape, layout, c.decimals, enc, eol)
            c.compare = c.base_ds.name
            args += ["--compare-od", bpath]
            if rng.random() < 0.5:
                args += ["--compare-dataset", c.compare]
        else:
            args += ["--compare-dataset", c.compare]
        if rng.random() < 0.5:
            c.show = [w for w in ["value", "diff", "ratio"] if rng.random() < 0.6] or ["diff"]
            args += ["--compare-show", ",".join(c.show)]
    if c.kind == "matrix":
        cmd = ["matrix"]
        if c.others:
            args.append("--others")
        if not c.own:
            args.append("--no-own-zone")
    else:
        cmd = ["report", "--method", "od" if c.kind == "od" else "inout",
               "--values", ",".join(str(k) for k in sorted(c.values))]
        if c.kind == "each":
            cmd.append("--each-area")
    if not c.namecol:
        args.append("--no-name-column")
    if c.decimals is not None:
        args += ["--decimals", str(c.decimals)]
    c.args = cmd + args
    # None: the store picks each data set's form itself
    c.runs = [("dense", rng.choice([1, 2])), ("sparse", rng.choice([1, 3, 8])),
              (None, rng.choice([1, 4, 15]))]
    if len(c.zone_list) ** 2 * len(c.dsets) * 8 > 2 * 10 ** 9:  # dense would take gigabytes
        c.runs = [("sparse", 1), (None, rng.choice([2, 4, 15]))]
    c.shape, c.enc, c.eol = shape, enc, eol
    return c


def run_case(exe, seed, keep_root, big):
    folder = tempfile.mkdtemp(prefix=f"cc{seed}_", dir=keep_root)
    try:
        case = make_case(seed, folder, big)
        want = expected(case).encode("utf-8")
        for store, threads in case.runs:
            env = dict(os.environ, CORVANE_THREADS=str(threads))
            env.pop("CORVANE_STORE", None)
            if store:
                env["CORVANE_STORE"] = store
            p = subprocess.run([exe] + case.args, capture_output=True, env=env, timeout=300)
            if p.returncode != 0 or p.stdout != want:
                with open(os.path.join(folder, "expected.txt"), "wb") as f:
                    f.write(want)
                with open(os.path.join(folder, "got.txt"), "wb") as f:
                    f.write(p.stdout)
                return (f"seed {seed} ({case.shape}, {case.enc}, {case.eol!r}, {case.kind}, "
                        f"decimals {case.decimals}) CORVANE_STORE={store} CORVANE_THREADS={threads} "
                        f"exit {p.returncode}\n  args: {' '.join(case.args)}\n  stderr: "
                        f"{p.stderr.decode('utf-8', 'replace')[:400]}\n  files: {folder}")
        shutil.rmtree(folder)
        return None
    except Exception:
        shutil.rmtree(folder, ignore_errors=True)
        raise


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--cases", type=int, default=150)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--big", action="store_true", help="long tables of thousands of zones")
    a = ap.parse_args()
    keep = tempfile.mkdtemp(prefix="corvane_crosscheck_")
    failures = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        seeds = range(a.seed, a.seed + a.cases)
        for msg in pool.map(lambda s: run_case(a.exe, s, keep, a.big), seeds):
            if msg:
                failures.append(msg)
                print(msg, file=sys.stderr)
    if failures:
        print(f"{len(failures)} of {a.cases} cases disagree", file=sys.stderr)
        return 1
    shutil.rmtree(keep)
    print(f"{a.cases} cases agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
