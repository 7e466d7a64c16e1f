"""Validation through libx12.so: "parse" and split sessions in mode 2 put the
validation-result JSON behind the translation JSON."""
import json
import os
import unittest

from test_split import objects, put_back
from x12lib import FIXTURES, LoggedTestCase, fixture, model_map, parse, set_map, split_all, split_config

ISA = b"ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*T*:~"
GS = b"GS*PO*SENDER*RECEIVER*20240115*1030*1*X*004010~"
CLEAN = {"errors": [], "errors_count": 0, "data_count": 16}


def order(body, se=None, ge=b"GE*1*1~", iea=b"IEA*1*000000001~"):
    """A purchase order of the po850 fixture model around `body`."""
    count = body.count(b"~") + 3
    se = se or b"SE*%d*0001~" % count
    return ISA + GS + b"ST*850*0001~BEG*00*SA*PO-1*20240115~" + body + se + ge + iea


def records(result):
    return [(e["index"], e["element_index"], e["composite_index"], e["repetition_index"], e["code"], e["message"])
            for e in result["errors"]]


class ParseValidationTest(LoggedTestCase):
    def validate(self, x12, config=None):
        code, output, total, json_length = parse(x12, 2, config)
        self.assertEqual(code, 0)
        self.assertEqual(total, len(output))
        mode1 = parse(x12, 1, config)
        # The translation JSON is mode 1's, byte for byte; the validation
        # result follows it directly.
        self.assertEqual(output[:json_length], mode1[1])
        return json.loads(output[json_length:])

    def test_a_clean_input_gives_no_errors_and_no_ack(self):
        self.assertEqual(self.validate(fixture("x12", "po850_basic.x12")), CLEAN)

    def test_validation_errors_come_sorted_with_their_messages(self):
        x12 = order(b"PO1*1*X*EA~", se=b"SE*9*0001~", ge=b"GE*1*7~")
        self.assertEqual(records(self.validate(x12)), [
            (5, 2, 1, 1, 30, "Invalid decimal value"),
            (6, 0, 0, 0, 204, "Number of included segments does not match actual count"),
            (7, 0, 0, 0, 304, "Group control number in the functional group header and trailer do not agree"),
        ])

    def test_the_configuration_sets_the_check_level_and_the_limit(self):
        x12 = order(b"PER*BD*JANE*TE~PO1*1*X*EA~", se=b"SE*9*0001~")
        level2 = self.validate(x12)
        self.assertEqual([r[4] for r in records(level2)], [30, 204])
        # Level 4 adds PER's syntax rule P0304.
        level4 = self.validate(x12, b'{"validate":{"snip_level":4}}')
        self.assertEqual([r[:5] for r in records(level4)], [(5, 4, 1, 0, 44), (6, 2, 1, 1, 30), (7, 0, 0, 0, 204)])
        limited = self.validate(x12, b'{"validate":{"max_errors":1}}')
        self.assertEqual([r[4] for r in records(limited)], [30])

    def test_a_parse_error_is_the_result_code_in_mode_2_too(self):
        x12 = order(b"ZZZ*1~PO1*1*1~")
        self.assertEqual(parse(x12, 2)[:2], (102, None))
        self.assertEqual(self.logged()[-1], "Segment not expected at this position")

    def test_a_model_that_cannot_be_had_aborts_the_validation(self):
        folder = os.path.abspath(os.path.join(FIXTURES, "models"))
        entry = {"type": 1, "name": "missing.json", "location": folder}
        self.assertEqual(set_map(model_map({"850:004010": entry})), 0)
        x12 = fixture("x12", "po850_basic.x12")
        self.assertEqual(parse(x12, 1)[0], 503)
        self.assertEqual(parse(x12, 2)[:2], (501, None))
        self.assertEqual(self.logged()[-1], "Validation was aborted due to critical parsing errors.")


class CriticalFailureTest(LoggedTestCase):
    def test_a_failure_of_the_validator_aborts_parse_while_a_session_reports_its_first_error(self):
        # ZZZ is not expected (102); the second group's GS has no version,
        # which the validator cannot open a group without (recorded as 501).
        x12 = (ISA + GS + b"ST*850*0001~BEG*00*SA*PO-1*20240115~ZZZ*1~PO1*1*1~SE*5*0001~GE*1*1~"
               b"GS*PO*SENDER*RECEIVER*20240115*1030*2*X~GE*0*2~IEA*2*000000001~")
        self.assertEqual(parse(x12, 1)[0], 102)
        self.assertEqual(parse(x12, 2)[:2], (501, None))
        self.assertEqual(self.logged()[-1], "Validation was aborted due to critical parsing errors.")
        self.assertEqual(split_all(x12, split_config("ST"), 2)[0], 102)


class SplitValidationTest(LoggedTestCase):
    def test_the_last_call_carries_the_validation_result_behind_the_rest(self):
        for name in ("po850_then_claim837", "po850_two_interchanges"):
            x12 = fixture("x12", name + ".x12")
            _, expected, _, expected_json_length = parse(x12, 2)
            reference = objects(expected[:expected_json_length])
            for config in (split_config("ST"), split_config("PO1", 1)):
                with self.subTest(name, config=config):
                    code, pieces, last, json_length = split_all(x12, config, 2)
                    self.assertEqual(code, 0)
                    # Only the last call carries the validation result, and
                    # the pieces put back give the translation of parse.
                    self.assertTrue(all(objects(p)[0] == "{}" for p in pieces))
                    remaining = iter(objects(p) for p in pieces)
                    self.assertEqual(put_back(objects(last[:json_length]), reference, remaining), reference)
                    self.assertIsNone(next(remaining, None), "pieces left over")
                    self.assertEqual(last[json_length:], expected[expected_json_length:])


if __name__ == "__main__":
    unittest.main()
