"""Loads libx12.so through ctypes and declares the exported functions."""
import ctypes
import json
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

_path = os.environ.get("X12_LIB") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "libx12.so")

lib = ctypes.CDLL(os.path.abspath(_path))

# The support contact the library was built with.
SUPPORT_CONTACT = os.environ.get("X12_SUPPORT_CONTACT", "support@example.com")
FIXTURES = os.environ.get("X12_FIXTURES") or os.path.join(os.path.dirname(__file__), "..", "fixtures")

i32 = ctypes.c_int32
p_i32 = ctypes.POINTER(ctypes.c_int32)
p_u8 = ctypes.c_char_p  # bytes in, read only
out_u8 = ctypes.c_void_p  # the caller's output buffer, or None

lib.get_app_version.argtypes = [p_i32]
lib.get_app_version.restype = i32

lib.init_logger.argtypes = [p_u8, i32, i32]
lib.init_logger.restype = i32
lib.shutdown_logger.argtypes = []
lib.shutdown_logger.restype = i32

lib.set_map.argtypes = [p_u8, i32]
lib.set_map.restype = i32
lib.parse.argtypes = [p_u8, i32, i32, p_u8, i32, out_u8, i32, p_i32, p_i32]
lib.parse.restype = i32

lib.start_split.argtypes = [p_u8, i32, i32, p_u8, i32]
lib.start_split.restype = i32
lib.split.argtypes = [p_i32, p_i32, ctypes.POINTER(ctypes.c_uint8)]
lib.split.restype = i32

lib.build.argtypes = [p_u8, i32, ctypes.c_char_p, out_u8, i32, p_i32]
lib.build.restype = i32

lib.start_merge.argtypes = [p_u8, i32]
lib.start_merge.restype = i32
lib.merge.argtypes = [p_i32]
lib.merge.restype = i32
lib.get_result.argtypes = [out_u8, i32]
lib.get_result.restype = i32
lib.clear_cache.argtypes = []
lib.clear_cache.restype = i32

# The text must go back through free_error, so keep the raw pointer.
lib.get_error.argtypes = [i32]
lib.get_error.restype = ctypes.c_void_p
lib.free_error.argtypes = [ctypes.c_void_p]
lib.free_error.restype = None


def error_text(code):
    """The text of a result code, released with free_error."""
    pointer = lib.get_error(code)
    assert pointer, "get_error returned NULL"
    try:
        return ctypes.string_at(pointer).decode("utf-8")
    finally:
        lib.free_error(pointer)


def build(json, postfix=None):
    """Calls build as a host does: once for the length, once with a buffer
    of exactly that length. Returns (code, bytes or None)."""
    length = i32(-1)
    code = lib.build(json, len(json), postfix, None, 0, ctypes.byref(length))
    if code != 1:
        return code, None
    buffer = ctypes.create_string_buffer(length.value)
    again = i32(-1)
    code = lib.build(json, len(json), postfix, buffer, length.value, ctypes.byref(again))
    assert again.value == length.value
    return code, buffer.raw


def merge():
    """Calls merge; returns (code, length)."""
    length = i32(-1)
    code = lib.merge(ctypes.byref(length))
    return code, length.value


def get_result(length):
    """Calls get_result with a buffer of `length` bytes; returns (code,
    the buffer's bytes)."""
    buffer = ctypes.create_string_buffer(b"#" * length, length)
    return lib.get_result(buffer, length), buffer.raw


def merge_all(json):
    """Runs a merge session over `json` as a host does, fetching each
    segment with its exact length. Returns (the code of the call that ended
    or broke off the session, the segments). `json` must stay referenced
    while the session runs: the library reads it in place."""
    code = lib.start_merge(json, len(json))
    segments = []
    while code == 0:
        code, length = merge()
        if code != 0 or length == 0:
            break
        code, part = get_result(length)
        if code == 0:
            segments.append(part)
    return code, segments


def start_split(x12, config, mode=1):
    """Calls start_split; `x12` must stay referenced while the session runs:
    the library reads it in place."""
    config_length = len(config) if config is not None else 0
    return lib.start_split(x12, len(x12), mode, config, config_length)


def split():
    """Calls split; returns (code, length, json_length, done)."""
    length, json_length, done = i32(-1), i32(-1), ctypes.c_uint8(7)
    code = lib.split(ctypes.byref(length), ctypes.byref(json_length), ctypes.byref(done))
    return code, length.value, json_length.value, done.value


