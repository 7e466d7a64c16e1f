import ctypes
import json
import os
import unittest

from x12lib import FIXTURES, LoggedTestCase, build, fixture, i32, lib, model_map, parse, set_map

ISA = (b"ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*T*:~")
GS = b"GS*PO*SENDER*RECEIVER*20240115*1030*1*X*004010~"


def order(body, st=b"ST*850*0001~"):
    """A purchase order of the po850 fixture model around `body`."""
    return ISA + GS + st + b"BEG*00*SA*PO-1*20240115~" + body + b"SE*4*0001~GE*1*1~IEA*1*000000001~"


class ParseOutputTest(LoggedTestCase):
    def test_writes_the_translation_json_of_the_fixture_inputs(self):
        for name in ("po850_basic", "claim837_nested_hl"):
            with self.subTest(name):
                golden = fixture("json", name + ".json")
                self.assertEqual(parse(fixture("x12", name + ".x12")), (0, golden, len(golden), 0))

    def test_writes_one_object_per_interchange(self):
        code, output, _, _ = parse(fixture("x12", "po850_two_interchanges.x12"))
        self.assertEqual(code, 0)
        document = json.loads(output)
        self.assertEqual([i["ISA"]["InterchangeControlNumber_13"] for i in document], ["000000001", "000000002"])
        self.assertEqual([i["IEA"]["InterchangeControlNumber_2"] for i in document], ["000000001", "000000002"])
        sets = [t["ST_TransactionSetHeader"]["TransactionSetControlNumber_2"]
                for i in document for g in i["Groups"] for t in g["Transactions"]]
        self.assertEqual(sets, ["0004", "0005"])

    def test_empty_segment_texts_change_nothing(self):
        plain = order(b"PO1*1*1~")
        doubled = plain.replace(b"~", b"~~").replace(b"*:~~", b"*:~", 1)
        self.assertEqual(parse(doubled), parse(plain))
        self.assertEqual(parse(plain)[0], 0)

    def test_the_length_protocol(self):
        x12 = fixture("x12", "po850_basic.x12")
        golden = fixture("json", "po850_basic.json")
        size = len(golden)

        def call(capacity, with_buffer=True):
            buffer = ctypes.create_string_buffer(b"#" * (capacity + 8), capacity + 8) if with_buffer else None
            total, json_length = i32(-1), i32(-1)
            code = lib.parse(x12, len(x12), 1, None, 0, buffer, capacity, ctypes.byref(total),
                             ctypes.byref(json_length))
            return code, total.value, json_length.value, buffer.raw if with_buffer else None

        # Too small: 1 and the lengths, nothing written; the caller calls again.
        for capacity in (0, 1, size - 1):
            with self.subTest(capacity=capacity):
                code, total, json_length, raw = call(capacity)
                self.assertEqual((code, total, json_length), (1, size, 0))
                self.assertEqual(raw, b"#" * (capacity + 8))
        self.assertEqual(call(0, with_buffer=False)[:3], (1, size, 0))
        # Large enough: 0, the same lengths, exactly the document written.
        for capacity in (size, size + 5):
            with self.subTest(capacity=capacity):
                code, total, json_length, raw = call(capacity)
                self.assertEqual((code, total, json_length), (0, size, 0))
                self.assertEqual(raw[:size], golden)
                self.assertEqual(raw[size:], b"#" * (capacity + 8 - size))
        # Large enough but no buffer: 627, after the whole parse.
        self.assertEqual(call(size, with_buffer=False)[:3], (627, size, 0))


