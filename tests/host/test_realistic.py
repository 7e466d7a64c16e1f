"""End to end through libx12.so on the realistic models of the shared models
folder: generated interchanges that validate cleanly, faulty copies of them
against hand-checked golden files (the validation result of mode 2 and the
acknowledgment of mode 3), the acknowledgment parsed back as X12, and split
sessions in modes 2 and 3. Skipped, and said so, when the folder is absent.

The folder is looked for beside the repository (../shared/models);
X12_MODELS_DIR says where else. The interchanges come from x12_generate
(X12_GENERATE names it; the build puts it in build/tests)."""
import ctypes
import datetime
import functools
import json
import os
import subprocess
import unittest

from test_split import objects, put_back, split_points
from x12lib import FIXTURES, LoggedTestCase, i32, lib, parse, set_map, split_all, split_config

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.abspath(os.environ.get("X12_MODELS_DIR") or os.path.join(HERE, "..", "..", "..", "shared", "models"))
GENERATE = os.environ.get("X12_GENERATE") or os.path.join(HERE, "..", "..", "build", "tests", "x12_generate")
GOLDEN = os.path.join(FIXTURES, "realistic")

# Map key, model file; the 837 and 850 are what the inputs hold, the 999
# and 997 what their acknowledgments are parsed back with.
MODEL_FILES = {
    "837:005010X222A1": "837.5010.X222.A1.json",
    "850:004010": "850.4010.X12.json",
    "999:005010X231A1": "999.5010X231.A1.json",
    "997:004010": "997.4010.json",
}
HAVE_MODELS = all(os.path.isfile(os.path.join(MODELS, name)) for name in MODEL_FILES.values())
needs_models = unittest.skipUnless(HAVE_MODELS, "the shared models are not in " + MODELS)

# ST01, version (GS08, and ST03 where the model has one), GS01.
KINDS = {"837": ("837", "005010X222A1", "HC"), "850": ("850", "004010", "PO")}
GEN997 = b'{"ack":{"gen997":true}}'


def model_path(kind):
    return os.path.join(MODELS, MODEL_FILES["%s:%s" % (kind, KINDS[kind][1])])


@functools.lru_cache(maxsize=None)
def generated(kind, seed, count, level=2):
    """An interchange of `count` sets walked from `seed` that validates cleanly
    at check level `level`."""
    st01, version, gs01 = KINDS[kind]
    run = subprocess.run([GENERATE, model_path(kind), st01, version, str(seed), str(count), gs01, "2", str(level)],
                         capture_output=True, check=False)
    assert run.returncode == 0, run.stderr.decode(errors="replace")
    return run.stdout


# A few interchanges per model keep the suite fast (it also runs under ASan).
CLEAN = [("837", 1, 2), ("837", 5, 1), ("850", 1, 2)]


def segments(x12):
    """The segments of an input whose terminator is "~", without it."""
    return [s.strip() for s in x12.decode("utf-8").split("~") if s.strip()]


def valid_date(text):
    try:
        datetime.datetime.strptime(text, "%y%m%d")
        return True
    except ValueError:
        return False


def ack_lines(test, ack, element="*"):
    """The acknowledgment one segment a line, each ended by its terminator,
    its date and time fields (ISA09, ISA10, GS04, GS05) checked by form and
    then written as yyMMdd and hhmm, as the golden files have them."""
    lines = []
    for segment in ack.split("~")[:-1]:
        values = segment.split(element)
        fields = {"ISA": (9, 10), "GS": (4, 5)}.get(values[0])
        if fields:
            date, time = values[fields[0]], values[fields[1]]
            test.assertRegex(date, r"^\d{6}$", segment)
            test.assertTrue(valid_date(date), segment)
            test.assertRegex(time, r"^([01]\d|2[0-3])[0-5]\d$", segment)
            values[fields[0]], values[fields[1]] = "yyMMdd", "hhmm"
        lines.append(element.join(values) + "~\n")
    test.assertTrue(ack.endswith("~"), ack[-20:])
    return "".join(lines)