def split_all(x12, config, mode=1):
    """Runs a split session as a host does, fetching each part with its
    exact length. Returns (the code of the call that ended or broke off the
    session, the pieces, the last part or None, its json_length)."""
    code = start_split(x12, config, mode)
    pieces = []
    while code == 0:
        code, length, json_length, done = split()
        if code != 0:
            break
        code, part = get_result(length)
        if code != 0:
            break
        if done:
            return code, pieces, part, json_length
        pieces.append(part)
    return code, pieces, None, 0


def split_config(segment_id, segment_depth=0, loop_id=None, **members):
    """Configuration JSON bytes with a "split" object."""
    splitter = {"segment_id": segment_id, "segment_depth": segment_depth}
    if loop_id is not None:
        splitter["loop_id"] = loop_id
    return json.dumps(dict(split=splitter, **members)).encode()


def fixture(*parts):
    with open(os.path.join(FIXTURES, *parts), "rb") as f:
        return f.read()


def model_map(entries=None, **members):
    """Map JSON bytes: by default the three fixture models under the keys
    their inputs ask for; `entries` replaces or adds entries by key."""
    folder = os.path.abspath(os.path.join(FIXTURES, "models"))
    maps = {
        "850:004010": {"type": 1, "name": "po850.json", "location": folder},
        "837:005010X222A1": {"type": 1, "name": "claim837.json", "location": folder},
        "840:004010": {"type": 1, "name": "unordered.json", "location": folder},
    }
    maps.update(entries or {})
    return json.dumps(dict(maps=maps, **members)).encode()


def set_map(map_json):
    return lib.set_map(map_json, len(map_json))


def parse(x12, mode=1, config=None):
    """Calls parse as a host does: once for the lengths, once with a buffer
    of exactly the total length. Returns (code, bytes or None, total_length,
    json_length) of the last call."""
    total, json_length = i32(-1), i32(-1)
    config_length = len(config) if config is not None else 0
    code = lib.parse(x12, len(x12), mode, config, config_length, None, 0, ctypes.byref(total), ctypes.byref(json_length))
    if code != 1:
        return code, None, total.value, json_length.value
    buffer = ctypes.create_string_buffer(total.value)
    first = total.value, json_length.value
    code = lib.parse(x12, len(x12), mode, config, config_length, buffer, total.value, ctypes.byref(total),
                     ctypes.byref(json_length))
    assert (total.value, json_length.value) == first, ((total.value, json_length.value), first)
    return code, buffer.raw, total.value, json_length.value


def peak_growth_kb(source, prepare=""):
    """Runs `source` in a child process of its own that has loaded the
    library (`lib` and the helpers of this module are at hand) and returns
    (the value the source left in `result`, how far the child's peak resident
    memory rose above what it held before the source ran, in kB). `prepare`
    runs first, outside the measure. A child of its own, so that no earlier
    peak of the tests hides this one."""
    child = textwrap.dedent("""
        import json, sys
        sys.path.insert(0, {here!r})
        from x12lib import *

        def kb(field):
            with open("/proc/self/status") as f:
                for line in f:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])

        exec({prepare!r})
        try:
            with open("/proc/self/clear_refs", "w") as f:
                f.write("5")  # the peak starts again from what is in use
            before = kb("VmRSS")
        except OSError:
            before = kb("VmHWM")
        result = None
        exec({source!r})
        print(json.dumps([result, kb("VmHWM") - before]))
    """).format(here=os.path.dirname(os.path.abspath(__file__)), source=textwrap.dedent(source),
                prepare=textwrap.dedent(prepare))
    done = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True, env=os.environ,
                          timeout=600)
    if done.returncode != 0:
        raise AssertionError("the child failed: " + done.stderr[-2000:])
    result, growth = json.loads(done.stdout.strip().splitlines()[-1])
    return result, growth


# The time stamp that opens every log line.
STAMP = r"\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{7}Z\]"


class LoggedTestCase(unittest.TestCase):
    """Installs the fixture map and keeps a log of what the calls report."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.log_path = os.path.join(self.dir.name, "x12.log")
        raw = self.log_path.encode()
        self.assertEqual(lib.init_logger(raw, len(raw), 4), 0)
        self.assertEqual(set_map(model_map()), 0)

    def tearDown(self):
        lib.shutdown_logger()
        self.dir.cleanup()

    def logged(self):
        """The failure lines logged so far, without their time stamps."""
        with open(self.log_path, encoding="utf-8-sig") as f:
            lines = [re.sub("^" + STAMP + " ", "", line.rstrip("\n")) for line in f]
        return [line[len("[4] "):] for line in lines if line.startswith("[4] ")]

    def path(self, name):
        return os.path.join(self.dir.name, name)