class ParseArgumentTest(LoggedTestCase):
    def test_arguments_are_checked_in_order(self):
        x12 = fixture("x12", "po850_basic.x12")
        # Each case breaks its own argument and every one checked after it.
        checks = ["input", "capacity", "map", "mode", "lengths", "config"]
        codes = {"input": 611, "capacity": 614, "map": 615, "mode": 616, "lengths": 627, "config": 621}
        for broken in checks:
            with self.subTest(broken):
                bad = set(checks[checks.index(broken):])
                lib.clear_cache() if "map" in bad else set_map(model_map())
                total, json_length = i32(-1), i32(-1)
                lengths = (None, None) if "lengths" in bad else (ctypes.byref(total), ctypes.byref(json_length))
                config = b"null" if "config" in bad else b"{}"
                code = lib.parse(b"" if "input" in bad else x12, 0 if "input" in bad else len(x12),
                                 0 if "mode" in bad else 1, config, len(config), None,
                                 -1 if "capacity" in bad else 0, *lengths)
                self.assertEqual(code, codes[broken])
        set_map(model_map())

    def test_each_missing_length_pointer_gives_627(self):
        x12 = fixture("x12", "po850_basic.x12")
        total = i32(-1)
        self.assertEqual(lib.parse(x12, len(x12), 1, None, 0, None, 0, ctypes.byref(total), None), 627)
        self.assertEqual(lib.parse(x12, len(x12), 1, None, 0, None, 0, None, ctypes.byref(total)), 627)
        self.assertEqual(total.value, -1)

    def test_modes(self):
        x12 = fixture("x12", "po850_basic.x12")
        for mode, code in ((0, 616), (4, 616), (-1, 616), (1, 0)):
            with self.subTest(mode=mode):
                self.assertEqual(parse(x12, mode)[0], code)
        self.assertEqual(parse(x12, 2)[0], 0)

    def test_configuration(self):
        x12 = fixture("x12", "po850_basic.x12")
        golden = fixture("json", "po850_basic.json")
        cases = [
            (b"{}", 0),
            (b'{"split":{"segment_id":"ST"},"ack":{"gen997":true}}', 0),
            (b'{"VALIDATE":{"MAX_ERRORS":5,"snip_level":3}}', 0),
            (b"null", 621),
            (b'{"validate":{"snip_level":"3"}}', 501),
            (b'{"validate":{"regex":"("}}', 501),
            (b"{/* comment */}", 501),
            (b"{", 501),
        ]
        for config, code in cases:
            with self.subTest(config=config):
                result = parse(x12, 1, config)
                self.assertEqual(result[0], code)
                if code == 0:
                    self.assertEqual(result[1], golden)
        # A length of 0 ignores the bytes.
        total, json_length = i32(-1), i32(-1)
        self.assertEqual(lib.parse(x12, len(x12), 1, b"null", 0, None, 0, ctypes.byref(total),
                                   ctypes.byref(json_length)), 1)


class ParseSeparatorTest(LoggedTestCase):
    def test_separator_failures_give_their_own_codes(self):
        isa = ISA[:-1]  # without its terminator
        cases = [
            ("no terminator after ISA16", isa, 404, "Can't determine segment delimiter in ISA"),
            ("a letter as terminator", isa + b"A" + GS, 404, "Can't determine segment delimiter in ISA"),
            ("a digit as element separator", ISA.replace(b"*", b"7"), 426, "Invalid Data Element Separator"),
            ("a letter as component separator", isa[:-1] + b"Q~" + GS, 427, "Invalid Component Element Separator"),
            ("a line feed inside the ISA", ISA.replace(b"*00*", b"*00\n*", 1) + GS, 428, "Invalid ISA segment"),
            ("no ISA", GS + ISA, 429, "Can't find ISA segment"),
            ("lower-case isa", ISA.lower(), 429, "Can't find ISA segment"),
            ("a NUL element separator", ISA.replace(b"*", b"\0") + GS, 501, "Invalid element separator"),
        ]
        for name, x12, code, text in cases:
            with self.subTest(name):
                before = len(self.logged())
                self.assertEqual(parse(x12)[:2], (code, None))
                self.assertEqual(self.logged()[before:], [text])

    def test_leading_line_breaks_and_spaces_are_skipped(self):
        x12 = fixture("x12", "po850_basic.x12")
        self.assertEqual(parse(b"\r\n\n  " + x12), parse(x12))


