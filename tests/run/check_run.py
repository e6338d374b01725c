#!/usr/bin/env python3
"""Runs the command or the example host on a bundled media file and checks
what it prints, natively or under an emulator (Wine for the Windows build).

  check_run.py [--emulator WRAPPER] [--windows] [--copy-as NAME] \
      --kind cli|host --code N --duration MS PROGRAM FILE

--windows passes the file with a drive (Z: is the host's root under Wine),
--copy-as first copies FILE to NAME in the current folder (non-ASCII names).
Windows programs end lines with CRLF; both line ends are accepted.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys


def run(cmd):
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
    out = proc.stdout.decode("utf-8", errors="replace").replace("\r\n", "\n")
    err = proc.stderr.decode("utf-8", errors="replace").replace("\r\n", "\n")
    return proc.returncode, out, err


def pairs(value, key=""):
    """All (key, value) pairs of a JSON document, at any depth."""
    if isinstance(value, dict):
        for k, v in value.items():
            yield from pairs(v, k)
    elif isinstance(value, list):
        for v in value:
            yield from pairs(v, key)
    else:
        yield key, value


def check_json(out, code, duration):
    lines = [line for line in out.split("\n") if line.strip()]
    docs = [json.loads(line) for line in lines]
    found = list(pairs(docs))
    code_keys = {"code", "mediatype", "mediatypecode", "type", "typecode"}
    has_code = any(k.lower() in code_keys and v == code and not isinstance(v, bool) for k, v in found)
    has_duration = any("duration" in k.lower() and v == duration for k, v in found)
    return has_code and has_duration


def check_attributes(out, wanted):
    """Every NAME=VALUE of wanted holds in the first JSON document's attributes."""
    if not wanted:
        return True
    doc = json.loads([line for line in out.split("\n") if line.strip()][0])
    attributes = doc.get("attributes", {})
    for item in wanted:
        name, _, value = item.partition("=")
        got = attributes.get(name)
        if isinstance(got, dict):
            got = got.get("length")
        if str(got) != value:
            print("attribute %s: expected %r, got %r" % (name, value, got))
            return False
    return True


def check_text(out, code, duration):
    number = r"(?<![\d.]){}(?![\d.])"
    return (re.search(number.format(code), out) is not None
            and re.search(number.format(duration), out) is not None)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--emulator", default="")
    ap.add_argument("--windows", action="store_true")
    ap.add_argument("--copy-as", default="")
    ap.add_argument("--kind", choices=["cli", "host"], required=True)
    ap.add_argument("--code", type=int, required=True)
    ap.add_argument("--duration", type=int, required=True)
    ap.add_argument("--expect", action="append", default=[], help="a line the output must hold")
    ap.add_argument("--attr", action="append", default=[],
                    help="NAME=VALUE: a JSON attribute that must hold VALUE (a blob: its length)")
    ap.add_argument("program")
    ap.add_argument("file")
    args = ap.parse_args()

    path = os.path.abspath(args.file)
    if args.copy_as:
        shutil.copyfile(path, args.copy_as)
        path = os.path.abspath(args.copy_as)
    if args.windows:
        path = "Z:" + path
    prefix = [args.emulator] if args.emulator else []

    ok = False
    if args.kind == "cli":
        # The JSON report when the command has one, its text report otherwise.
        rc, out, err = run(prefix + [args.program, "--json", path])
        try:
            ok = rc == 0 and check_json(out, args.code, args.duration) and check_attributes(out, args.attr)
            shown = "--json"
        except ValueError:
            rc, out, err = run(prefix + [args.program, path])
            ok = rc == 0 and check_text(out, args.code, args.duration)
            shown = "text"
    else:
        rc, out, err = run(prefix + [args.program, path])
        lines = out.split("\n")
        want = ["media type: %d" % args.code, "duration: %d ms" % args.duration] + args.expect
        ok = rc == 0 and all(w in lines for w in want)
        shown = "host"

    print("%s report of %s (exit %d):\n%s" % (shown, path, rc, out))
    if err:
        print("stderr:\n" + err)
    if not ok:
        print("FAILED: expected media type %d and duration %d ms" % (args.code, args.duration))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
