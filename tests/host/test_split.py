import ctypes
import json
import os
import unittest

from x12lib import (FIXTURES, LoggedTestCase, fixture, get_result, i32, lib, model_map, parse, set_map, split, split_all,
                    split_config, start_split)

ISA = b"ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*T*:~"
GS = b"GS*PO*SENDER*RECEIVER*20240115*1030*1*X*004010~"
AT_ST = split_config("ST")


def order_set(number, body=b""):
    """One purchase order of the po850 fixture model."""
    return (b"ST*850*" + number + b"~BEG*00*SA*PO-" + number + b"*20240115~" + body + b"PO1*1*1~SE*5*" +
            number + b"~")


def interchange(*sets):
    return ISA + GS + b"".join(sets) + b"GE*%d*1~IEA*1*000000001~" % len(sets)


def objects(data):
    """JSON with each object as ("{}", its members in order), so that
    member order and repeated names count and an empty object differs from
    an empty array."""
    return json.loads(data, object_pairs_hook=lambda members: ("{}", tuple(members)))


def put_back(document, reference, pieces):
    """The split `document` with the next pieces put into every array that
    the split left empty where the `reference` (one parse of the same
    input) has elements; what differs in shape is left as it is."""
    if isinstance(document, list) and isinstance(reference, list):
        if not document and reference:
            return [next(pieces, None) for _ in reference]
        if len(document) != len(reference):
            return document
        return [put_back(d, r, pieces) for d, r in zip(document, reference)]
    if isinstance(document, tuple) and isinstance(reference, tuple):
        names = [name for name, _ in document[1]]
        if names != [name for name, _ in reference[1]]:
            return document
        return ("{}", tuple((name, put_back(d, r, pieces))
                            for (name, d), (_, r) in zip(document[1], reference[1])))
    return document


def split_points(model_file):
    """Where a session may cut a model's sets: ST, and the trigger of every
    loop at its depth, with and without the loop's id. Each point says
    whether its loop can repeat."""
    with open(model_file, encoding="utf-8") as f:
        model = json.load(f)
    terms = model["Terms"]
    points = [("ST", 0, None, True)]
    for term in terms.values():
        if term["T"] != 6:
            continue
        loop = model["Groups"][str(term["Id"])]
        trigger = terms[str(loop["S"][0])]
        if trigger["T"] != 5:
            continue
        tag = model["Segments"][str(trigger["Id"])]["Tag"]
        repeats = term["R"] == ">1" or (term["R"].isdigit() and int(term["R"]) > 1)
        points.append((tag, trigger["L"], loop["Tag"], repeats))
        if repeats:
            points.append((tag, trigger["L"], None, True))
    return list(dict.fromkeys(points))


def models_of(x12):
    """The fixture model files that the sets of an input ask for, by ST01."""
    element, terminator = x12[3:4], x12[105:106]
    codes = {segment.strip().split(element)[1].decode() for segment in x12.split(terminator)
             if segment.strip().split(element)[0] == b"ST"}
    entries = json.loads(model_map())["maps"]
    return sorted(os.path.join(e["location"], e["name"]) for key, e in entries.items() if key.split(":")[0] in codes)


class SplitTest(LoggedTestCase):
    """Starts from a clean library with the fixture map and a log of what
    the calls report."""

    def setUp(self):
        self.assertEqual(lib.clear_cache(), 0)
        super().setUp()

    def tearDown(self):
        lib.clear_cache()
        super().tearDown()

    def next_piece(self, expected=None):
        """One split call that must hand out a piece; returns its bytes."""
        code, length, json_length, done = split()
        self.assertEqual((code, json_length, done), (0, 0, 0))
        code, part = get_result(length)
        self.assertEqual(code, 0)
        if expected is not None:
            self.assertEqual(part, expected)
        return part

    def last_part(self):
        """The split call that must end the session; returns the document."""
        code, length, json_length, done = split()
        self.assertEqual((code, json_length, done), (0, 0, 1))
        code, part = get_result(length)
        self.assertEqual(code, 0)
        self.assertEqual(split(), (623, -1, -1, 7))
        return part


