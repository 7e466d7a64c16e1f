import ctypes
import os
import re
import tempfile
import unittest

from x12lib import build, fixture, get_result, i32, lib, merge, merge_all

PURCHASE_ORDER = fixture("json", "purchase_order_850.json")
PURCHASE_ORDER_X12 = fixture("json", "purchase_order_850.x12")

HEAD = b'"SegmentDelimiter":"~","DataElementDelimiter":"*",'
ISA = (b'"ISA":{"A_1":"00","A_2":"          ","A_3":"00","A_4":"          ","A_5":"ZZ","A_6":"S",'
       b'"A_7":"ZZ","A_8":"R","A_9":"240101","A_10":"1200","A_11":"^","A_12":"00501",'
       b'"A_13":"000000001","A_14":"0","A_15":"T","A_16":":"}')
ISA_X12 = b"ISA*00*          *00*          *ZZ*S*ZZ*R*240101*1200*^*00501*000000001*0*T*:~"
IEA = b',"IEA":{"A_1":"0","A_2":"000000001"}'
IEA_X12 = b"IEA*0*000000001~"
TWO_SEGMENTS = b"[{" + HEAD + ISA + IEA + b"}]"
STAMP = r"\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{7}Z\]"


def document(body=b"", head=HEAD):
    return b"[{" + head + ISA + body + b"}]"


def next_segment(test, expected):
    """One merge call that must hand out `expected`, fetched exactly."""
    test.assertEqual(merge(), (0, len(expected)))
    test.assertEqual(get_result(len(expected)), (0, expected))