class RealisticTest(LoggedTestCase):
    """Installs the map of the shared models."""

    def setUp(self):
        super().setUp()
        maps = {key: {"type": 1, "name": name, "location": MODELS} for key, name in MODEL_FILES.items()}
        self.assertEqual(set_map(json.dumps({"maps": maps}).encode()), 0)

    def parse(self, x12, mode, config=None):
        """One "parse" call into a buffer that is large enough (binding the
        837 model is most of a call, and slow under the sanitizers): the
        translation and, in modes 2 and 3, the validation result."""
        capacity = 64 * len(x12) + (1 << 16)
        output = ctypes.create_string_buffer(capacity)
        total, json_length = i32(-1), i32(-1)
        code = lib.parse(x12, len(x12), mode, config, len(config) if config else 0, output, capacity,
                         ctypes.byref(total), ctypes.byref(json_length))
        self.assertEqual(code, 0)
        data = output.raw[:total.value]
        if mode == 1:
            return data, b""
        return data[:json_length.value], data[json_length.value:]

    def validate(self, x12, mode=2, config=None):
        return self.parse(x12, mode, config)[1]

    def acknowledgment(self, x12, config=None):
        return json.loads(self.validate(x12, 3, config))["ack"]


@needs_models
class CleanInputTest(RealisticTest):
    def test_generated_interchanges_validate_cleanly(self):
        for kind, seed, count in CLEAN:
            with self.subTest(kind=kind, seed=seed):
                x12 = generated(kind, seed, count)
                all_segments = segments(x12)
                self.assertEqual(sum(s.startswith("ST*") for s in all_segments), count)
                expected = {"errors": [], "errors_count": 0, "data_count": len(all_segments)}
                translation, result = self.parse(x12, 2)
                # The translation in front of the result is mode 1's.
                self.assertEqual(translation, self.parse(x12, 1)[0])
                self.assertEqual(json.loads(result), expected)
                result = json.loads(self.validate(x12, 3))
                ack = result.pop("ack")
                self.assertEqual(result, expected)
                # One group, every set accepted and none listed.
                _, version, gs01 = KINDS[kind]
                self.assertEqual(ack_lines(self, ack), "".join(line + "~\n" for line in [
                    "ISA*00*          *00*          *ZZ*RECEIVER       *ZZ*SUBMITTER      *yyMMdd*hhmm*^*00501"
                    "*000000001*0*P*:",
                    "GS*FA*RECEIVER*SUBMITTER*yyMMdd*hhmm*1*X*005010X231A1",
                    "ST*999*0001*005010X231A1",
                    "AK1*%s*1*%s" % (gs01, version),
                    "AK9*A*%d*%d*%d" % (count, count, count),
                    "SE*4*0001",
                    "GE*1*1",
                    "IEA*1*000000001",
                ]))

    def test_interchanges_walked_for_level_4_keep_the_syntax_rules(self):
        config = b'{"validate":{"snip_level":4}}'
        for kind, seed, count in CLEAN:
            with self.subTest(kind=kind, seed=seed):
                x12 = generated(kind, seed, count, 4)
                expected = {"errors": [], "errors_count": 0, "data_count": len(segments(x12))}
                self.assertEqual(json.loads(self.validate(x12, 2, config)), expected)
                # Those walked for level 2 break some: the check is not idle.
                codes = {e["code"] for e in json.loads(self.validate(generated(kind, seed, count), 2, config))["errors"]}
                self.assertTrue(codes and codes <= {44, 45, 46, 47, 48}, codes)

    def test_a_parse_error_is_the_result_in_modes_2_and_3(self):
        lines = generated("837", 1, 2).split(b"\n")
        # Behind BHT: a segment the model does not know, one whose qualifier
        # no NM1 of the model takes, an ST while the set is open.
        for fault, code in ((b"ZZZ*1~", 102), (b"NM1*ZZ*1*JOHNSON~", 102), (b"ST*837*1009*005010X222A1~", 430)):
            broken = b"\n".join(lines[:4] + [fault] + lines[4:])
            with self.subTest(fault=fault):
                for mode in (1, 2, 3):
                    self.assertEqual(parse(broken, mode)[:2], (code, None))


