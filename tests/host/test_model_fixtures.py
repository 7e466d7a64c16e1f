"""The model fixtures are generated from their outlines: each committed
.json must be what outline_to_model.py makes of its .outline today."""
import json
import os
import pathlib
import sys
import unittest

FIXTURES = pathlib.Path(os.environ.get("X12_FIXTURES", pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
sys.dont_write_bytecode = True
sys.path.insert(0, str(FIXTURES))

import outline_to_model  # noqa: E402


class ModelFixturesTest(unittest.TestCase):
    def outlines(self):
        found = sorted((FIXTURES / "models").glob("*.outline"))
        self.assertTrue(found, "no outlines")
        return found

    def test_json_matches_its_outline(self):
        for outline in self.outlines():
            with self.subTest(outline.name):
                target = outline.with_suffix(".json")
                self.assertTrue(target.exists(), f"{target.name} is not committed")
                self.assertEqual(target.read_text(encoding="utf-8"), outline_to_model.convert(outline),
                                 f"{target.name} is stale: run python3 tests/fixtures/outline_to_model.py")

    def test_json_is_the_compact_form(self):
        for outline in self.outlines():
            with self.subTest(outline.name):
                text = outline.with_suffix(".json").read_text(encoding="utf-8")
                self.assertEqual(text, json.dumps(json.loads(text), separators=(",", ":"), ensure_ascii=False))
                model = json.loads(text)
                self.assertEqual(list(model), ["Codes", "Elements", "Composites", "Segments", "Groups",
                                               "Messages", "Terms", "Rules", "OrdinalIndex"])
                term = next(iter(model["Terms"].values()))
                self.assertEqual(list(term), ["Id", "L", "T", "O", "P", "U", "R", "D", "PId"])

    def test_outline_errors_are_reported(self):
        cases = [
            ("first-ordinal 42\nmessage k\nstructure\n  X M 1 X\nsegment X tag=X\n", "above the envelope"),
            ("message k\nordinal-index 100\nsegment X tag=X\nstructure\n  X M 1 X\n", "ordinal-index"),
            ("message k\nstructure\n  Y M 1 Y\n", "no segment"),
            ("message k\nsegment X tag=X\nstructure\n  loop L M 1 L\n    loop M M 1 M\n      X M 1 X\n",
             "trigger segment"),
            ("structure\n", "no message"),
            ("message k\nsegment X tag=X\nstructure\n  loop L M 1 L\n    X M 1 X\n    again nope\n",
             "no term labelled"),
            ("message k\nsegment X tag=X\nstructure\n  X M 1 X @x\n  again x\n", "inside a loop or group"),
        ]
        for text, message in cases:
            with self.subTest(message):
                builder = outline_to_model.Builder("t")
                with self.assertRaises(outline_to_model.OutlineError) as caught:
                    builder.read(outline_to_model.parse_lines(text, "t"))
                    builder.build()
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
