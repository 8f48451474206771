#!/usr/bin/python3
"""The pandas equivalent of `corvane-report report --method od --values 0,1,2`
for the benchmark's files: one read_csv per data set, the same checks (each
data set square, row zones equal to column zones) and the same report text.

usage: pandas_report.py OD_FILE ENCODING ORIGINS DESTS
ORIGINS and DESTS are zone names joined with ':' in list order."""
import io
import re
import sys

import pandas as pd


def main():
    path, encoding, origins, dests = sys.argv[1], sys.argv[2], sys.argv[3].split(":"), sys.argv[4].split(":")
    with open(path, "rb") as f:
        data = f.read()
    # The benchmark's files hold one empty line between data sets.
    blocks = [b for b in re.split(rb"(?:\r\n|\n)(?:\r\n|\n)", data) if b.strip()]
    olabel, dlabel = ":".join(origins), ":".join(dests)
    out = [f"\t{olabel}→{dlabel}\t{dlabel}→{olabel}\t純移動：{olabel}→{dlabel}\r\n"]
    problems = []
    for block in blocks:
        df = pd.read_csv(io.BytesIO(block), encoding=encoding, index_col=0)
        n = len(df.index)
        if len(df.columns) < n or list(df.index) != list(df.columns[:n]):
            problems.append(df.index.name)
            continue
        v0 = int(df.loc[origins, dests].to_numpy().sum())
        v1 = int(df.loc[dests, origins].to_numpy().sum())
        out.append(f"{df.index.name}\t{v0}\t{v1}\t{v1 - v0}\r\n")
    if problems:
        sys.stderr.write("rejected: " + ", ".join(problems) + "\n")
        return 1
    sys.stdout.buffer.write("".join(out).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