class ParseErrorTest(LoggedTestCase):
    def expect(self, x12, code, text):
        before = len(self.logged())
        self.assertEqual(parse(x12)[:2], (code, None))
        self.assertEqual(self.logged()[before:], [text])

    def test_the_first_recorded_error_is_returned_and_logged(self):
        cases = [
            ("unexpected segments", fixture("x12", "po850_unexpected_segment.x12"), 102,
             "Segment not expected at this position"),
            ("set without SE", fixture("x12", "po850_missing_se.x12"), 202, "Transaction set trailer missing"),
            ("ST in an open set", fixture("x12", "po850_st_without_se.x12"), 430, "ST segment is misplaced"),
            ("a lower-case st fits no term", order(b"PO1*1*1~", st=b"st*850*0001~"), 102,
             "Segment not expected at this position"),
            ("an ST without ST02", order(b"", st=b"ST*850~"), 210, "Can't determine message type"),
        ]
        for name, x12, code, text in cases:
            with self.subTest(name):
                self.expect(x12, code, text)

    def test_a_set_without_a_model_gives_201_with_what_was_asked_for(self):
        self.assertEqual(set_map(model_map({"850:004010": None})), 0)
        text = "Format not found in Sardune for format=X12 agency=ASC version=004010 message=850."
        self.expect(fixture("x12", "po850_basic.x12"), 201, text)
        # A lower-case st opens the set all the same: its model is asked for.
        self.expect(order(b"PO1*1*1~", st=b"st*850*0001~"), 201, text)

    def test_each_broken_map_entry_gives_503(self):
        folder = os.path.abspath(os.path.join(FIXTURES, "models"))
        missing = os.path.join(folder, "missing.json")
        cases = [
            ("empty name", {"type": 1, "name": "", "location": folder}, "Model file name  is missing."),
            ("empty location", {"type": 1, "name": "po850.json", "location": ""}, "Model file location  is missing."),
            ("missing file", {"type": 1, "name": "missing.json", "location": folder},
             "Could not find a part of the path '" + missing + "'."),
            ("type 2", {"type": 2, "name": "po850.json", "location": folder}, "Map type 2 is not supported."),
        ]
        for name, entry, text in cases:
            with self.subTest(name):
                self.assertEqual(set_map(model_map({"850:004010": entry})), 0)
                self.expect(fixture("x12", "po850_basic.x12"), 503, text)

    def test_a_model_whose_loop_lists_itself_gives_501_at_its_st(self):
        folder = os.path.abspath(os.path.join(FIXTURES, "models"))
        entry = {"type": 1, "name": "self_listing.json", "location": folder}
        self.assertEqual(set_map(model_map({"830:004010": entry})), 0)
        x12 = ISA + GS + b"ST*830*0001~" + b"LX*1~" * 50 + b"SE*52*0001~GE*1*1~IEA*1*000000001~"
        self.expect(x12, 501, "Malformed model for message 830_004010ASCX12: loop LX lists itself as a member, "
                              "directly or through a nested loop.")

    def test_a_term_whose_ordinal_is_not_its_key_gives_501(self):
        # Found by the model fuzz target: the PID segment carrying the ordinal
        # of the MEA segment after it made MEA a repeat of PID, written as an
        # array item with no array open.
        with open(self.path("po850.json"), "wb") as f:
            f.write(fixture("models", "po850.json").replace(b'"O":136,', b'"O":139,'))
        entry = {"type": 1, "name": "po850.json", "location": self.dir.name}
        self.assertEqual(set_map(model_map({"850:004010": entry})), 0)
        self.expect(fixture("x12", "po850_repeats.x12"), 501, "Term 136 carries the ordinal 139, not its own")

    def test_a_model_file_with_a_byte_order_mark_gives_501(self):
        with open(self.path("po850.json"), "wb") as f:
            f.write(b"\xef\xbb\xbf" + fixture("models", "po850.json"))
        entry = {"type": 1, "name": "po850.json", "location": self.dir.name}
        self.assertEqual(set_map(model_map({"850:004010": entry})), 0)
        before = len(self.logged())
        self.assertEqual(parse(fixture("x12", "po850_basic.x12"))[:2], (501, None))
        self.assertEqual(len(self.logged()[before:]), 1)


class ExampleTest(LoggedTestCase):
    def test_the_bundled_example_translates_and_builds_back(self):
        folder = os.path.abspath(os.path.join(FIXTURES, "..", "..", "examples"))
        with open(os.path.join(folder, "map.json"), "rb") as f:
            example_map = json.load(f)
        for entry in example_map["maps"].values():
            entry["location"] = os.path.join(folder, entry["location"])
        self.assertEqual(set_map(json.dumps(example_map).encode()), 0)
        with open(os.path.join(folder, "purchase_order_850.x12"), "rb") as f:
            x12 = f.read()
        code, output, _, _ = parse(x12)
        self.assertEqual(code, 0)
        self.assertEqual(build(output), (0, x12.replace(b"\n", b"")))


class SetMapTest(LoggedTestCase):
    def test_arguments(self):
        self.assertEqual(lib.set_map(None, 10), 611)
        self.assertEqual(lib.set_map(b"{}", 0), 611)
        self.assertEqual(lib.set_map(b"{}", -1), 611)
        self.assertEqual(set_map(b"null"), 613)
        self.assertEqual(set_map(b" null "), 613)

    def test_a_refused_map_keeps_the_client_installed_before(self):
        x12 = fixture("x12", "po850_basic.x12")
        for refused in (b"{", b'{"maps":{"850:004010":{"type":"1"}}}', b"\xef\xbb\xbf{}", b"null"):
            with self.subTest(refused=refused):
                self.assertIn(set_map(refused), (501, 613))
                self.assertEqual(parse(x12)[0], 0)

    def test_a_new_map_replaces_the_old_one_whole(self):
        x12 = fixture("x12", "po850_basic.x12")
        self.assertEqual(set_map(b'{"maps":{}}'), 0)
        self.assertEqual(parse(x12)[0], 201)
        self.assertEqual(set_map(model_map()), 0)
        self.assertEqual(parse(x12)[0], 0)
        lib.clear_cache()
        self.assertEqual(parse(x12)[0], 615)


if __name__ == "__main__":
    unittest.main()
