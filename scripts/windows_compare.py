#!/usr/bin/env python3
"""Runs the Linux and the Windows corvane-report side by side and compares
their exit status, standard output, standard error and written files byte
for byte: on the samples, then on generated files.

    scripts/windows_compare.py --linux build/dev/cli/corvane-report \
        --windows build/windows/cli/corvane-report.exe [--files 300] [--jobs N]

The Windows program runs through cmake/wine-run.sh, so WINEPREFIX should
name a ready prefix. The generated files come from one seed per file, the
same on every run; they mix both encodings, the three line ends, quoting,
spaces, odd numbers, the own-zone column, damaged Windows-31J and UTF-8
bytes and data sets that the checks reject, so that reading, decoding,
notices, messages and every report (dump, check, groups, report, matrix,
written to standard output and to files named in Japanese, also in
Windows-31J) all get compared. Exit status 0 when every case gives
the same bytes on both, 1 otherwise.
"""
import argparse
import concurrent.futures
import json
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run.sh")

# Zone and data-set names, as text. They mix plain kanji, characters whose
# Windows-31J form has 0x5C as second byte (表 ソ 能 十 予), NEC and IBM
# extensions (① ⅰ 髙 﨑), half-width katakana, symbols and ASCII.
NAMES = ["北区", "表町", "ソ連", "能登", "十日町", "予備", "①番", "ⅰ地区", "髙島", "﨑山", "ｱｲｳ", "～波",
         "－東", "∥線", "￢印", "Zone1", "Z-2", "a b", "市,内", "\"引用\"", "東京都", "大阪府", "A", "B"]

# Byte strings that decode differently, or not at all, somewhere: lone and
# broken lead bytes, bytes no character starts with, the user-defined area,
# and the single bytes 0x80, 0xA0 and 0xFD to 0xFF.
CP932_EDGES = [b"\x80", b"\xa0", b"\xfd", b"\xfe", b"\xff", b"\x81", b"\x81\x7f", b"\x81\xfd", b"\x85\x40",
               b"\xeb\x40", b"\xf0\x40", b"\xf9\xfc", b"\xfa\x40", b"\xfc\x4b", b"\xfc\xfc", b"\x87\x40",
               b"\xed\x40", b"\xee\xfc", b"\x82\xa0", b"\xa1\xdf", b"\x5c\x7e", b"\x81\x5f", b"\x81\x60"]
UTF8_EDGES = [b"\xc0\x80", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xe3\x81", b"\x80", b"\xff", b"\xef\xbf\xbe",
              b"\xf0\x9f\x98\x80", b"\xe2\x80\xa8"]

NUMBERS = ["0", "1", "7", "12", "305", "1 2", "2.5", "3.5", "-2.5", "1e3", "1D2", "12abc", "abc", "", " 8 ",
           "99999999999", "-2147483648", "2147483647", "2147483648", "&H10", "+4", ".5", "1.", "\"9\""]


def quoted(text, rng):
    if "," in text or "\"" in text or rng.random() < 0.1:
        return "\"" + text.replace("\"", "\"\"") + "\""
    return (" " if rng.random() < 0.1 else "") + text


def encode(text, encoding):
    return text.encode("cp932" if encoding == "cp932" else "utf-8")