# Each family: its faulty input, and the acknowledgments it has golden
# files for (999 by default, 997 with "gen997"). Every record and segment
# of the golden files was checked by hand; tests/fixtures/README.md tells
# how each input was made and what is wrong in it.
FAMILIES = [
    ("order850_values", ("999",)),
    ("claim837_values", ("999",)),
    ("claim837_elements", ("999", "997")),
    ("claim837_occurrence", ("999",)),
    ("claim837_envelope", ("999", "997")),
    ("claim837_hierarchy", ("999",)),
    ("claim837_sequence", ("999",)),
]


def golden(name):
    with open(os.path.join(GOLDEN, name), "rb") as f:
        return f.read()


@needs_models
class GoldenTest(RealisticTest):
    def test_each_fault_family_gives_its_golden_result_and_acknowledgments(self):
        for name, acks in FAMILIES:
            x12 = golden(name + ".x12")
            expected = objects(golden(name + ".json"))
            with self.subTest(name):
                self.assertEqual(objects(self.validate(x12)), expected)
                for kind in acks:
                    config = GEN997 if kind == "997" else None
                    result = objects(self.validate(x12, 3, config))
                    # Mode 3 adds the acknowledgment, last, to mode 2's result.
                    self.assertEqual(result[1][:-1], expected[1])
                    self.assertEqual(result[1][-1][0], "ack")
                    self.assertEqual(ack_lines(self, result[1][-1][1]), golden(name + "." + kind).decode("utf-8"))

    def test_other_separators_give_the_same_result_and_acknowledge_in_them(self):
        # No value of the inputs holds | or >.
        for name, _ in FAMILIES:
            x12 = golden(name + ".x12").replace(b"*", b"|").replace(b":", b">").replace(b"~\n", b"~\r\n")
            with self.subTest(name):
                self.assertEqual(objects(self.validate(x12)), objects(golden(name + ".json")))
                ack = self.acknowledgment(x12)
                self.assertNotIn("*", ack)
                self.assertEqual(ack_lines(self, ack, "|").replace("|", "*").replace(">", ":"),
                                 golden(name + ".999").decode("utf-8"))


# The acknowledgments of 850s do not parse back: the shared 999 and 997 are
# models of health-care acknowledgments, whose AK101 and AK201 lists hold
# no purchase order.
PARSE_BACK = [("837", 1, 2), ("837", 5, 1)]


@needs_models
class AcknowledgmentParseBackTest(RealisticTest):
    def inputs(self):
        for kind, seed, count in PARSE_BACK:
            yield "generated %s %d" % (kind, seed), generated(kind, seed, count), True
        for name, _ in FAMILIES:
            if name.startswith("claim837"):
                yield name, golden(name + ".x12"), False

    def test_the_acknowledgment_parses_back_with_consistent_counts(self):
        for name, x12, clean in self.inputs():
            # An AK2 loop for each accepted set, too, where all are.
            for config in (None, GEN997) + ((b'{"ack":{"gen_for_valid":true}}',) if clean else ()):
                with self.subTest(name, config=config):
                    ack = self.acknowledgment(x12, config).encode("utf-8")
                    self.check_counts(json.loads(self.parse(ack, 1)[0]), segments(ack))
                    result = json.loads(self.validate(ack))
                    # Its segments, sets, groups and interchanges are sound.
                    # What the shared models find in its element values
                    # (loop ids longer than IK303 takes, a composite's
                    # reference in IK402, the 5010 forms in a 997 of 004010)
                    # follows from how the acknowledgment is written.
                    self.assertEqual([e for e in result["errors"] if e["code"] >= 100], [])
                    if clean:
                        self.assertEqual(result["errors"], [])

    def check_counts(self, document, all_segments):
        """IEA01 counts the groups, GE01 the sets, SE01 the segments of its
        set; the control numbers of each header and trailer agree."""
        counts, inside = [], False  # the segments of each set in the text, ST to SE
        for segment in all_segments:
            if segment.startswith("ST*"):
                counts.append(0)
                inside = True
            if inside:
                counts[-1] += 1
            inside = inside and not segment.startswith("SE*")
        counted = iter(counts)
        for interchange in document:
            # A TA1 stands in the "Groups" array as an object of its own.
            groups = [group for group in interchange["Groups"] if "GS" in group]
            self.assertEqual(interchange["IEA"]["NumberOfIncludedGroups_1"], str(len(groups)))
            self.assertEqual(interchange["ISA"]["InterchangeControlNumber_13"],
                             interchange["IEA"]["InterchangeControlNumber_2"])
            for group in groups:
                self.assertEqual(group["GE"]["NumberOfIncludedSets_1"], str(len(group["Transactions"])))
                self.assertEqual(group["GS"]["GroupControlNumber_6"], group["GE"]["GroupControlNumber_2"])
                for transaction in group["Transactions"]:
                    header = transaction["ST_TransactionSetHeader"]
                    trailer = transaction["SE_TransactionSetTrailer"]
                    self.assertEqual(header["TransactionSetControlNumber_2"], trailer["TransactionSetControlNumber_2"])
                    self.assertEqual(trailer["NumberOfIncludedSegments_1"], str(next(counted)))
        self.assertIsNone(next(counted, None), "sets in the text that the translation lacks")