class SplitPiecesTest(SplitTest):
    def test_split_at_st_gives_one_piece_per_set_then_the_document(self):
        x12 = fixture("x12", "po850_then_claim837.x12")
        reference = json.loads(parse(x12)[1])
        sets = [t for i in reference for g in i["Groups"] for t in g["Transactions"]]
        self.assertEqual(len(sets), 2)
        self.assertEqual(start_split(x12, AT_ST), 0)
        for expected in sets:
            self.assertEqual(json.loads(self.next_piece()), expected)
        rest = json.loads(self.last_part())
        self.assertEqual([g["Transactions"] for g in rest[0]["Groups"]], [[], []])
        for group in reference[0]["Groups"]:
            group["Transactions"] = []
        self.assertEqual(rest, reference)

    def test_split_at_a_loop_nested_in_loops_cuts_each_instance(self):
        x12 = fixture("x12", "claim837_nested_hl.x12")
        code, pieces, rest, _ = split_all(x12, split_config("LX", 4))
        self.assertEqual(code, 0)
        self.assertEqual([json.loads(p)["LX_ServiceLineNumber"]["AssignedNumber_1"] for p in pieces],
                         ["1", "2", "1"])
        claims = [c for a in json.loads(rest)[0]["Groups"][0]["Transactions"][0]["Loop_2000A"]
                  for b in a.get("Loop_2000B", []) for c in b.get("Loop_2300", [])]
        # The arrays stay, empty, and what follows them is in its place.
        self.assertEqual([c["Loop_2400"] for c in claims], [[], []])
        self.assertEqual([list(c)[-1] for c in claims], ["Loop_2400", "Loop_2400"])

    def test_a_loop_id_chooses_among_loops_with_one_trigger(self):
        # HL 1 and 5 open 2000A, HL 2, 4 and 6 open 2000B inside it, HL 3
        # opens 2000C inside 2000B.
        x12 = fixture("x12", "claim837_nested_hl.x12")
        cases = [
            (1, None, ["1", "5"]), (1, "2000A", ["1", "5"]), (2, None, ["2", "4", "6"]),
            (2, "2000B", ["2", "4", "6"]), (2, "", ["2", "4", "6"]), (2, "2000A", []), (3, None, ["3"]),
            (3, "2000B", []), (3, "2000c", []),
        ]
        for depth, loop_id, numbers in cases:
            with self.subTest(depth=depth, loop_id=loop_id):
                code, pieces, rest, _ = split_all(x12, split_config("HL", depth, loop_id))
                self.assertEqual(code, 0)
                # Each piece is one loop instance, its HL first.
                heads = [objects(p)[1][0] for p in pieces]
                self.assertEqual([name.startswith("HL_") for name, _ in heads], [True] * len(numbers))
                self.assertEqual([dict(value[1])["HierarchicalIdNumber_1"] for _, value in heads], numbers)
                json.loads(rest)

    def test_no_piece_without_a_repeating_loop_at_the_point(self):
        x12 = fixture("x12", "po850_basic.x12")
        golden = fixture("json", "po850_basic.json")
        # CTT triggers a loop that cannot repeat; PER is no trigger; PO1 is
        # at depth 1, not 2; no segment is ZZ.
        for config in (split_config("CTT", 1), split_config("PER", 1), split_config("PO1", 2),
                       split_config("ZZ", 1), split_config("PO1", 1, "N1")):
            with self.subTest(config=config):
                self.assertEqual(split_all(x12, config), (0, [], golden, 0))

    def test_an_empty_segment_text_hands_no_piece_out_twice(self):
        plain = interchange(order_set(b"0001"), order_set(b"0002"))
        doubled = plain.replace(b"~", b"~~").replace(b"*:~~", b"*:~", 1)
        result = split_all(plain, AT_ST)
        self.assertEqual(len(result[1]), 2)
        self.assertEqual(split_all(doubled, AT_ST), result)

    def test_mode_1_leaves_json_length_0_and_the_input_length_bounds_the_input(self):
        x12 = interchange(order_set(b"0001"))
        padded = x12 + b"ZZZ*garbage~"
        self.assertEqual(lib.start_split(padded, len(x12), 1, AT_ST, len(AT_ST)), 0)
        piece = self.next_piece()
        self.assertEqual(json.loads(piece)["SE_TransactionSetTrailer"]["TransactionSetControlNumber_2"], "0001")
        self.assertEqual(len(json.loads(self.last_part())), 1)


