#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets from the test fixtures.

    seed_corpus.py CORPUS_DIR [TARGET...]

Each target gets CORPUS_DIR/TARGET/, holding seed-* files (rewritten on
every run) beside whatever the fuzzer added. Option bytes come first, as
the targets read them: the mode byte (0 translates; 1 and 2 validate and
acknowledge), for split also the cut, for build the postfix.
"""
import json
import pathlib
import sys

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures"


def fixtures(folder, pattern):
    return [p.read_bytes() for p in sorted((FIXTURES / folder).glob(pattern))]


ISA = (b'"ISA":{"A_1":"00","A_2":"          ","A_3":"00","A_4":"          ","A_5":"ZZ","A_6":"S",'
       b'"A_7":"ZZ","A_8":"R","A_9":"240101","A_10":"1200","A_11":"^","A_12":"00501",'
       b'"A_13":"000000001","A_14":"0","A_15":"T","A_16":":"}')


def document(body):
    return b'[{"SegmentDelimiter":"~","DataElementDelimiter":"*",' + ISA + body + b"}]"


def x12_inputs():
    return fixtures("x12", "*.x12") + [(FIXTURES / "json" / "purchase_order_850.x12").read_bytes()]


def json_documents():
    return fixtures("json", "*.json") + [
        document(b',"N1":{"A_1":"x","A_3":"z"}'),
        document(b',"N1":{"C_1":{"A_1":"x","B_3":"y"},"D_2":["p","q"]}'),
        document(b',"N1":[{"A_1":"x"},{"A_2":"y"}],"Model":null'),
    ]


def seeds(target):
    if target == "parse":
        return [bytes([mode]) + x12 for x12 in x12_inputs() for mode in (0, 1, 2)]
    if target == "split":
        return [bytes([0, cut]) + x12 for x12 in x12_inputs() for cut in (0, 1, 2, 3, 5, 6, 8, 15, 31)]
    if target == "build":
        return [bytes([postfix]) + doc for doc in json_documents() for postfix in (0, 2)]
    if target == "merge":
        return json_documents()
    if target == "model":
        return [bytes([options]) + model for model in fixtures("models", "*.json") for options in (0, 12, 24)]
    if target == "model_binding":
        return list(fixtures("models", "*.json"))
    if target == "set_map":
        entry = {"type": 1, "name": "po850.json", "location": "."}
        maps = [
            {"maps": {"850:004010": entry, "837:005010X222A1": dict(entry, name="claim837.json")}},
            {"Default": "", "MAPS": {"850:004010": entry}},
            {"maps": {"850:004010": None}},
            {"maps": {"850:004010": dict(entry, type=2)}},
            {"maps": {"850:004010": dict(entry, name="")}},
            {"maps": {"850:004010": dict(entry, location="")}},
            {"maps": {"850:004010": dict(entry, name="missing.json")}},
            {"default": "key", "maps": {}},
        ]
        return [json.dumps(m).encode() for m in maps] + [b"null", b"{}"]
    if target == "parse_config":
        configs = [
            {},
            {"split": {"segment_id": "ST"}},
            {"split": {"segment_id": "N1", "segment_depth": 1, "loop_id": "N1"}},
            {"validate": {"snip_level": 3, "max_errors": 5, "skip_hl_seq": True, "skip_seq_count": False}},
            {"validate": {"regex": "^[A-Z0-9 ]*$", "date_format": "yyyyMMdd", "time_format": "HHmm"}},
            {"ack": {"gen997": True, "ak901_p": True, "gen_for_valid": True, "supress_ta1": False}},
            {"SPLIT": {"Segment_Id": "PO1", "SEGMENT_DEPTH": 1}, "validate": None},
        ]
        texts = [json.dumps(c).encode() for c in configs] + [b"null", b"{\"validate\":{\"regex\":\"(\"}}"]
        return [bytes([mode]) + text for text in texts for mode in (0, 1, 2)]
    raise SystemExit(f"no seeds for {target}")


def main(argv):
    corpus = pathlib.Path(argv[0])
    targets = argv[1:] or ["parse", "split", "build", "merge", "set_map", "parse_config", "model", "model_binding"]
    for target in targets:
        folder = corpus / target
        folder.mkdir(parents=True, exist_ok=True)
        for i, seed in enumerate(seeds(target)):
            (folder / f"seed-{i:03d}").write_bytes(seed)


if __name__ == "__main__":
    main(sys.argv[1:])
