#!/usr/bin/env python3
"""Validates what zan_DescribeJson writes against docs/zanmediainfo.schema.json,
for every file under tests/media and for files that fail in each way, and
checks that the schema names every attribute key and failure reason of the
public header with its value type. The objects are read from the command's
--json output, which is the export's text line by line (so that this runs
under the sanitizers too, in the instrumented command).

Usage: check_schema.py ZANMEDIAINFO SCHEMA HEADER MEDIA_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import jsonschema

COMMAND = SCHEMA = HEADER = MEDIA = None


def describe(paths):
    """One object per path, in order, as the library wrote it."""
    proc = subprocess.run([COMMAND, "--json", "--", *paths], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=600)
    lines = proc.stdout.decode("utf-8").splitlines()
    assert len(lines) == len(paths), proc.stderr.decode("utf-8", "replace")
    return [json.loads(line) for line in lines]


def media_files(root):
    files = []
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        files.extend(os.path.join(folder, n) for n in sorted(names))
    return files


class SchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(SCHEMA, encoding="utf-8") as f:
            cls.schema = json.load(f)
        jsonschema.Draft7Validator.check_schema(cls.schema)
        cls.validator = jsonschema.Draft7Validator(cls.schema)

    def check(self, paths):
        objects = describe(paths)
        for path, obj in zip(paths, objects):
            errors = sorted(self.validator.iter_errors(obj), key=lambda e: list(e.path))
            self.assertEqual([], ["%s: %s" % ("/".join(map(str, e.path)), e.message) for e in errors], path)
        return objects

    def test_every_test_file(self):
        files = media_files(MEDIA)
        self.assertGreater(len(files), 50)
        described = 0
        for path, obj in zip(files, self.check(files)):
            self.assertEqual(obj["path"], path)
            self.assertEqual(obj["size"], os.path.getsize(path))
            described += obj["has_info"]
        self.assertGreater(described, 50)

    def test_files_that_fail(self):
        with tempfile.TemporaryDirectory() as work:
            def write(name, data):
                path = os.path.join(work, name)
                with open(path, "wb") as f:
                    f.write(data)
                return path
            cases = {
                os.path.join(work, "missing.mp4"): "not_found",
                work: "not_a_file",
                write("notes.txt", b"hello"): "not_recognised",
                shutil.copy(os.path.join(MEDIA, "sample.wav"), os.path.join(work, "sound.bin")): "not_recognised",
                write("damaged.wav", bytes(64)): "unreadable",
                write("show.wtv", bytes(64)): "unreadable",
            }
            for (path, reason), obj in zip(cases.items(), self.check(list(cases))):
                self.assertEqual(obj["error"]["reason"], reason, path)
                self.assertFalse(obj["has_info"])

    def test_schema_names_every_key_and_reason_of_the_header(self):
        with open(HEADER, encoding="utf-8") as f:
            header = f.read()

        def section(start, end):
            return header[header.index(start):header.index(end)]

        types = {"BOOL": "bool", "U16": "u16", "U32": "u32", "U64": "u64", "DOUBLE": "double", "GUID": "guid",
                 "STRING": "string", "BLOB": "blob"}
        attributes = self.schema["properties"]["attributes"]
        named = {name: prop["$ref"].rsplit("/", 1)[1] for name, prop in attributes["properties"].items()}
        keys = re.findall(r"X\((\w+), (\d+), ZAN_ATTR_(\w+)\)",
                          section("#define ZAN_ATTRIBUTE_KEYS", "#define ZAN_DECLARE_KEY") +
                          section("#define ZAN_FILE_FACT_KEYS", "#define ZAN_MAX_ITEMS"))
        # Keys 7 and 8 are u32 in AVI files and u64 in the ASF family.
        wide = {"KeyVideoDuration", "KeyAudioDuration"}
        self.assertEqual(named, {n: "u64" if n in wide else types[t] for n, _, t in keys})
        items = re.findall(r"X\((\w+), (\d+), ZAN_ATTR_(\w+), (\w+)\)",
                           section("#define ZAN_ITEM_FACT_KEYS", "#define ZAN_DECLARE_FACT_KEY"))
        patterns = {re.match(r"\^(\w+)\\\[", p).group(1): prop["$ref"].rsplit("/", 1)[1]
                    for p, prop in attributes["patternProperties"].items() if p.startswith("^Key")}
        self.assertEqual(patterns, {n: types[t] for n, _, t, _ in items})
        for p in attributes["patternProperties"]:
            for index, ok in ((0, True), (255, True), (256, False), (7, True)):
                name = "KeyLanguage[%d]" % index
                if p.startswith("^KeyLanguage"):
                    self.assertEqual(bool(re.match(p, name)), ok, name)
        reasons = re.findall(r'X\(\w+, \d+, "(\w+)", "[^"]*"\)', section("#define ZAN_FAILURE_REASONS",
                                                                          "#define ZAN_DECLARE_FAILURE"))
        self.assertEqual(["none"] + self.schema["properties"]["error"]["properties"]["reason"]["enum"], reasons)


if __name__ == "__main__":
    COMMAND, SCHEMA, HEADER, MEDIA = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main(verbosity=1)