@needs_models
class RealisticSplitTest(RealisticTest):
    def setUp(self):
        self.assertEqual(lib.clear_cache(), 0)
        super().setUp()

    def tearDown(self):
        lib.clear_cache()
        super().tearDown()

    def test_the_last_call_carries_the_validation_result_of_parse(self):
        loops = {"837": ("HL", "LX"), "850": ("PO1", "N1")}
        for kind, name, x12 in (("837", "generated 837", generated("837", 1, 2)),
                                ("850", "generated 850", generated("850", 1, 2)),
                                ("837", "claim837_envelope", golden("claim837_envelope.x12")),
                                ("850", "order850_values", golden("order850_values.x12"))):
            # ST, and the outermost repeating loop of a few triggers; an
            # input need not hold all of them.
            points = {"ST": 0}
            for tag, depth, loop_id, repeats in split_points(model_path(kind)):
                if tag in loops[kind] and loop_id is None and repeats:
                    points[tag] = min(depth, points.get(tag, depth))
            cut = set()
            for mode, members in ((2, {}), (3, {}), (3, {"validate": {}, "ack": {"gen997": True}})):
                # "parse" ignores "split": one call serves every point.
                translation, result = self.parse(x12, mode, split_config("ST", **members))
                reference = objects(translation)
                for tag, depth in points.items():
                    config = split_config(tag, depth, **members)
                    with self.subTest(name, segment_id=tag, depth=depth, mode=mode, config=members):
                        code, pieces, last, json_length = split_all(x12, config, mode)
                        self.assertEqual(code, 0)
                        if pieces:
                            cut.add(tag)
                        # Only the last call carries the result, behind the
                        # rest of the document; the pieces put back give
                        # parse's.
                        cut_pieces = [objects(p) for p in pieces]
                        self.assertTrue(all(p[0] == "{}" for p in cut_pieces))
                        remaining = iter(cut_pieces)
                        self.assertEqual(put_back(objects(last[:json_length]), reference, remaining), reference)
                        self.assertIsNone(next(remaining, None), "pieces left over")
                        self.assertEqual(self.comparable(last[json_length:]), self.comparable(result))
            self.assertIn("ST", cut, name)
            self.assertGreater(len(cut), 1, name + ": no loop was cut")

    def comparable(self, result):
        """A validation result with its acknowledgment's dates and times
        checked by form and set aside: the two calls may straddle a minute."""
        result = json.loads(result)
        if "ack" in result:
            result["ack"] = ack_lines(self, result["ack"])
        return result


if __name__ == "__main__":
    unittest.main()