def make_od_file(seed):
    """One OD matrix file and the zone names a report can ask for."""
    rng = random.Random(seed)
    encoding = rng.choice(["cp932", "cp932", "utf8", "utf8-bom", "utf8-bom-damaged"])
    line_end = rng.choice([b"\r\n", b"\r\n", b"\n", b"\r"])
    edges = CP932_EDGES if encoding == "cp932" else UTF8_EDGES
    damaged = encoding == "cp932" or encoding == "utf8-bom-damaged"
    lines = []
    zones_asked = []

    def name(i):
        text = encode(NAMES[i % len(NAMES)] + (str(i // len(NAMES)) if i >= len(NAMES) else ""), encoding)
        if damaged and rng.random() < 0.15:
            text = text + rng.choice(edges)
        return text

    def cell(text_bytes):
        if b"," in text_bytes or b"\"" in text_bytes or rng.random() < 0.1:
            return b"\"" + text_bytes.replace(b"\"", b"\"\"") + b"\""
        return text_bytes

    for d in range(rng.choice([1, 1, 2, 3, 4, 120 if rng.random() < 0.02 else 2])):
        zones = rng.randint(0, 9)
        names = [name(rng.randrange(60)) for _ in range(zones)]
        if zones_asked == [] and names:
            zones_asked = names
        own = rng.random() < 0.25
        header = [encode(rng.choice(["H", "令和2年", "表", "ソ"]) + str(d), encoding)] + [cell(n) for n in names]
        if own:
            header += [b"", encode("自地区内", encoding)]
        if rng.random() < 0.1:
            header += [b"", b""]
        lines.append(b",".join(header))
        shuffled = list(names)
        if rng.random() < 0.15:
            rng.shuffle(shuffled)  # rows that do not match the columns
        rows = shuffled if rng.random() > 0.1 else shuffled[:-1]
        for r in rows:
            cells = [cell(r)] + [encode(quoted(rng.choice(NUMBERS), rng), "utf8") for _ in names]
            if rng.random() < 0.1:
                cells = cells[: rng.randint(1, len(cells))]
            if own or rng.random() < 0.1:
                cells += [b"", encode(rng.choice(NUMBERS), "utf8")]
            lines.append(b",".join(cells))
        lines.append(rng.choice([b"", b"", b",,", b",total,12", b"  "]))
    data = line_end.join(lines)
    if rng.random() < 0.3:
        data += line_end
    if encoding.startswith("utf8-bom"):
        data = b"\xef\xbb\xbf" + data
    if rng.random() < 0.05:
        data = data[: rng.randrange(len(data) + 1)]  # cut anywhere, even inside a character
    return data, zones_asked


def make_group_file(seed, zones):
    rng = random.Random(seed * 7 + 1)
    encoding = rng.choice(["cp932", "utf8"])
    groups = [encode(g, encoding) for g in rng.sample(["西部", "東部", "表", "ソ", "West", "East", ""], 3)]
    lines = [b",".join([encode("地域", encoding)] + groups)]
    for z in zones:
        marks = [rng.choice([b"1", b"", b"", b"x", b"0", b" "]) for _ in groups]
        lines.append(b",".join([z] + marks))
        if rng.random() < 0.1:
            lines.append(b"")
    return b"\r\n".join(lines) + b"\r\n", groups


def decoded_names(linux, od_path):
    """The first data set's row names as the Linux build read them."""
    result = subprocess.run([linux, "dump", od_path], capture_output=True)
    try:
        data = json.loads(result.stdout)
    except ValueError:
        return []
    for d in data.get("datasets", []):
        if d["row_names"]:
            return d["row_names"]
    return []


def cases_for(linux, folder, seed):
    """The argument lists to run on one generated file."""
    od_bytes, zones = make_od_file(seed)
    od_path = os.path.join(folder, f"od_{seed:04d}.csv")
    with open(od_path, "wb") as f:
        f.write(od_bytes)
    group_path = os.path.join(folder, f"groups_{seed:04d}.csv")
    group_bytes, groups = make_group_file(seed, zones)
    with open(group_path, "wb") as f:
        f.write(group_bytes)
    cases = [["dump", od_path], ["groups", group_path], ["check", "--od", od_path, "--groups", group_path]]
    names = decoded_names(linux, od_path)
    rng = random.Random(seed * 13 + 5)
    if names:
        origin = ["--origin-zone", rng.choice(names)]
        dest = ["--dest-zone", rng.choice(names), "--dest-zone", rng.choice(names)]
        cases.append(["report", "--od", od_path, *origin, *dest, "--values", "0,1,2"])
        cases.append(["report", "--od", od_path, "--method", "inout", *origin, "--values", "0,1,2,3,4"])
        cases.append(["report", "--od", od_path, "--groups", group_path, "--method", "inout",
                      "--origin-group", "西部", "--values", "0,1,4", "--no-name-column"])
        cases.append(["matrix", "--od", od_path, *origin, *dest, "--others"])
        cases.append(["matrix", "--od", od_path, "--groups", group_path, "--all-origin-groups",
                      "--all-dest-groups", "--no-own-zone", "--format", "csv", "--encoding", "cp932",
                      "--output", "{output}"])
    return cases


def sample_cases(linux):
    samples = os.path.join(ROOT, "samples")
    od = os.path.join(samples, "od_sample.csv")
    groups = os.path.join(samples, "groups_sample.csv")
    names = decoded_names(linux, od)
    cases = [["dump", od], ["groups", groups], ["--help"], ["dump", os.path.join(samples, "no such file.csv")],
             ["dump", samples], ["report", "--od", od, "--origin-zone", "北海道"]]
    if len(names) >= 3:
        cases += [
            ["report", "--od", od, "--origin-zone", names[0], "--dest-zone", names[1], "--dest-zone", names[2],
             "--values", "0,1,2"],
            ["report", "--od", od, "--groups", groups, "--method", "inout", "--origin-zone", names[1],
             "--values", "0,1,2,3,4"],
            ["report", "--od", od, "--origin-zone", names[0], "--dest-zone", names[1], "--values", "2",
             "--output", "{output}"],
            ["check", "--od", od, "--groups", groups],
            ["matrix", "--od", od, "--groups", groups, "--all-origin-groups", "--all-dest-groups"],
            ["matrix", "--od", od, "--origin-zone", names[0], "--dest-zone", names[1], "--others",
             "--output", "{output}"],
        ]
    return cases


def run_one(command, args, output):
    full = command + [a.replace("{output}", output) for a in args]
    result = subprocess.run(full, capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
    written = None
    if os.path.exists(output):
        with open(output, "rb") as f:
            written = f.read()
        os.remove(output)
    return (result.returncode, result.stdout, result.stderr, written)


RESTARTS = []


def run_both(linux, windows, args, folder, index):
    """Runs one case on both programs; gives a description of the difference or None."""
    outputs = {}
    for side, command in (("linux", [linux]), ("windows", [WINE_RUN, windows])):
        output = os.path.join(folder, f"出力_{index}_{side}.txt")
        outputs[side] = run_one(command, args, output)
        # Under heavy load Wine now and then fails to start a program, which
        # then writes nothing at all (Wine's own message is turned off).
        # Every case writes something, so such a run is Wine's and is made
        # again; each restart is counted in the summary.
        for _ in range(2):
            if side != "windows" or outputs[side][1:] != (b"", b"", None):
                break
            RESTARTS.append(args)
            outputs[side] = run_one(command, args, output)
    if outputs["linux"] == outputs["windows"]:
        return None
    lines = [f"differs: {args}"]
    for part, label in enumerate(["exit status", "stdout", "stderr", "output file"]):
        a, b = outputs["linux"][part], outputs["windows"][part]
        if a != b:
            lines.append(f"  {label}: linux {a!r:.300} windows {b!r:.300}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--files", type=int, default=300)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    linux = os.path.abspath(args.linux)
    windows = os.path.abspath(args.windows)

    with tempfile.TemporaryDirectory(prefix="corvane-compare-") as folder:
        cases = sample_cases(linux)
        for seed in range(args.files):
            cases += cases_for(linux, folder, seed)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda ic: run_both(linux, windows, ic[1], folder, ic[0]), enumerate(cases)))
    failures = [r for r in results if r is not None]
    for failure in failures[:20]:
        print(failure)
    print(f"{len(cases) - len(failures)} of {len(cases)} cases give the same bytes on Linux and Windows"
          + (f" ({len(RESTARTS)} Windows runs that wrote nothing were made again)" if RESTARTS else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
