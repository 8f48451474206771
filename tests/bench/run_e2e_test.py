#!/usr/bin/python3
"""The benchmark's own pass/fail rules, on hand-made results."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import run_e2e  # noqa: E402


def result(peak, allowance):
    return (0.1, 100.0, peak, allowance, 10.0)


class MemoryAllowanceTest(unittest.TestCase):
    def test_every_corvane_run_counts(self):
        rows = [
            # name, results, within
            ("all runs within", {("a.csv", "corvane", 1): result(10, 20), ("a.csv", "corvane", 2): result(19, 20)}, True),
            # one thread count over is a miss even when the others pass
            ("one of three over", {("a.csv", "corvane", 1): result(10, 20), ("a.csv", "corvane", 2): result(21, 20),
                                   ("a.csv", "corvane", 15): result(12, 20)}, False),
            # a miss on another file than the target counts too
            ("another file over", {("a.csv", "corvane", 1): result(10, 20), ("b.csv", "corvane", 1): result(90, 80)}, False),
            # pandas has no allowance and never counts
            ("pandas over", {("a.csv", "corvane", 1): result(10, 20), ("a.csv", "pandas", 1): result(500, 0)}, True),
            # the allowance itself is within
            ("exactly at the allowance", {("a.csv", "corvane", 1): result(20, 20)}, True),
        ]
        for name, results, within in rows:
            with self.subTest(name):
                self.assertEqual(run_e2e.memory_within_allowance(results), within)


class PeakTest(unittest.TestCase):
    @unittest.skipUnless(os.path.exists(run_e2e.GNU_TIME), "GNU time is not installed")
    def test_a_small_program_is_not_given_the_scripts_own_pages(self):
        held = bytearray(300 * 1024 * 1024)
        for i in range(0, len(held), 4096):
            held[i] = 1
        _, peak, _ = run_e2e.run(["true"])
        self.assertLess(peak, 50)


if __name__ == "__main__":
    unittest.main()
