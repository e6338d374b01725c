#!/usr/bin/env python3
"""Runs the zanmediainfo command on WAV files made here and checks its
exit codes, its stderr lines and the fields of its --json output.

Usage: check_cli.py PATH_TO_ZANMEDIAINFO
"""
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

COMMAND = None


def wav_bytes(rate, channels, bits, frames):
    """A canonical RIFF WAVE file: fmt chunk, then data of zero samples."""
    block = channels * bits // 8
    data = bytes(frames * block)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)
    return path


def run(*args, user=None):
    """The command's exit status, stdout and stderr; a hang (a FIFO opened
    for reading would wait for a writer) fails the test. user: a user id
    to run as (for permissions that root would not feel)."""
    preexec = None
    if user is not None:
        def preexec():
            os.setgid(user)
            os.setuid(user)
    proc = subprocess.run([COMMAND, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                          preexec_fn=preexec)
    return proc.returncode, proc.stdout.decode("utf-8"), proc.stderr.decode("utf-8")


NOBODY = 65534


def json_lines(stdout):
    return [json.loads(line) for line in stdout.splitlines()]


class CliTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        # 8000 Hz mono 16-bit, 4000 frames: RIFF size 8036, 16000 bytes/s.
        self.mono = write(os.path.join(self.dir, "mono.wav"), wav_bytes(8000, 1, 16, 4000))

    def tearDown(self):
        self.tmp.cleanup()

    def test_json_fields_of_a_wav_file(self):
        rc, out, err = run("--json", self.mono)
        self.assertEqual(rc, 0, err)
        self.assertEqual(err, "")
        (obj,) = json_lines(out)
        self.assertEqual(obj["path"], self.mono)
        self.assertEqual(obj["code"], 1)
        self.assertEqual(obj["type"], "WAV")
        self.assertTrue(obj["has_info"])
        self.assertNotIn("error", obj)
        # The duration counts the whole RIFF payload: 8036 * 1000 / 16000.
        self.assertEqual(obj["duration_ms"], 500)
        (stream,) = obj["streams"]
        self.assertEqual(stream["kind"], "audio")
        self.assertEqual(stream["codec_name"], "PCM")
        self.assertEqual(stream["codec_id"], 0x100001)
        self.assertEqual(stream["codec_id_name"], "PCM")
        expected = {"format_tag": 1, "channels": 1, "samples_per_sec": 8000, "avg_bytes_per_sec": 16000,
                    "block_align": 2, "bits_per_sample": 16, "bit_rate": 128000}
        for field, value in expected.items():
            self.assertEqual(stream[field], value, field)
        attrs = obj["attributes"]
        self.assertEqual(attrs["KeyMediaType"], 1)
        self.assertEqual(attrs["KeyDuration"], 500)
        self.assertEqual(attrs["KeyAudioBitRate"], 128000)
        self.assertEqual(attrs["KeyAudioCodecName"], "PCM")
        self.assertIs(attrs["KeyHasAudio"], True)
        self.assertNotIn("KeyVideoCodecName", attrs)

    def test_text_report_names_type_stream_and_attributes(self):
        rc, out, err = run(self.mono)
        self.assertEqual(rc, 0, err)
        for text in ("1 (WAV)", "500 ms", "stream 0: audio", "0x100001 \"PCM\"", "samples per second:  8000",
                     "KeyDuration (100):", "KeyHasAudio (11):"):
            self.assertIn(text, out)

    def test_non_ascii_names_reach_the_library(self):
        names = ["\u00fcber caf\u00e9.wav", "\u97f3\u697d.wav", "smile \U0001F600.wav"]
        paths = [write(os.path.join(self.dir, n), wav_bytes(11025, 2, 8, 100)) for n in names]
        rc, out, err = run("--json", *paths)
        self.assertEqual(rc, 0, err)
        objs = json_lines(out)
        self.assertEqual([o["path"] for o in objs], paths)
        self.assertEqual([o["code"] for o in objs], [1, 1, 1])
        self.assertEqual(objs[2]["streams"][0]["channels"], 2)

    def test_unrecognised_and_missing_files_fail_with_one_line_each(self):
        text = write(os.path.join(self.dir, "notes.txt"), b"hello")
        missing = os.path.join(self.dir, "missing.wav")
        rc, out, err = run("--json", self.mono, text, missing)
        self.assertEqual(rc, 1)
        objs = json_lines(out)
        self.assertEqual([o["path"] for o in objs], [self.mono, text, missing])
        self.assertEqual(objs[1]["code"], 0)
        self.assertEqual(objs[1]["type"], "not recognised")
        self.assertFalse(objs[1]["has_info"])
        self.assertIsNone(objs[1]["duration_ms"])
        self.assertIn("error", objs[2])
        lines = err.splitlines()
        self.assertEqual(lines, ["zanmediainfo: %s: not recognised (code 0)" % text,
                                 "zanmediainfo: %s: cannot open: no such file" % missing])

    def test_damaged_wav_keeps_the_extension_code_without_an_object(self):
        # The WAV parser rejects it; no other parser takes it, so the result
        # is the extension's code and no information object.
        damaged = write(os.path.join(self.dir, "damaged.wav"), bytes(64))
        rc, out, err = run("--json", damaged)
        self.assertEqual(rc, 0, err)
        (obj,) = json_lines(out)
        self.assertEqual(obj["code"], 1)
        self.assertFalse(obj["has_info"])
        self.assertEqual(obj["streams"], [])

    def test_json_is_the_librarys_description_with_its_reasons(self):
        text = write(os.path.join(self.dir, "notes.txt"), b"hello")
        missing = os.path.join(self.dir, "missing.wav")
        rc, out, err = run("--json", self.mono, text, missing)
        objs = json_lines(out)
        self.assertEqual([o["schema"] for o in objs], [1, 1, 1])
        self.assertEqual(objs[0]["size"], os.path.getsize(self.mono))
        self.assertRegex(objs[0]["mtime"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?Z$")
        self.assertEqual(objs[1]["error"], {"reason": "not_recognised", "message": "not recognised"})
        self.assertEqual(objs[2]["error"]["reason"], "not_found")
        self.assertIsNone(objs[2]["size"])

    def test_content_of_a_known_kind_under_another_name_says_what_it_looks_like(self):
        renamed = write(os.path.join(self.dir, "take1.bin"), wav_bytes(8000, 1, 16, 100))
        rc, out, err = run(renamed)
        self.assertEqual(rc, 1)
        self.assertEqual(err, "zanmediainfo: %s: not recognised by its name; looks like WAV (1): rename to .wav\n"
                         % renamed)
        rc, out, err = run("--json", renamed)
        self.assertEqual(json_lines(out)[0]["error"]["looks_like"], {"code": 1, "type": "WAV", "extension": "wav"})

    def test_recursive_scan_skips_other_extensions_unless_strict(self):
        folder = os.path.join(self.dir, "library")
        wav = write(os.path.join(folder, "a.wav"), wav_bytes(8000, 1, 16, 10))
        readme = write(os.path.join(folder, "README.md"), b"# notes")
        write(os.path.join(folder, "sub", "clip.bin"), wav_bytes(8000, 1, 16, 10))
        rc, out, err = run("--json", "-r", folder)
        self.assertEqual(rc, 0, err)
        self.assertEqual([o["path"] for o in json_lines(out)], [wav])
        self.assertEqual(err, "zanmediainfo: skipped 2 files whose extensions are not a media type "
                              "(1 looks like media); --strict reports each\n")
        rc, out, err = run("--json", "--strict", "-r", folder)
        self.assertEqual(rc, 1)
        self.assertEqual(len(json_lines(out)), 3)
        self.assertIn("zanmediainfo: %s: not recognised (code 0)" % readme, err.splitlines())

    def test_unreadable_files_warn_and_fail_only_when_strict(self):
        damaged = write(os.path.join(self.dir, "damaged.wav"), bytes(64))
        line = "zanmediainfo: %s: recognised as WAV (1) by its name, but no parser could read it\n" % damaged
        self.assertEqual(run(damaged)[0::2], (0, line))
        self.assertEqual(run("--strict", damaged)[0::2], (1, line))
        rc, out, err = run("--json", "--strict", damaged)
        self.assertEqual((rc, json_lines(out)[0]["error"]["reason"]), (1, "unreadable"))

    def test_folders_need_r_and_are_walked_in_name_order(self):
        folder = os.path.join(self.dir, "tree")
        b = write(os.path.join(folder, "b.wav"), wav_bytes(8000, 1, 8, 10))
        a = write(os.path.join(folder, "a", "z.wav"), wav_bytes(8000, 1, 8, 10))
        c = write(os.path.join(folder, "c", "d", "y.wav"), wav_bytes(8000, 1, 8, 10))
        rc, out, err = run("--json", folder)
        self.assertEqual(rc, 1)
        self.assertIn(folder, err)
        self.assertIn("folder", err)
        rc, out, err = run("--json", "-r", folder)
        self.assertEqual(rc, 0, err)
        self.assertEqual([o["path"] for o in json_lines(out)], [a, b, c])

    def special_tree(self):
        """A folder with one file of each kind the walk passes over."""
        tree = os.path.join(self.dir, "tree")
        write(os.path.join(tree, "a.wav"), wav_bytes(8000, 1, 8, 10))
        write(os.path.join(tree, "sub", "b.wav"), wav_bytes(8000, 1, 8, 10))
        os.mkfifo(os.path.join(tree, "fifo.wav"))
        sock = socket.socket(socket.AF_UNIX)
        sock.bind(os.path.join(tree, "sock"))
        sock.close()
        os.symlink("nowhere.wav", os.path.join(tree, "dangling.wav"))
        os.symlink("loop-b", os.path.join(tree, "loop-a"))
        os.symlink("loop-a", os.path.join(tree, "loop-b"))
        os.symlink("sub", os.path.join(tree, "latest"))
        os.symlink("..", os.path.join(tree, "sub", "up"))
        return tree

    def test_walk_passes_over_special_files_links_and_loops_once_each(self):
        tree = self.special_tree()
        at = lambda *parts: os.path.join(tree, *parts)
        rc, out, err = run("--json", "-r", tree)
        self.assertEqual(rc, 0, err)
        self.assertEqual([o["path"] for o in json_lines(out)], [at("a.wav"), at("sub", "b.wav")])
        self.assertEqual(err.splitlines(), [
            "zanmediainfo: %s: dangling link (its target does not exist), passed over" % at("dangling.wav"),
            "zanmediainfo: %s: special file (FIFO), passed over" % at("fifo.wav"),
            "zanmediainfo: %s: link loop (too many levels of links), not followed" % at("loop-a"),
            "zanmediainfo: %s: link loop (too many levels of links), not followed" % at("loop-b"),
            "zanmediainfo: %s: special file (socket), passed over" % at("sock"),
            "zanmediainfo: the walk passed over 1 dangling link, 2 special files and 2 link loops; "
            "2 links to folders not followed (--follow-links)"])
        # Followed, a link into a folder above it is a loop, reported where it is.
        rc, out, err = run("--json", "-r", "--follow-links", tree)
        self.assertEqual(rc, 0, err)
        self.assertEqual([o["path"] for o in json_lines(out)], [at("a.wav"), at("latest", "b.wav"), at("sub", "b.wav")])
        for path in (at("latest", "up"), at("sub", "up")):
            self.assertIn("zanmediainfo: %s: link loop (leads back to %s), not followed" % (path, tree), err.splitlines())
        self.assertTrue(err.endswith("2 special files and 4 link loops\n"), err)
        # Warnings only: --strict makes them fail, --quiet silences them.
        self.assertEqual(run("--json", "-r", "--strict", tree)[0], 1)
        self.assertEqual(run("--json", "-r", "--quiet", tree)[0::2], (0, ""))

    def test_unreadable_folder_fails_the_run_but_not_the_walk(self):
        tree = os.path.join(self.dir, "tree")
        a = write(os.path.join(tree, "a.wav"), wav_bytes(8000, 1, 8, 10))
        write(os.path.join(tree, "locked", "b.wav"), wav_bytes(8000, 1, 8, 10))
        c = write(os.path.join(tree, "z", "c.wav"), wav_bytes(8000, 1, 8, 10))
        for folder, dirs, files in os.walk(self.dir):
            os.chmod(folder, 0o755)
        os.chmod(os.path.join(tree, "locked"), 0)
        user = NOBODY if os.geteuid() == 0 else None
        try:
            line = "zanmediainfo: %s: cannot read folder: access denied" % os.path.join(tree, "locked")
            rc, out, err = run("--json", "-r", tree, user=user)
            self.assertEqual(rc, 1)
            self.assertEqual([o["path"] for o in json_lines(out)], [a, c])
            self.assertEqual(err, line + "\nzanmediainfo: the walk passed over 1 unreadable folder\n")
            self.assertEqual(run("--json", "-r", "--quiet", tree, user=user)[0::2], (1, line + "\n"))
        finally:
            os.chmod(os.path.join(tree, "locked"), 0o755)

    def test_walk_streams_in_path_order_on_any_number_of_threads(self):
        tree = os.path.join(self.dir, "many")
        names = ["a b.wav", "a/z.wav", "a.wav", "Z.wav", "a-/x.wav", "b.wav", "c/d.wav", "c/d/y.wav"]
        names += ["deep/%d/%02d.wav" % (i % 7, i) for i in range(120)]
        for i, name in enumerate(names):
            write(os.path.join(tree, name), wav_bytes(8000 + i, 1, 8, 10) if i % 9 else b"damaged")
        expected = sorted((os.path.join(tree, n) for n in names), key=lambda p: os.fsencode(p).split(b"/"))
        serial = run("--json", "-r", tree)
        self.assertEqual([o["path"] for o in json_lines(serial[1])], expected)
        for jobs in ("-j2", "-j8", "-j64"):
            self.assertEqual(run("--json", "-r", jobs, tree), serial, jobs)

    def test_skip_known_gives_unchanged_files_their_earlier_line(self):
        tree = os.path.join(self.dir, "tree")
        a = write(os.path.join(tree, "a.wav"), wav_bytes(8000, 1, 16, 100))
        b = write(os.path.join(tree, "b.wav"), wav_bytes(8000, 1, 16, 100))
        c = write(os.path.join(tree, "sub", "c.wav"), wav_bytes(8000, 1, 16, 100))
        rc, earlier, err = run("--json", "-r", tree)
        self.assertEqual(rc, 0, err)
        known = write(os.path.join(self.dir, "earlier.jsonl"), earlier.encode("utf-8"))
        # b: new content of the same size under its old time, so only the
        # earlier line can say 8000 Hz. c: changed. d: new. a: removed.
        stat = os.stat(b)
        write(b, wav_bytes(22050, 1, 16, 100))
        os.utime(b, ns=(stat.st_atime_ns, stat.st_mtime_ns))
        write(c, wav_bytes(11025, 1, 16, 101))
        d = write(os.path.join(tree, "d.wav"), wav_bytes(16000, 1, 16, 100))
        os.remove(a)
        rc, out, err = run("--json", "-r", "--skip-known", known, tree)
        self.assertEqual(rc, 0, err)
        lines = out.splitlines()
        self.assertEqual([json.loads(l)["path"] for l in lines], [b, d, c])
        self.assertEqual(lines[0], earlier.splitlines()[1])
        self.assertEqual(json.loads(lines[1])["streams"][0]["samples_per_sec"], 16000)
        self.assertEqual(json.loads(lines[2])["streams"][0]["samples_per_sec"], 11025)
        # The same from a folder of earlier outputs, and on threads.
        folder = os.path.join(self.dir, "catalogue")
        halves = earlier.splitlines(keepends=True)
        write(os.path.join(folder, "1.jsonl"), "".join(halves[:2]).encode("utf-8"))
        write(os.path.join(folder, "2.jsonl"), "".join(halves[2:]).encode("utf-8"))
        write(os.path.join(folder, "notes.txt"), b"not read")
        self.assertEqual(run("--json", "-r", "-j4", "--skip-known=" + folder, tree), (0, out, ""))

    def test_skip_known_needs_json_and_a_readable_earlier_output(self):
        for args in (["--skip-known", self.mono, self.mono], ["--json", "--check", "--skip-known", self.mono, self.mono],
                     ["--json", "--skip-known", os.path.join(self.dir, "missing.jsonl"), self.mono],
                     ["--json", self.mono, "--skip-known"]):
            rc, out, err = run(*args)
            self.assertEqual((rc, out), (2, ""), args)
            self.assertTrue(err.startswith("zanmediainfo: "), err)

    def test_progress_line_is_drawn_when_asked_and_wiped_at_the_end(self):
        paths = [write(os.path.join(self.dir, "p", "f%d.wav" % i), wav_bytes(8000, 1, 8, 10)) for i in range(3)]
        rc, out, err = run("--json", "--progress", *paths)
        self.assertEqual(rc, 0, err)
        self.assertIn("1 file, ", err)
        self.assertIn("/s, " + os.path.join(self.dir, "p"), err)
        # Nothing of it stays: the last thing written is the wipe.
        self.assertRegex(err, r"\r +\r$")
        self.assertEqual(run("--json", "--progress", "--quiet", *paths)[2], "")
        self.assertEqual(run("--json", *paths)[2], "")

    def test_threads_keep_input_order(self):
        paths = []
        for i in range(60):
            content = wav_bytes(8000 + i, 1, 16, 50) if i % 7 else b"not a wave file"
            paths.append(write(os.path.join(self.dir, "many", "f%02d.wav" % (59 - i)), content))
        serial = run("--json", *paths)
        for jobs in (["-j", "4"], ["-j8"], ["--jobs=3"]):
            rc, out, err = run("--json", *jobs, *paths)
            self.assertEqual((rc, out, err), serial, jobs)
        objs = json_lines(serial[1])
        self.assertEqual([o["path"] for o in objs], paths)
        self.assertEqual(objs[1]["streams"][0]["samples_per_sec"], 8001)

    def test_check_prints_code_and_name_only(self):
        rc, out, err = run("--check", self.mono)
        self.assertEqual((rc, out), (0, "%s: 1 (WAV)\n" % self.mono), err)
        rc, out, err = run("--check", "--json", self.mono)
        self.assertEqual(rc, 0, err)
        self.assertEqual(json_lines(out), [{"path": self.mono, "code": 1, "type": "WAV"}])

    def test_usage_errors_exit_2(self):
        for args in ([], ["--bogus", self.mono], ["-j", "0", self.mono], ["-j", "x", self.mono], ["-j"]):
            rc, out, err = run(*args)
            self.assertEqual(rc, 2, args)
            self.assertEqual(out, "")
            self.assertTrue(err.startswith("zanmediainfo: "), err)

    def test_help_documents_the_options(self):
        rc, out, err = run("--help")
        self.assertEqual(rc, 0)
        for option in ("--json", "--check", "-r", "-j", "--strict", "--follow-links", "--skip-known", "--progress",
                       "--quiet", "Exit status"):
            self.assertIn(option, out)

    def test_version(self):
        rc, out, err = run("--version")
        self.assertEqual(rc, 0, err)
        self.assertRegex(out, r"^zanmediainfo \d+\.\d+\.\d+\n$")

    def test_times_also_as_iso_8601(self):
        mp4 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media", "mp4", "h264_main_aac.mp4")
        rc, out, err = run("--json", mp4)
        self.assertEqual(rc, 0, err)
        (obj,) = json_lines(out)
        times = obj["times_iso8601"]
        seconds = obj["attributes"]["KeyCreationTime"]
        import datetime
        expected = (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)).isoformat()
        self.assertEqual(times["KeyCreationTime"], expected)
        self.assertIn("KeyModificationTime", times)
        rc, out, err = run(mp4)
        self.assertIn("(" + expected + ")", out)
        rc, out, err = run("--json", self.mono)
        self.assertNotIn("times_iso8601", json_lines(out)[0])


if __name__ == "__main__":
    COMMAND = sys.argv.pop(1)
    unittest.main(verbosity=1)
