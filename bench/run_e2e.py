#!/usr/bin/python3
"""End to end: corvane-report against pandas on the generated files, then
the OD table (`matrix`) against numpy, the 187 MB file read with pauses
between runs, and the group table against Polars and DuckDB.

Generates the files into a temporary folder, checks for every file that
`corvane-report report` and the pandas equivalent (pandas_report.py) give
the same report text byte for byte, then times each side (median of --runs
runs) and prints a Markdown table: size, seconds, MB/s, peak memory (max RSS
of the process), the memory allowance (store + file/4 + 64 MB) and the ratio
to pandas. corvane runs with 1 thread, 2 threads and every core
(CORVANE_THREADS).

usage: run_e2e.py --build BUILD_DIR [--runs N] [--keep DIR]"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ORIGINS = ["表町1", "能登2"]
DESTS = ["十日町3", "ソ原4", "髙田5"]
# name, zones, data sets, encoding for pandas, own-zone column
FILES = [
    ("od_500x4_cp932.csv", 500, 4, "cp932", False),
    ("od_1000x10_cp932_own.csv", 1000, 10, "cp932", True),
    ("od_3000x10_cp932.csv", 3000, 10, "cp932", False),
    ("od_3000x10_utf8_lf_own.csv", 3000, 10, "utf-8", True),
    ("od_10000x1_cp932.csv", 10000, 1, "cp932", False),
]
TARGET = "od_3000x10_cp932.csv"


# GNU time starts the program from a process of its own, whose few pages
# are all the program's peak can inherit. A child of this script would
# start from this script's pages (Linux keeps the high-water mark of the
# process's memory from before its exec), and this script holds whole
# files at times.
GNU_TIME = "/usr/bin/time"


def run(argv, env=None):
    """Runs argv once; gives (seconds, peak RSS in MB, stdout bytes)."""
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as rss:
        timed = [GNU_TIME, "-f", "%M", "-o", rss.name, *argv] if os.path.exists(GNU_TIME) else argv
        start = time.perf_counter()
        proc = subprocess.Popen(timed, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        out = proc.stdout.read()
        err = proc.stderr.read()
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"failed: {' '.join(argv)}\n{err.decode(errors='replace')}")
        peak_kb = int(rss.read().split()[-1]) if timed is not argv else usage.ru_maxrss
    return seconds, peak_kb / 1024.0, out


def print_table(head, rows):
    """A Markdown table of the column headings and the rows."""
    print("| " + " | ".join(head) + " |")
    print("|" + "|".join("---" for _ in head) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


def report_argv(report, path):
    """The timed report on `path`: the origin and destination zones above,
    all three values."""
    argv = [report, "report", "--od", path, "--values", "0,1,2"]
    for zone in ORIGINS:
        argv += ["--origin-zone", zone]
    for zone in DESTS:
        argv += ["--dest-zone", zone]
    return argv


def memory_within_allowance(results):
    """True when every corvane run, each file and thread count, kept its
    peak memory within the file's allowance. `results` maps (file, tool,
    threads) to (seconds, MB/s, peak MB, allowance MB, ratio)."""
    return all(peak <= allowance for (_, tool, _), (_, _, peak, allowance, _) in results.items() if tool == "corvane")


def matrix_tables(report, folder, cores, runs):
    """`corvane-report matrix` on the 3,000-zone file, all ten data sets:
    every group of a 100-group file on both sides, and every zone on both
    sides. Each answer is checked against numpy_matrix.py before it is
    timed; the `report` run on the same file shows what reading costs."""
    path = os.path.join(folder, TARGET)
    group_path = os.path.join(folder, "groups_3000x100.csv")
    with open(group_path, encoding="cp932") as f:
        zones = [line.split(",")[0] for line in f.read().splitlines()[1:] if line]
    every_zone = []
    for side in ("--origin-zone", "--dest-zone"):
        for zone in zones:
            every_zone += [side, zone]
    tables = [
        ("100 × 100 groups", ["--groups", group_path, "--all-origin-groups", "--all-dest-groups"], ["groups", group_path]),
        ("3,000 × 3,000 zones", every_zone, ["zones"]),
    ]
    reference = [report, "report", "--od", path, "--origin-zone", zones[0], "--dest-zone", zones[1]]
    rows = []
    for name, options, numpy_args in tables:
        argv = [report, "matrix", "--od", path] + options
        _, _, expected = run(["/usr/bin/python3", os.path.join(HERE, "numpy_matrix.py"), path, "cp932"] + numpy_args)
        for threads in (1, cores):
            env = dict(os.environ, CORVANE_THREADS=str(threads))
            if run(argv, env)[2] != expected:
                sys.exit(f"matrix, {name} ({threads} threads) and numpy disagree")
            seconds = statistics.median(run(argv, env)[0] for _ in range(runs))
            base = statistics.median(run(reference, env)[0] for _ in range(runs))
            rows.append((name, str(threads), f"{seconds:.3f}", f"{base:.3f}", f"{len(expected) / 1e6:.1f}"))
    print(f"\n`matrix` on {TARGET}, all ten data sets, median of {runs} runs (answers checked against numpy first):\n")
    head = ("table", "threads", "seconds", "`report` seconds (the read)", "output MB")
    print_table(head, rows)
    workbook_tables(report, path, tables, cores)


def workbook_tables(report, path, tables, cores):
    """The same tables written as Excel workbooks (one sheet per data set),
    once each on every core: the time and peak memory of the whole run, and
    the workbook's size."""
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "table.xlsx")
        for name, options, _ in tables:
            seconds, peak, _ = run([report, "matrix", "--od", path, *options, "--output", out],
                                   dict(os.environ, CORVANE_THREADS=str(cores)))
            rows.append((name, f"{seconds:.1f}", f"{peak:.0f}", f"{os.path.getsize(out) / 1e6:.0f}"))
    print(f"\n`matrix --output table.xlsx` on {TARGET}, all ten data sets, one run:\n")
    head = ("table", "seconds", "peak MB", "workbook MB")
    print_table(head, rows)