def log_shape(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    return re.sub(STAMP, "[T]", text)


class MergeTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(lib.clear_cache(), 0)

    def tearDown(self):
        lib.clear_cache()

    def test_hands_out_each_segment_then_ends_the_session(self):
        utf8_head = '"SegmentDelimiter":"\u00a7","DataElementDelimiter":"\u20ac",'.encode()
        cases = [
            ("two segments", TWO_SEGMENTS, [ISA_X12, IEA_X12]),
            # Lengths count UTF-8 bytes; skipped positions get their separators.
            ("multi-byte separators", document(b',"N1":{"A_1":"x","A_3":"z"}', utf8_head),
             [ISA_X12.decode().replace("*", "\u20ac").replace("~", "\u00a7").encode(),
              "N1\u20acx\u20ac\u20acz\u00a7".encode()]),
            # Leading white space goes, a white-space terminator stays.
            ("white space", document(b',"  N":{"A_1":"x"}', HEAD.replace(b'"~"', b'"\\n"')),
             [ISA_X12.replace(b"~", b"\n"), b"N*x\n"]),
        ]
        for name, json, segments in cases:
            with self.subTest(name):
                self.assertEqual(lib.start_merge(json, len(json)), 0)
                for segment in segments:
                    next_segment(self, segment)
                self.assertEqual(merge(), (0, 0))
                # The session is gone; the length is not touched any more.
                self.assertEqual(merge(), (626, -1))
                self.assertEqual(get_result(1), (624, b"#"))

    def test_fixture_gives_the_segments_of_build(self):
        code, segments = merge_all(PURCHASE_ORDER)
        self.assertEqual(code, 0)
        self.assertEqual(build(PURCHASE_ORDER), (0, b"".join(segments)))
        self.assertEqual(segments, [s + b"~" for s in PURCHASE_ORDER_X12.split(b"~")[:-1]])
        self.assertEqual(merge(), (626, -1))

    def test_get_result_wants_the_exact_length(self):
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        self.assertEqual(merge(), (0, len(ISA_X12)))
        for wrong in (len(ISA_X12) - 1, len(ISA_X12) + 1, 1):
            with self.subTest(length=wrong):
                # The buffer is not written and the part stays.
                self.assertEqual(get_result(wrong), (625, b"#" * wrong))
        self.assertEqual(get_result(len(ISA_X12)), (0, ISA_X12))
        self.assertEqual(get_result(len(ISA_X12)), (624, b"#" * len(ISA_X12)))

    def test_a_part_nobody_fetched_is_replaced(self):
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        self.assertEqual(merge(), (0, len(ISA_X12)))
        self.assertEqual(merge(), (0, len(IEA_X12)))
        self.assertEqual(get_result(len(ISA_X12))[0], 625)
        self.assertEqual(get_result(len(IEA_X12)), (0, IEA_X12))

    def test_argument_codes_in_order(self):
        # No session: 626 comes before the missing length pointer.
        self.assertEqual(lib.merge(None), 626)
        for data, size in [(None, 10), (None, 0), (TWO_SEGMENTS, 0), (TWO_SEGMENTS, -1)]:
            with self.subTest(size=size):
                self.assertEqual(lib.start_merge(data, size), 611)
        self.assertEqual(lib.merge(None), 626)

        buffer = ctypes.create_string_buffer(64)
        for pointer, size in [(None, 0), (None, 10), (buffer, 0), (buffer, -1)]:
            with self.subTest(get_result=size):
                self.assertEqual(lib.get_result(pointer, size), 611)
        self.assertEqual(lib.get_result(buffer, 64), 624)

        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        self.assertEqual(lib.merge(None), 627)
        # The refused call consumed nothing.
        self.assertEqual(merge(), (0, len(ISA_X12)))
        # A missing buffer is refused before the part is looked at; the part stays.
        self.assertEqual(lib.get_result(None, len(ISA_X12)), 611)
        self.assertEqual(get_result(len(ISA_X12)), (0, ISA_X12))

    def test_json_length_bounds_the_input(self):
        json = TWO_SEGMENTS + b"garbage"
        self.assertEqual(lib.start_merge(json, len(TWO_SEGMENTS)), 0)
        next_segment(self, ISA_X12)
        next_segment(self, IEA_X12)
        self.assertEqual(merge(), (0, 0))

    def test_empty_segment_text_gives_624_and_drops_the_part(self):
        # A member named "" opens a segment with an empty tag; with a
        # white-space terminator nothing is left of it.
        json = document(b',"":{},"N1":{"A_1":"x"}', HEAD.replace(b'"~"', b'"\\n"'))
        self.assertEqual(lib.start_merge(json, len(json)), 0)
        isa = ISA_X12.replace(b"~", b"\n")
        self.assertEqual(merge(), (0, len(isa)))
        self.assertEqual(merge(), (624, 0))
        self.assertEqual(get_result(len(isa))[0], 624)
        # The session goes on.
        next_segment(self, b"N1*x\n")
        self.assertEqual(merge(), (0, 0))

    def test_a_session_replaces_the_earlier_one(self):
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        next_segment(self, ISA_X12)
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        next_segment(self, ISA_X12)
        next_segment(self, IEA_X12)


class MergeFailureTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(lib.clear_cache(), 0)
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "merge.log")
        raw = self.path.encode()
        self.assertEqual(lib.init_logger(raw, len(raw), 4), 0)

    def tearDown(self):
        lib.clear_cache()
        self.dir.cleanup()

    def failure_lines(self):
        lines = log_shape(self.path).removeprefix("\ufeff").splitlines()
        return [line[len("[T] [4] "):] for line in lines if line.startswith("[T] [4] ")]

    def test_refused_head_keeps_the_earlier_session(self):
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        next_segment(self, ISA_X12)
        cases = [
            (b'[{"DataElementDelimiter":"*","SegmentDelimiter":"~"}]', "Missing SegmentDelimiter"),
            (b"[1]", "Invalid JSON"),
            (b"[", "Unexpected end of JSON input"),
        ]
        for json, message in cases:
            with self.subTest(message=message):
                self.assertEqual(lib.start_merge(json, len(json)), 637)
        next_segment(self, IEA_X12)
        self.assertEqual(merge(), (0, 0))
        self.assertEqual(self.failure_lines(), [message for _, message in cases])

    def test_refused_segment_leaves_the_session_open(self):
        cases = [
            (b',"N1":{"Name":"x"}', "Invalid element Name"),
            (b',"N1":{"A_1":"x","A_":"y"}', "Invalid element A_"),
            (b',"Version":"1"', "Invalid JSON - property name Version was not expected"),
            (b',"N1":{"A_1":"x",}', "Expected property name after ','"),
        ]
        for body, message in cases:
            with self.subTest(message=message):
                json = document(body + IEA)
                self.assertEqual(lib.start_merge(json, len(json)), 0)
                next_segment(self, ISA_X12)
                # Stuck on the same bytes: each later call fails the same way.
                self.assertEqual(merge(), (637, 0))
                self.assertEqual(merge(), (637, 0))
                self.assertEqual(get_result(len(ISA_X12))[0], 624)
                lines = self.failure_lines()[-2:]
                self.assertEqual(len(lines), 2)
                for line in lines:
                    self.assertTrue(line.startswith(message), line)
        # A new session replaces the stuck one.
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        next_segment(self, ISA_X12)


class ClearCacheTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "x12.log")

    def tearDown(self):
        lib.clear_cache()
        self.dir.cleanup()

    def init(self):
        raw = self.path.encode()
        self.assertEqual(lib.init_logger(raw, len(raw), 4), 0)

    def test_drops_sessions_and_result_and_closes_the_log(self):
        self.init()
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        self.assertEqual(merge(), (0, len(ISA_X12)))

        self.assertEqual(lib.clear_cache(), 0)
        self.assertEqual(merge(), (626, -1))
        self.assertEqual(get_result(len(ISA_X12))[0], 624)
        # Logging is off: this failure is not written.
        self.assertEqual(lib.start_merge(b"[1]", 3), 637)
        self.assertEqual(log_shape(self.path), "\ufeff[T] logger initialized\n")

        # A later init continues the file with a new opening line.
        self.init()
        self.assertEqual(lib.start_merge(b"[1]", 3), 637)
        self.assertEqual(log_shape(self.path),
                         "\ufeff[T] logger initialized\n[T] logger initialized\n[T] [4] Invalid JSON\n")

    def test_clearing_an_empty_state_succeeds(self):
        self.assertEqual(lib.clear_cache(), 0)
        self.assertEqual(lib.clear_cache(), 0)
        self.assertEqual(lib.start_merge(TWO_SEGMENTS, len(TWO_SEGMENTS)), 0)
        next_segment(self, ISA_X12)


if __name__ == "__main__":
    unittest.main()
