import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

from x12lib import build, lib

STAMP = r"\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{7}Z\]"
BAD_HEAD = b'[{"DataElementDelimiter":"*"}]'


def init(path, level):
    raw = path.encode()
    return lib.init_logger(raw, len(raw), level)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def shape(content):
    """The log with each time stamp checked and replaced by [T]."""
    text = content.decode("utf-8")
    for line in text.removeprefix("\ufeff").splitlines():
        assert re.match(STAMP + " ", line), line
    return re.sub(STAMP, "[T]", text)


class LoggerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        lib.shutdown_logger()
        self.dir.cleanup()

    def path(self, *parts):
        return os.path.join(self.dir.name, *parts)

    def test_writes_opening_failure_and_closing_lines(self):
        path = self.path("new", "nested", "x12.log")
        self.assertEqual(init(path, 4), 0)
        self.assertEqual(build(BAD_HEAD), (637, None))
        self.assertEqual(lib.shutdown_logger(), 0)
        self.assertEqual(build(BAD_HEAD), (637, None))  # after shutdown: not logged
        self.assertEqual(shape(read(path)),
                         "\ufeff[T] logger initialized\n"
                         "[T] [4] Missing SegmentDelimiter\n"
                         "[T] logger shutdown\n")

    def test_each_line_reaches_the_file_at_once(self):
        path = self.path("x12.log")
        self.assertEqual(init(path, 4), 0)
        self.assertEqual(shape(read(path)), "\ufeff[T] logger initialized\n")
        build(BAD_HEAD)
        self.assertEqual(shape(read(path)), "\ufeff[T] logger initialized\n[T] [4] Missing SegmentDelimiter\n")

    def test_level_above_failures_writes_only_opening_and_closing(self):
        path = self.path("x12.log")
        self.assertEqual(init(path, 5), 0)
        build(BAD_HEAD)
        lib.shutdown_logger()
        self.assertEqual(shape(read(path)), "\ufeff[T] logger initialized\n[T] logger shutdown\n")

    def test_mark_only_for_a_new_or_empty_file(self):
        path = self.path("x12.log")
        self.assertEqual(init(path, 4), 0)
        # A second init closes the first without a closing line.
        self.assertEqual(init(path, 4), 0)
        lib.shutdown_logger()
        self.assertEqual(init(path, 4), 0)
        lib.shutdown_logger()
        self.assertEqual(shape(read(path)),
                         "\ufeff[T] logger initialized\n[T] logger initialized\n[T] logger shutdown\n"
                         "[T] logger initialized\n[T] logger shutdown\n")

        existing = self.path("existing.log")
        with open(existing, "wb") as f:
            f.write(b"kept\n")
        self.assertEqual(init(existing, 4), 0)
        lib.shutdown_logger()
        self.assertTrue(read(existing).startswith(b"kept\n["))

        empty = self.path("empty.log")
        open(empty, "wb").close()
        self.assertEqual(init(empty, 4), 0)
        lib.shutdown_logger()
        self.assertTrue(read(empty).startswith(b"\xef\xbb\xbf["))

    def test_path_length_counts_bytes_of_utf8(self):
        path = self.path("journal-\u00e9t\u00e9.log").encode()
        self.assertEqual(lib.init_logger(path + b"-ignored", len(path), 4), 0)
        lib.shutdown_logger()
        self.assertTrue(os.path.exists(path))
        self.assertFalse(os.path.exists(path + b"-ignored"))

    def test_missing_path_gives_611(self):
        self.assertEqual(lib.init_logger(None, 5, 4), 611)
        self.assertEqual(lib.init_logger(b"x.log", 0, 4), 611)
        self.assertEqual(lib.init_logger(b"x.log", -1, 4), 611)

    def test_unopenable_path_gives_612(self):
        blocker = self.path("file")
        open(blocker, "wb").close()
        for path in (self.dir.name, os.path.join(blocker, "x12.log"), self.path("a\0b.log"),
                     self.path("dir\0", "sub", "x12.log")):
            with self.subTest(path=path):
                self.assertEqual(init(path, 4), 612)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["file"])

    def test_shutdown_without_a_log(self):
        self.assertEqual(lib.shutdown_logger(), 0)
        self.assertEqual(lib.shutdown_logger(), 0)


class TraceTest(unittest.TestCase):
    """The echo to standard error, seen from another process."""

    def run_host(self, level):
        with tempfile.TemporaryDirectory() as d:
            script = textwrap.dedent(f"""
                import sys
                sys.path.insert(0, {os.path.dirname(__file__)!r})
                from x12lib import build, lib
                path = {os.path.join(d, "x12.log")!r}.encode()
                assert lib.init_logger(path, len(path), {level}) == 0
                assert build({BAD_HEAD!r}) == (637, None)
                assert lib.shutdown_logger() == 0
                assert build({BAD_HEAD!r}) == (637, None)
            """)
            done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            return done.stderr, shape(read(os.path.join(d, "x12.log")))

    def test_level_1_echoes_the_message_alone(self):
        stderr, log = self.run_host(1)
        self.assertEqual(stderr, b"Missing SegmentDelimiter\n")
        self.assertIn("[T] [4] Missing SegmentDelimiter\n", log)

    def test_level_4_echoes_nothing(self):
        stderr, log = self.run_host(4)
        self.assertEqual(stderr, b"")
        self.assertIn("[T] [4] Missing SegmentDelimiter\n", log)


if __name__ == "__main__":
    unittest.main()