def idle_gap(report, folder, cores, runs):
    """`report` on the 187 MB file back to back and with 3 s between runs:
    memory the system took back while the machine idled costs more to get
    again (on a virtual machine, from the host), so both are kept measured."""
    argv = report_argv(report, os.path.join(folder, TARGET))
    rows, gap_every = [], None
    for threads in sorted({1, cores}):
        env = dict(os.environ, CORVANE_THREADS=str(threads))
        run(argv, env)
        back = [run(argv, env)[0] for _ in range(runs)]
        apart = []
        for _ in range(runs):
            time.sleep(3)
            apart.append(run(argv, env)[0])
        for case, samples in (("back to back", back), ("3 s apart", apart)):
            rows.append((case, str(threads), f"{statistics.median(samples):.3f}", f"{min(samples):.3f}–{max(samples):.3f}"))
        if threads == cores:
            gap_every = statistics.median(apart)
    print(f"\n`report` on {TARGET}, back to back and with 3 s idle before each run, median of {runs}:\n")
    head = ("runs", "threads", "seconds", "range")
    print_table(head, rows)
    print(f"\n- {'met' if gap_every < 0.250 else 'MISSED'} (target, not in the exit code): "
          f"{cores} threads under 250 ms with runs 3 s apart")


PEERS = os.path.join(HERE, "peers")
# The long tables with targets of their own: the 9-million-line one, every
# pair filled, and the sparse ones.
LONG = "long_3000x3000x2.csv"
MESH = "long_mesh_200000x2m.csv"
CENSUS = "long_census_1896x270314.csv"
# data file, its group file, what it is
PEER_DATA = [
    (TARGET, "groups_3000x100.csv", "matrix file, 3,000 zones × 10"),
    (LONG, "groups_long_3000x100.csv", "long table, 9 M lines × 2"),
    (MESH, "groups_mesh_200000x100.csv", "long table, 200,000 mesh zones, 2 M pairs"),
    (CENSUS, "groups_census_1896x100.csv", "long table, 1,896 zones, 270,314 pairs"),
]


def utf8_copy(path, scratch):
    """The file in UTF-8, which the peers read (Polars reads nothing else):
    the decoding of Windows-31J is left out of their time."""
    out = os.path.join(scratch, os.path.basename(path))
    with open(path, "rb") as f:
        data = f.read()
    with open(out, "wb") as f:
        f.write(data.decode("cp932").encode("utf-8"))
    return out