class SplitResultTest(SplitTest):
    def test_get_result_wants_the_exact_length_of_a_piece(self):
        x12 = interchange(order_set(b"0001"), order_set(b"0002"))
        self.assertEqual(start_split(x12, AT_ST), 0)
        code, length, _, done = split()
        self.assertEqual((code, done), (0, 0))
        for wrong in (length - 1, length + 1):
            with self.subTest(length=wrong):
                self.assertEqual(get_result(wrong), (625, b"#" * wrong))
        code, piece = get_result(length)
        self.assertEqual(code, 0)
        self.assertTrue(piece.startswith(b'{"ST_TransactionSetHeader"') and piece.endswith(b"}"), piece)
        self.assertEqual(get_result(length), (624, b"#" * length))

    def test_a_piece_nobody_fetched_is_replaced_by_the_next(self):
        x12 = interchange(order_set(b"0001"), order_set(b"0002", b"N1*ST*WAREHOUSE~"))
        self.assertEqual(start_split(x12, AT_ST), 0)
        first = split()[1]
        second = split()[1]
        self.assertNotEqual(first, second)
        self.assertEqual(get_result(first)[0], 625)
        code, piece = get_result(second)
        self.assertEqual(code, 0)
        self.assertIn(b'"0002"', piece)

    def test_split_after_the_end_or_a_clear_cache_gives_623(self):
        x12 = interchange(order_set(b"0001"), order_set(b"0002"))
        self.assertEqual(start_split(x12, AT_ST), 0)
        self.next_piece()
        self.assertEqual(lib.clear_cache(), 0)
        self.assertEqual(split(), (623, -1, -1, 7))
        self.assertEqual(get_result(1)[0], 624)
        # The map went too.
        self.assertEqual(start_split(x12, AT_ST), 615)

        self.assertEqual(set_map(model_map()), 0)
        self.assertEqual(start_split(x12, AT_ST), 0)
        self.next_piece()
        self.next_piece()
        self.last_part()
        self.assertEqual(split(), (623, -1, -1, 7))

    def test_start_split_replaces_an_open_session(self):
        first = interchange(order_set(b"0001"), order_set(b"0002"))
        second = interchange(order_set(b"0003"))
        self.assertEqual(start_split(first, AT_ST), 0)
        self.assertIn(b'"0001"', self.next_piece())
        self.assertEqual(start_split(second, AT_ST), 0)
        self.assertIn(b'"0003"', self.next_piece())
        rest = json.loads(self.last_part())
        self.assertEqual(rest[0]["Groups"][0]["Transactions"], [])

    def test_mode_3_acknowledges_with_the_configuration_of_start_split(self):
        x12 = interchange(order_set(b"0001"), order_set(b"0002"))
        code, pieces, rest, _ = split_all(x12, AT_ST)
        self.assertEqual((code, len(pieces)), (0, 2))
        gen997 = split_config("ST", validate={}, ack={"gen997": True, "gen_for_valid": True})
        for config, acknowledgment in ((AT_ST, b"ST*999*0001"), (gen997, b"ST*997*0001")):
            with self.subTest(config=config):
                code, pieces3, last, json_length = split_all(x12, config, 3)
                self.assertEqual(code, 0)
                # The pieces come out as in mode 1; the last call adds the result.
                self.assertEqual(pieces3, pieces)
                self.assertEqual(last[:json_length], rest)
                self.assertIn(acknowledgment, json.loads(last[json_length:])["ack"].encode())


class SplitArgumentTest(SplitTest):
    def test_start_split_checks_its_arguments_in_order(self):
        x12 = fixture("x12", "po850_basic.x12")
        # Each case breaks its own argument and every one checked after it.
        checks = ["input", "map", "config", "split", "segment", "mode"]
        codes = {"input": 611, "map": 615, "config": 611, "split": 621, "segment": 622, "mode": 616}
        for broken in checks:
            with self.subTest(broken):
                bad = set(checks[checks.index(broken):])
                lib.clear_cache() if "map" in bad else set_map(model_map())
                config = (None if "config" in bad else b"{}" if "split" in bad else
                          split_config("") if "segment" in bad else AT_ST)
                code = lib.start_split(None if "input" in bad else x12, len(x12), 0 if "mode" in bad else 1,
                                       config, len(config) if config else 0)
                self.assertEqual(code, codes[broken])
        set_map(model_map())
        self.assertEqual(start_split(x12, AT_ST), 0)

    def test_lengths_and_configurations(self):
        x12 = fixture("x12", "po850_basic.x12")
        cases = [
            ("no input length", lambda: lib.start_split(x12, 0, 1, AT_ST, len(AT_ST)), 611),
            ("negative input length", lambda: lib.start_split(x12, -1, 1, AT_ST, len(AT_ST)), 611),
            ("configuration length 0", lambda: lib.start_split(x12, len(x12), 1, AT_ST, 0), 611),
            ("null", lambda: start_split(x12, b"null"), 621),
            ("split null", lambda: start_split(x12, b'{"split":null}'), 621),
            ("validate only", lambda: start_split(x12, b'{"validate":{}}'), 621),
            ("no segment_id", lambda: start_split(x12, b'{"split":{"segment_depth":1}}'), 622),
            ("segment_id null", lambda: start_split(x12, b'{"split":{"segment_id":null}}'), 622),
            ("upper-case keys", lambda: start_split(x12, b'{"SPLIT":{"SEGMENT_ID":"ST"}}'), 0),
            ("mode 4", lambda: start_split(x12, AT_ST, 4), 616),
            ("mode -1", lambda: start_split(x12, AT_ST, -1), 616),
            ("malformed", lambda: start_split(x12, b'{"split":'), 501),
            ("segment_depth in quotes", lambda: start_split(x12, b'{"split":{"segment_id":"ST","segment_depth":"1"}}'),
             501),
            ("bad regex", lambda: start_split(x12, split_config("ST", validate={"regex": "("})), 501),
        ]
        for name, call, code in cases:
            with self.subTest(name):
                self.assertEqual(call(), code)

    def test_split_checks_its_pointers(self):
        length, json_length, done = i32(-1), i32(-1), ctypes.c_uint8(7)
        # No session comes first.
        self.assertEqual(lib.split(None, None, None), 623)
        x12 = interchange(order_set(b"0001"))
        self.assertEqual(start_split(x12, AT_ST), 0)
        for pointers in ((None, json_length, done), (length, None, done), (length, json_length, None)):
            with self.subTest(pointers=pointers):
                self.assertEqual(lib.split(*[ctypes.byref(p) if p is not None else None for p in pointers]), 627)
                self.assertEqual((length.value, json_length.value, done.value), (-1, -1, 7))
        # The refused calls read nothing.
        self.assertIn(b'"0001"', self.next_piece())

    def test_separator_failures_give_their_own_codes_and_keep_the_session(self):
        x12 = interchange(order_set(b"0001"), order_set(b"0002"))
        self.assertEqual(start_split(x12, AT_ST), 0)
        isa = ISA[:-1]
        cases = [
            ("no terminator after ISA16", isa, 404, "Can't determine segment delimiter in ISA"),
            ("a digit as element separator", ISA.replace(b"*", b"7"), 426, "Invalid Data Element Separator"),
            ("a letter as component separator", isa[:-1] + b"Q~" + GS, 427, "Invalid Component Element Separator"),
            ("a line feed inside the ISA", ISA.replace(b"*00*", b"*00\n*", 1) + GS, 428, "Invalid ISA segment"),
            ("no ISA", GS + ISA, 429, "Can't find ISA segment"),
            ("a NUL element separator", ISA.replace(b"*", b"\0") + GS, 501, "Invalid element separator"),
        ]
        for name, broken, code, text in cases:
            with self.subTest(name):
                before = len(self.logged())
                self.assertEqual(start_split(broken, AT_ST), code)
                self.assertEqual(self.logged()[before:], [text])
        # A session that could not be built replaces nothing.
        self.assertIn(b'"0001"', self.next_piece())
        self.assertIn(b'"0002"', self.next_piece())


