#!/usr/bin/python3
"""The Windows build's corvane-report under Wine against the Linux build on
the same machine, on the 187 MB benchmark file: `report` with the
end-to-end benchmark's zones, 1 thread, 2 threads and every core.

The answers are compared byte for byte before anything is timed. Wine runs
in a fresh prefix whose server is kept running, so each timing is the
program's and not Wine's start (that is measured on its own, on the
sample file). Prints a Markdown table with the median of --runs runs and
the ratio Wine / Linux; the bound is 2×.

usage: windows_read.py --linux REPORT --windows REPORT_EXE --files DIR [--runs N]"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from run_e2e import DESTS, ORIGINS, TARGET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run.sh")
ZONES = [a for z in ORIGINS for a in ("--origin-zone", z)] + [a for z in DESTS for a in ("--dest-zone", z)] + [
    "--values", "0,1,2"]


def timed(argv, threads):
    env = dict(os.environ, CORVANE_THREADS=str(threads))
    start = time.perf_counter()
    result = subprocess.run(argv, capture_output=True, env=env, stdin=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(argv)}\n{result.stderr.decode(errors='replace')}")
    return seconds, result.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    path = os.path.join(args.files, TARGET)
    linux = [args.linux, "report", "--od", path] + ZONES
    windows = [WINE_RUN, args.windows, "report", "--od", path] + ZONES
    cores = os.cpu_count() or 1

    with tempfile.TemporaryDirectory(prefix="corvane-wine-") as prefix:
        os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        # The prefix is made, then a server that stays is started with its
        # services, which live as long as it and must not inherit a pipe
        # that a timing waits on (as scripts/windows_test.sh does).
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineboot", "-i"], **quiet)
        subprocess.run(["wineserver", "-w"], **quiet)
        subprocess.run(["wineserver", "-p"], check=True, **quiet)
        subprocess.run(["wineboot"], **quiet)
        try:
            if timed(linux, cores)[1] != timed(windows, cores)[1]:
                sys.exit("the Windows build's report differs from the Linux build's")
            sample = [WINE_RUN, args.windows, "check", "--od", os.path.join(ROOT, "samples", "od_sample.csv")]
            start = statistics.median(timed(sample, 1)[0] for _ in range(args.runs))
            size = os.path.getsize(path) / 1e6
            print(f"Wine's own start (check on the sample file): {start:.3f} s\n")
            print(f"| file | MB | threads | Linux s | Wine s | Wine / Linux |")
            print(f"|---|---|---|---|---|---|")
            for threads in sorted({1, 2, cores}):
                native = statistics.median(timed(linux, threads)[0] for _ in range(args.runs))
                wine = statistics.median(timed(windows, threads)[0] for _ in range(args.runs))
                print(f"| {TARGET} | {size:.1f} | {threads} | {native:.3f} | {wine:.3f} | {wine / native:.2f}× |")
        finally:
            subprocess.run(["wineserver", "-k"], **quiet)


if __name__ == "__main__":
    main()
