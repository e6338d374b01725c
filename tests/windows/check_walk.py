#!/usr/bin/env python3
"""The Windows command's folder walk, under Wine: zanmediainfo.exe --json -r
over a generated tree gives one line per file in the order of the sorted
paths, the same on several threads; a link back into the tree (which Wine
shows as a plain folder) is caught by the folders' identities and reported,
not walked round; and --skip-known gives unchanged files their earlier line.

    check_walk.py --emulator WRAPPER WINDOWS_OUT
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile

NAMES = ["b.wav", "a/z.wav", "a.wav", "a b.wav", "Z.wav", "a-/x.wav", "c/d.wav", "c/d/y.wav",
         "\u00e9t\u00e9/\u97f3.wav"] + ["deep/%d/%02d.wav" % (i % 5, i) for i in range(40)]


def wav_bytes(rate):
    data = bytes(200)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def run(emulator, command, *args):
    proc = subprocess.run([emulator, command, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return proc.returncode, proc.stdout.decode("utf-8"), proc.stderr.decode("utf-8")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--emulator", required=True)
    ap.add_argument("windows_out")
    a = ap.parse_args()
    command = os.path.join(a.windows_out, "zanmediainfo.exe")
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAILED: " + what)

    with tempfile.TemporaryDirectory() as work:
        tree = os.path.join(work, "tree")
        for i, name in enumerate(NAMES):
            write(os.path.join(tree, name), wav_bytes(8000 + i))
        os.symlink("..", os.path.join(tree, "c", "up"))
        expected = [windows_path(os.path.join(tree, n)) for n in
                    sorted(NAMES, key=lambda n: [part.encode("utf-16-be") for part in n.split("/")])]

        rc, out, err = run(a.emulator, command, "--json", "-r", windows_path(tree))
        lines = out.splitlines()
        check(rc == 0, "exit status %d: %s" % (rc, err))
        check([json.loads(line)["path"] for line in lines] == expected, "order: %s" % out[:2000])
        loop = "link loop (leads back to %s), not followed" % windows_path(tree)
        check(any(l.endswith(loop) and "\\c\\up:" in l for l in err.splitlines()), "loop not reported: " + err)
        for jobs in ("-j3", "-j16"):
            check(run(a.emulator, command, "--json", "-r", jobs, windows_path(tree))[1] == out, "order with " + jobs)

        # A rescan: a.wav new content of the same size under its old time
        # keeps its earlier line; b.wav changed gets a new one.
        known = os.path.join(work, "earlier.jsonl")
        with open(known, "w", encoding="utf-8", newline="\n") as f:
            f.write(out)
        a_wav, b_wav = os.path.join(tree, "a.wav"), os.path.join(tree, "b.wav")
        stat = os.stat(a_wav)
        write(a_wav, wav_bytes(44100))
        os.utime(a_wav, ns=(stat.st_atime_ns, stat.st_mtime_ns))
        write(b_wav, wav_bytes(22050) + bytes(2))
        rc, again, err = run(a.emulator, command, "--json", "-r", "--skip-known", windows_path(known), windows_path(tree))
        check(rc == 0, "rescan exit status %d: %s" % (rc, err))
        old, new = lines, again.splitlines()
        changed = [i for i, (x, y) in enumerate(zip(old, new)) if x != y]
        b_index = expected.index(windows_path(b_wav))
        check(len(new) == len(old) and changed == [b_index], "rescan changed lines %s" % changed)
        check(json.loads(new[b_index])["streams"][0]["samples_per_sec"] == 22050, "rescan: b.wav not described again")
    if failures:
        print("FAILED: %d checks" % len(failures))
        return 1
    print("OK: %d files walked" % len(NAMES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