class SplitErrorTest(SplitTest):
    def test_a_session_stays_stuck_on_its_first_recorded_error(self):
        text = "Segment not expected at this position"
        x12 = interchange(order_set(b"0001"), order_set(b"0002", b"ZZZ*1~N1*ZZ~"), order_set(b"0003"))
        self.assertEqual(start_split(x12, AT_ST), 0)
        self.assertIn(b'"0001"', self.next_piece())
        # The call that reads ZZZ, then every later one, well past the end.
        for call in range(20):
            with self.subTest(call=call):
                self.assertEqual(split(), (102, 0, 0, 0))
        self.assertEqual(self.logged(), [text] * 20)
        self.assertEqual(get_result(1)[0], 624)

    def test_a_failure_at_a_set_stays_stuck_with_its_code(self):
        self.assertEqual(set_map(model_map({"850:004010": None})), 0)
        x12 = interchange(order_set(b"0001"))
        self.assertEqual(start_split(x12, AT_ST), 0)
        for _ in range(3):
            self.assertEqual(split(), (201, 0, 0, 0))
        self.assertEqual(self.logged(),
                         ["Format not found in Sardune for format=X12 agency=ASC version=004010 message=850."] * 3)


class SplitFixtureTest(SplitTest):
    def test_the_pieces_put_back_give_the_document_of_parse(self):
        folder = os.path.join(FIXTURES, "x12")
        names = sorted(n for n in os.listdir(folder) if n.endswith(".x12"))
        self.assertGreater(len(names), 0)
        for name in names:
            x12 = fixture("x12", name)
            code, document, _, _ = parse(x12)
            models = models_of(x12)
            self.assertTrue(models, name)
            for segment_id, depth, loop_id, repeats in [p for m in models for p in split_points(m)]:
                with self.subTest(name, segment_id=segment_id, depth=depth, loop_id=loop_id):
                    config = split_config(segment_id, depth, loop_id)
                    result, pieces, rest, json_length = split_all(x12, config)
                    if code != 0:
                        # A faulty input sticks on the code that parse reports.
                        self.assertEqual(result, code)
                        continue
                    self.assertEqual((result, json_length), (0, 0))
                    if not repeats:
                        self.assertEqual((pieces, rest), ([], document))
                        continue
                    cut = [objects(p) for p in pieces]
                    self.assertTrue(all(c[0] == "{}" for c in cut))
                    remaining = iter(cut)
                    reference = objects(document)
                    self.assertEqual(put_back(objects(rest), reference, remaining), reference)
                    self.assertIsNone(next(remaining, None), "pieces left over")


if __name__ == "__main__":
    unittest.main()