def peer_tables(report, folder, cores, runs):
    """The 100 × 100 group table of every data set on both sides made by
    `corvane-report matrix`, by Polars and by DuckDB (bench/peers, from
    npm) from the matrix file and from the long table. Every answer is
    checked against corvane's byte for byte first; then rounds in random
    order, medians, at one thread, two and every core."""
    if not os.path.isdir(os.path.join(PEERS, "node_modules")):
        print("\nPolars and DuckDB are not installed (bench/run.sh installs them): no comparison.")
        return
    rows, medians = [], {}
    with tempfile.TemporaryDirectory() as scratch:
        for data, groups, what in PEER_DATA:
            path, group_path = os.path.join(folder, data), os.path.join(folder, groups)
            kind = "long" if data.startswith("long") else "matrix"
            peer_data, peer_groups = utf8_copy(path, scratch), utf8_copy(group_path, scratch)
            tools = {
                "corvane": ([report, "matrix", "--od", path, "--od-format", kind, "--groups", group_path,
                             "--all-origin-groups", "--all-dest-groups"], "CORVANE_THREADS"),
                "polars": (["node", os.path.join(PEERS, "polars_groups.mjs"), kind, peer_data, peer_groups],
                           "POLARS_MAX_THREADS"),
                "duckdb": (["node", os.path.join(PEERS, "duckdb_groups.mjs"), kind, peer_data, peer_groups],
                           "PEER_THREADS"),
            }
            configs = [(tool, threads) for tool in tools for threads in sorted({1, 2, cores})]

            def once(tool, threads):
                argv, variable = tools[tool]
                return run(argv, dict(os.environ, **{variable: str(threads)}))

            expected = once("corvane", cores)[2]
            for tool, threads in configs:
                if once(tool, threads)[2] != expected:
                    sys.exit(f"{what}: {tool} ({threads} threads) and corvane-report disagree")
            samples = {config: [] for config in configs}
            for _ in range(runs):
                for config in random.sample(configs, len(configs)):
                    samples[config].append(once(*config)[:2])
            for tool, threads in configs:
                seconds = statistics.median(s for s, _ in samples[(tool, threads)])
                corvane = statistics.median(s for s, _ in samples[("corvane", threads)])
                peak = max(m for _, m in samples[(tool, threads)])
                medians[(data, tool, threads)] = (seconds, peak)
                rows.append((what, tool, str(threads), f"{seconds:.3f}", f"{peak:.0f}", f"{seconds / corvane:.1f}×"))
            print(f"  peers, {what}: done", file=sys.stderr)
    print(f"\nThe 100 × 100 group table of every data set against Polars and DuckDB (node), median of {runs} "
          "rounds in random order, answers checked first:\n")
    head = ("data", "tool", "threads", "seconds", "peak MB", "time / corvane's")
    print_table(head, rows)
    mesh = lambda tool, threads: medians[(MESH, tool, threads)]
    long = lambda tool, threads: medians[(LONG, tool, threads)]
    threads = sorted({1, 2, cores})
    checks = [
        (f"{MESH}: {cores} threads under 0.3 s", mesh("corvane", cores)[0] < 0.3),
        (f"{MESH}: 1 thread under 1 s", mesh("corvane", 1)[0] < 1.0),
        (f"{MESH}: peak under 300 MB at every thread count", all(mesh("corvane", t)[1] < 300 for t in threads)),
        (f"{MESH}: ahead of Polars and DuckDB at every thread count",
         all(mesh("corvane", t)[0] < mesh(peer, t)[0] for peer in ("polars", "duckdb") for t in threads)),
        (f"{CENSUS}: {cores} threads under 50 ms", medians[(CENSUS, "corvane", cores)][0] < 0.050),
        (f"{LONG}: at least 1.5× faster than Polars at every thread count",
         all(long("polars", t)[0] >= 1.5 * long("corvane", t)[0] for t in threads)),
        (f"{LONG}: two threads faster than one", cores < 2 or long("corvane", 2)[0] < long("corvane", 1)[0]),
    ]
    print()
    for text, ok in checks:
        print(f"- {'met' if ok else 'MISSED'} (target, not in the exit code): {text}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep", help="write the files here and keep them")
    args = parser.parse_args()
    report = os.path.join(args.build, "cli", "corvane-report")
    make_files = os.path.join(args.build, "bench", "corvane-bench-files")
    cores = len(os.sched_getaffinity(0)) or 1

    folder = args.keep or tempfile.mkdtemp(prefix="corvane-bench-")
    os.makedirs(folder, exist_ok=True)
    try:
        subprocess.run([make_files, folder], check=True)
        configs = [("corvane", 1), ("corvane", 2), ("corvane", cores)] if cores > 2 else [("corvane", 1), ("corvane", cores)]
        rows, results = [], {}
        for name, zones, sets, encoding, own in FILES:
            path = os.path.join(folder, name)
            size_mb = os.path.getsize(path) / 1e6
            allowance = (zones * zones * sets * 4 + 2 * zones * sets * 64) / 1e6 + size_mb / 4 + 64
            corvane_argv = report_argv(report, path)
            pandas_argv = ["/usr/bin/python3", os.path.join(HERE, "pandas_report.py"), path, encoding, ":".join(ORIGINS), ":".join(DESTS)]
            # The answers first: nothing is timed unless both sides agree.
            _, _, expected = run(pandas_argv)
            for _, threads in configs:
                _, _, got = run(corvane_argv, dict(os.environ, CORVANE_THREADS=str(threads)))
                if got != expected:
                    sys.exit(f"{name}: corvane-report ({threads} threads) and pandas disagree:\n{got!r}\n{expected!r}")
            timings = {}
            for tool, threads in configs + [("pandas", 1)]:
                argv = corvane_argv if tool == "corvane" else pandas_argv
                env = dict(os.environ, CORVANE_THREADS=str(threads))
                samples = [run(argv, env)[:2] for _ in range(args.runs)]
                timings[(tool, threads)] = (statistics.median(s for s, _ in samples), max(m for _, m in samples))
            pandas_seconds = timings[("pandas", 1)][0]
            for (tool, threads), (seconds, peak) in timings.items():
                results[(name, tool, threads)] = (seconds, size_mb / seconds, peak, allowance, pandas_seconds / seconds)
                rows.append((name, f"{size_mb:.1f}", tool, str(threads), f"{seconds:.3f}", f"{size_mb / seconds:.0f}",
                             f"{peak:.0f}", f"{allowance:.0f}" if tool == "corvane" else "", f"{pandas_seconds / seconds:.1f}×"))
            print(f"  {name}: done", file=sys.stderr)

        print(f"\n{cores} cores, median of {args.runs} runs, warm page cache; the report: "
              f"{len(ORIGINS)} origin and {len(DESTS)} destination zones, all three values.\n")
        head = ("file", "MB", "tool", "threads", "seconds", "MB/s", "peak MB", "allowance MB", "vs pandas")
        print_table(head, rows)

        one = results[(TARGET, "corvane", 1)]
        every = results[(TARGET, "corvane", cores)]
        two = results.get((TARGET, "corvane", 2), one)
        small = results[("od_500x4_cp932.csv", "corvane", cores)]
        checks = [
            (f"{TARGET}: 1 thread at least 400 MB/s", one[1] >= 400),
            (f"{TARGET}: {cores} threads at least 1000 MB/s", every[1] >= 1000),
            (f"{TARGET}: at least 15× pandas (1 thread)", one[4] >= 15),
            (f"{TARGET}: two threads faster than one", two[0] < one[0]),
            ("every file and thread count: peak memory within the allowance", memory_within_allowance(results)),
            ("od_500x4_cp932.csv: under 30 ms", small[0] < 0.030),
        ]
        print()
        for text, ok in checks:
            print(f"- {'met' if ok else 'MISSED'}: {text}")
        matrix_tables(report, folder, cores, args.runs)
        idle_gap(report, folder, cores, args.runs)
        peer_tables(report, folder, cores, args.runs)
        return 0 if all(ok for _, ok in checks) else 1
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
