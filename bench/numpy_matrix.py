#!/usr/bin/python3
"""An independent `corvane-report matrix` for the benchmark's files, on
numpy: every group (or every zone) on both sides, own-zone flows included,
no 「その他」, the name column on. The files have no own-zone column, so the
diagonal holds the own-zone flows, and cell (R, C) is the sum of the matrix
over R's rows and C's columns, diagonal included: M' A M for the membership
matrix M (the identity for zones). Writes the same text: per data set a
heading, one line per row with its total, a 計 line; an empty line between
tables.

usage: numpy_matrix.py OD_FILE ENCODING groups GROUP_FILE
       numpy_matrix.py OD_FILE ENCODING zones"""
import re
import sys

import numpy as np


def lines_of(data, encoding):
    return [line for line in re.split(r"\r\n|\n", data.decode(encoding))]


def table_text(name, labels, cells):
    rows = np.concatenate([cells, cells.sum(axis=1, keepdims=True)], axis=1)
    rows = np.concatenate([rows, rows.sum(axis=0, keepdims=True)], axis=0)
    out = ["\t".join([name] + list(labels) + ["計"])]
    for label, row in zip(list(labels) + ["計"], rows.tolist()):
        out.append(label + "\t" + "\t".join(map(str, row)))
    return "\r\n".join(out) + "\r\n"


def main():
    path, encoding, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(path, "rb") as f:
        lines = lines_of(f.read(), encoding)
    groups, members = [], {}
    if mode == "groups":
        with open(sys.argv[4], "rb") as f:
            group_lines = [line.split(",") for line in lines_of(f.read(), "cp932") if line]
        groups = group_lines[0][1:]
        for fields in group_lines[1:]:
            members[fields[0]] = [g for g, field in enumerate(fields[1:]) if field]
    tables = []
    at = 0
    while at < len(lines):
        if not lines[at]:
            at += 1
            continue
        head = lines[at].split(",")
        end = at + 1
        while end < len(lines) and lines[end]:
            end += 1
        names, cells = zip(*(line.split(",", 1) for line in lines[at + 1:end]))
        zones = list(names)
        assert zones == head[1:], "row zones equal to column zones"
        matrix = np.fromstring(",".join(cells), dtype=np.int64, sep=",").reshape(len(zones), len(zones))
        if mode == "zones":
            tables.append(table_text(head[0], zones, matrix))
        else:
            m = np.zeros((len(zones), len(groups)), dtype=np.int64)
            for z, zone in enumerate(zones):
                m[z, members.get(zone, [])] = 1
            # numpy multiplies integer matrices without BLAS, 20 times slower;
            # in float64 every partial sum here is an integer far below 2^53,
            # so the product is exact.
            product = m.T.astype(np.float64) @ matrix.astype(np.float64) @ m.astype(np.float64)
            tables.append(table_text(head[0], groups, np.rint(product).astype(np.int64)))
        at = end
    sys.stdout.buffer.write("\r\n".join(tables).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
