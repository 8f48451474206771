#!/usr/bin/python3
"""scripts/start_window.sh on a machine without a display: it stops with a
message in Japanese and English that points to corvane-report, and starts
nothing."""
import os
import subprocess
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "start_window.sh")


class NoDisplayTest(unittest.TestCase):
    def run_without_display(self, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(extra)
        return subprocess.run(["bash", SCRIPT], env=env, capture_output=True, timeout=30)

    def test_stops_and_points_to_the_command_line(self):
        rows = [
            # name, extra environment
            ("nothing set", {}),
            # set but empty counts as not set
            ("empty DISPLAY and WAYLAND_DISPLAY", {"DISPLAY": "", "WAYLAND_DISPLAY": ""}),
        ]
        for name, extra in rows:
            with self.subTest(name):
                result = self.run_without_display(**extra)
                err = result.stderr.decode()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertIn("画面がないため", err)
                self.assertIn("There is no display", err)
                self.assertIn("build/dev/cli/corvane-report report --od samples/od_sample.csv", err)
                self.assertIn("build/dev/cli/corvane-report --help", err)


class PresetTest(unittest.TestCase):
    """The window and the commands it points to are those of the preset
    scripts/setup.sh built (CORVANE_PRESET), not always build/dev."""

    def run_script(self, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(extra)
        return subprocess.run(["bash", SCRIPT], env=env, capture_output=True, timeout=30)

    def test_points_to_the_preset_built(self):
        err = self.run_script(CORVANE_PRESET="release").stderr.decode()
        self.assertIn("build/release/cli/corvane-report report --od samples/od_sample.csv \\\n", err)
        self.assertNotIn("build/dev/", err)

    def test_starts_the_window_of_the_preset_built(self):
        # A preset never built: the start fails on its own program's path.
        result = self.run_script(CORVANE_PRESET="never-built", QT_QPA_PLATFORM="offscreen")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("build/never-built/window/corvane", result.stderr.decode())


if __name__ == "__main__":
    unittest.main()
