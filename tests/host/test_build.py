import ctypes
import os
import re
import tempfile
import unittest

from x12lib import build, fixture, i32, lib, peak_growth_kb

PURCHASE_ORDER = fixture("json", "purchase_order_850.json")
PURCHASE_ORDER_X12 = fixture("json", "purchase_order_850.x12")

ISA = (b'"ISA":{"A_1":"00","A_2":"          ","A_3":"00","A_4":"          ","A_5":"ZZ","A_6":"S",'
       b'"A_7":"ZZ","A_8":"R","A_9":"240101","A_10":"1200","A_11":"^","A_12":"00501",'
       b'"A_13":"000000001","A_14":"0","A_15":"T","A_16":":"}')
ISA_X12 = b"ISA*00*          *00*          *ZZ*S*ZZ*R*240101*1200*^*00501*000000001*0*T*:~"


def document(head=b'"SegmentDelimiter":"~","DataElementDelimiter":"*",', body=b""):
    return b"[{" + head + ISA + body + b"}]"


class BuildTest(unittest.TestCase):
    def test_writes_the_segments_with_and_without_a_postfix(self):
        segments = PURCHASE_ORDER_X12.split(b"~")[:-1]
        self.assertEqual(len(segments), 17)
        cases = [
            (None, PURCHASE_ORDER_X12),
            (b"", PURCHASE_ORDER_X12),
            (b"\r\n", b"".join(s + b"~\r\n" for s in segments)),
            (b"\n", b"".join(s + b"~\n" for s in segments)),
        ]
        for postfix, expected in cases:
            with self.subTest(postfix=postfix):
                self.assertEqual(build(PURCHASE_ORDER, postfix), (0, expected))

    def test_postfix_and_separators_are_utf8(self):
        head = '"SegmentDelimiter":"\u00a7","DataElementDelimiter":"\u20ac",'.encode()
        code, x12 = build(document(head, b',"N1":{"A_1":"x","A_3":"z"}'), b"\xff")
        self.assertEqual(code, 0)
        self.assertTrue(x12.endswith("N1\u20acx\u20ac\u20acz\u00a7\ufffd".encode()), x12)
        self.assertTrue(x12.startswith("ISA\u20ac00\u20ac".encode()))

    def test_length_protocol(self):
        json = PURCHASE_ORDER
        needed = len(PURCHASE_ORDER_X12)
        length = i32(-1)
        self.assertEqual(lib.build(json, len(json), None, None, 0, ctypes.byref(length)), 1)
        self.assertEqual(length.value, needed)

        short = ctypes.create_string_buffer(b"#" * (needed - 1), needed - 1)
        length = i32(-1)
        self.assertEqual(lib.build(json, len(json), None, short, needed - 1, ctypes.byref(length)), 1)
        self.assertEqual(length.value, needed)
        self.assertEqual(short.raw, b"#" * (needed - 1))

        exact = ctypes.create_string_buffer(needed)
        length = i32(-1)
        self.assertEqual(lib.build(json, len(json), None, exact, needed, ctypes.byref(length)), 0)
        self.assertEqual((length.value, exact.raw), (needed, PURCHASE_ORDER_X12))

        larger = ctypes.create_string_buffer(b"#" * (needed + 5), needed + 5)
        self.assertEqual(lib.build(json, len(json), None, larger, needed + 5, ctypes.byref(length)), 0)
        self.assertEqual(larger.raw, PURCHASE_ORDER_X12 + b"#####")

    def test_argument_checks_in_order(self):
        json = PURCHASE_ORDER
        out = ctypes.create_string_buffer(4096)
        length = i32(-7)
        cases = [
            # (json, json_length, output, capacity, length pointer) -> code
            ((None, 10, out, 4096, ctypes.byref(length)), 611),
            ((json, 0, out, 4096, ctypes.byref(length)), 611),
            ((json, -5, out, 4096, ctypes.byref(length)), 611),
            ((None, 0, out, -1, None), 611),
            ((json, len(json), out, -1, ctypes.byref(length)), 614),
            ((json, len(json), out, -1, None), 614),
            ((json, len(json), out, 4096, None), 627),
            # The length pointer is checked before the JSON is read.
            ((b"not json", 8, out, 4096, None), 627),
            # A missing output buffer with room enough: the length is written first.
            ((json, len(json), None, 4096, ctypes.byref(length)), 627),
        ]
        for (data, size, output, capacity, pointer), code in cases:
            with self.subTest(size=size, capacity=capacity, code=code):
                self.assertEqual(lib.build(data, size, None, output, capacity, pointer), code)
        self.assertEqual(length.value, len(PURCHASE_ORDER_X12))

    def test_json_length_bounds_the_input(self):
        # Bytes beyond json_length are not read.
        json = document(body=b',"N1":{"A_1":"x"}')
        out = ctypes.create_string_buffer(512)
        length = i32(-1)
        self.assertEqual(lib.build(json + b"garbage", len(json), None, out, 512, ctypes.byref(length)), 0)
        self.assertEqual(out.raw[:length.value], ISA_X12 + b"N1*x~")
        self.assertEqual(lib.build(json, len(json) - 1, None, out, 512, ctypes.byref(length)), 637)

    def test_no_segment_gives_624(self):
        strings = b",".join(b'"Model":"%s"' % value for value in
                            [b"a"] * 10 + [b"^"] + [b"b"] * 4 + [b":"])
        json = b'{"SegmentDelimiter":"~","DataElementDelimiter":"*","ISA":null,' + strings + b"}"
        self.assertEqual(build(json), (624, None))


class BuildFailureLogTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "build.log")
        raw = self.path.encode()
        self.assertEqual(lib.init_logger(raw, len(raw), 4), 0)

    def tearDown(self):
        lib.shutdown_logger()
        self.dir.cleanup()

    def failure_lines(self):
        with open(self.path, "rb") as f:
            lines = f.read().decode("utf-8-sig").splitlines()
        stamp = r"\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{7}Z\] \[4\] "
        return [re.sub("^" + stamp, "", line) for line in lines if re.match(stamp, line)]

    def test_each_refused_head_gives_637_and_logs_its_text(self):
        good = b'"SegmentDelimiter":"~","DataElementDelimiter":"*",'
        cases = [
            (b'[{"DataElementDelimiter":"*","SegmentDelimiter":"~"}]', "Missing SegmentDelimiter"),
            (document(good.replace(b'"~"', b'"~~"')), "Invalid SegmentDelimiter"),
            (document(b'"SegmentDelimiter":"~","Delimiter":"*",'), "Missing DataElementDelimiter"),
            (document(good.replace(b'"*"', b'""')), "Invalid DataElementDelimiter"),
            (document(good.replace(b'"*"', b'"\\u0000"')), "Invalid element separator"),
            (document(good).replace(b'"A_11":"^"', b'"A_11":""'), "Invalid repetition separator"),
            (document(good).replace(b'"A_16":":"', b'"A_16":"::"'), "Invalid component separator"),
            (b'[{"SegmentDelimiter":"~","DataElementDelimiter":"*"}]', "Invalid component separator"),
            (b"[1]", "Invalid JSON"),
            (b"[", "Unexpected end of JSON input"),
            (b"\xef\xbb\xbf\xef\xbb\xbf[]", "Unexpected byte 0xEF at offset 3"),
            (document(good, b',"Version":"1"'), "Invalid JSON - property name Version was not expected"),
            (document(good, b',"N1":{"Name":"x"}'), "Invalid element Name"),
        ]
        for json, message in cases:
            with self.subTest(message=message):
                self.assertEqual(build(json), (637, None))
        self.assertEqual(self.failure_lines(), [message for _, message in cases])

    def test_argument_failures_are_not_logged(self):
        length = i32()
        self.assertEqual(lib.build(None, 0, None, None, 0, ctypes.byref(length)), 611)
        self.assertEqual(lib.build(b"[]", 2, None, None, -1, ctypes.byref(length)), 614)
        self.assertEqual(self.failure_lines(), [])



class HostilePositionTest(unittest.TestCase):
    """Element positions far beyond any segment, in member names of small
    documents: refused with 637 before any separator is written for them,
    so neither "build" nor a merge session grows the process."""

    DOCUMENTS = [
        ("huge_position.json", "B_1000000000"),
        ("negative_position.json", "A_-1000000000"),
        # Every segment holds a huge position; the document only fails at
        # its last member.
        ("late_failure.json", "A_999999999"),
        # Found by the build fuzz target: a position of two billion in the ISA.
        ("fuzzed_position.json", "A_2111111111"),
    ]
    # A few MB of the allocator's own; a separator per position would be a GB.
    FLAT_KB = 64 * 1024

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "build.log")
        raw = self.path.encode()
        self.assertEqual(lib.init_logger(raw, len(raw), 4), 0)

    def tearDown(self):
        lib.shutdown_logger()
        self.dir.cleanup()

    def test_refused_with_637_naming_the_member(self):
        for name, member in self.DOCUMENTS:
            with self.subTest(name):
                self.assertEqual(build(fixture("json", name)), (637, None))
        with open(self.path, encoding="utf-8-sig") as f:
            logged = [line.split("[4] ", 1)[1].rstrip("\n") for line in f if "[4] " in line]
        self.assertEqual(logged, ["Element position out of range in %s: positions run from 1 to 9999" % member
                                  for _, member in self.DOCUMENTS])

    def test_peak_memory_stays_flat_in_build_and_merge(self):
        for name, _ in self.DOCUMENTS:
            with self.subTest(name):
                source = """
                    text = fixture("json", %r)
                    merged, segments = merge_all(text)
                    result = [build(text)[0], merged, len(segments)]
                """ % name
                (built, merged, segments), growth = peak_growth_kb(source)
                self.assertEqual((built, merged), (637, 637))
                self.assertLessEqual(segments, 1)  # the ISA at most
                self.assertLess(growth, self.FLAT_KB)


class LongSegmentTest(unittest.TestCase):
    def test_the_text_of_a_long_segment_is_held_once_while_writing(self):
        # One element of 64 MB: "build" writes it straight into its text,
        # not into a segment first and then into the text, and makes room
        # for what follows it, so that the text is not copied to grow again.
        size = 64 * 1024 * 1024
        prepare = """
            from test_build import document
            text = document(body=b',"MSG":{"A_1":"' + b"x" * %d + b'"}')
        """ % size
        source = """
            length = i32(-1)
            result = [lib.build(text, len(text), None, None, 0, ctypes.byref(length)), length.value]
        """
        (code, length), growth = peak_growth_kb(source, prepare)
        self.assertEqual((code, length), (1, len(ISA_X12) + len(b"MSG*~") + size))
        self.assertLess(growth * 1024, size * 3 // 2)


if __name__ == "__main__":
    unittest.main()
