#!/usr/bin/env python3
"""The command's inputs that are not files: http:// and https:// URLs of a
local server that answers range requests and counts them, and standard
input ("-"). The same descriptions as from the files (but for the path and
the time), in the requests the library's read plan allows.

Usage: check_cli_remote.py [--emulator WRAPPER] PATH_TO_ZANMEDIAINFO MEDIA_DIR
(with --emulator, the Windows command under Wine: its paths get drive Z:).
"""
import json
import os
import pathlib
import subprocess
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "python" / "tests"))
from http_media import MediaServer  # noqa: E402

COMMAND = None
EMULATOR = []
MEDIA = None
FIRST_READ = 64 * 1024


def run(*args, stdin=None, env=None):
    if stdin is not None and EMULATOR:
        # The emulator closes a program's standard input unless told to feed it.
        env = dict(env if env is not None else os.environ, ZAN_WINE_STDIN="1")
    proc = subprocess.run(EMULATOR + [COMMAND, *args], input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=300)
    text = lambda b: b.decode("utf-8").replace("\r\n", "\n")  # noqa: E731 - Windows ends lines with CRLF
    return proc.returncode, text(proc.stdout), text(proc.stderr)


def file_arg(path):
    """A file of this machine as the command takes it."""
    return ("Z:" if EMULATOR else "") + str(path)


def without_path_and_time(obj):
    obj = dict(obj)
    obj.pop("path")
    obj.pop("mtime")
    return obj


def media_files():
    skipped = {".md", ".py", ".sh", ".txt", ".json"}
    return sorted(p for p in MEDIA.rglob("*") if p.is_file() and p.suffix not in skipped)


class RemoteInputs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = MediaServer(MEDIA).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)

    def test_urls_describe_as_the_files_do_in_few_requests(self):
        files = media_files()
        urls = [self.server.url(p.relative_to(MEDIA).as_posix()) for p in files]
        self.server.reset()
        rc, out, err = run("--json", "-j", "4", *urls)
        _, expected, _ = run("--json", *map(file_arg, files))
        got = [json.loads(line) for line in out.splitlines()]
        want = [json.loads(line) for line in expected.splitlines()]
        self.assertEqual(len(got), len(files), err)
        for p, url, g, w in zip(files, urls, got, want):
            self.assertEqual(without_path_and_time(g), without_path_and_time(w), p)
            self.assertEqual(g["path"], url)
            requests = self.server.requests["/" + p.relative_to(MEDIA).as_posix()]
            self.assertLessEqual(requests, 3, p)
            if p.stat().st_size <= FIRST_READ:
                self.assertEqual(requests, 1, p)
            self.assertLessEqual(self.server.sent["/" + p.relative_to(MEDIA).as_posix()], p.stat().st_size, p)

    def test_text_report_and_check_of_a_url(self):
        url = self.server.url("id3v24_cover.mp3")
        rc, out, err = run(url)
        self.assertEqual(rc, 0, err)
        _, expected, _ = run(file_arg(MEDIA / "id3v24_cover.mp3"))
        self.assertEqual(out.split("\n", 1)[1], expected.split("\n", 1)[1])
        self.assertEqual(run("--check", url)[1], url + ": 9 (MP3)\n")

    def test_a_large_file_is_not_downloaded(self):
        self.server.reset()
        rc, out, err = run("--json", self.server.url("sample.wav"))
        self.assertEqual(json.loads(out)["duration_ms"], 1000)
        self.assertEqual(self.server.sent["/sample.wav"], FIRST_READ)

    def test_urls_that_cannot_be_read(self):
        rc, out, err = run(self.server.url("no/such.mp4"))
        self.assertEqual(rc, 1)
        self.assertIn("cannot open: HTTP 404", err)
        rc, out, err = run("--json", "ftp://127.0.0.1/clip.mp4", "file:///etc/passwd")
        self.assertEqual(rc, 1)
        self.assertEqual(len(out.splitlines()), 2)
        self.assertEqual(err.count("only http:// and https:// URLs are read"), 2)
        # Nothing listens there.
        rc, out, err = run("http://127.0.0.1:9/clip.mp4")
        self.assertEqual(rc, 1)
        self.assertIn("cannot open:", err)

    def test_a_url_is_data_not_a_command(self):
        marker = MEDIA.parent / "should_not_exist"
        url = self.server.url("sample.wav") + "?$(touch%20" + str(marker) + ")&`touch " + str(marker) + "`"
        run("--json", url)
        self.assertFalse(marker.exists())

    def test_credentials_query_and_fragment_are_not_shown(self):
        url = self.server.url("sample.wav").replace("http://", "http://user:secret@") + "?token=abc#x"
        rc, out, err = run("--json", url)
        self.assertEqual(rc, 0, err)
        self.assertNotIn("secret", out)
        self.assertNotIn("token", out)
        self.assertEqual(json.loads(out)["code"], 1)

    def test_a_server_without_range_requests(self):
        with MediaServer(MEDIA, no_ranges=True) as plain:
            rc, out, err = run("--json", plain.url("mp4/tags_cover.m4a"))
            self.assertEqual(json.loads(out)["code"], 4, err)
            self.assertEqual(plain.requests["/mp4/tags_cover.m4a"], 1)


class StandardInput(unittest.TestCase):
    def test_standard_input_as_the_file(self):
        for name in ("sample.wav", "id3v24_cover.mp3", "mpegstream/h264_aac.ts", "mkv/vp8_vorbis.webm"):
            data = (MEDIA / name).read_bytes()
            rc, out, err = run("--json", "-", stdin=data)
            self.assertEqual(rc, 0, err)
            _, expected, _ = run("--json", file_arg(MEDIA / name))
            got, want = json.loads(out), json.loads(expected)
            self.assertIsNone(got["path"])
            self.assertEqual(without_path_and_time(got), without_path_and_time(want), name)

    def test_a_name_tells_the_type_of_a_picture(self):
        data = (MEDIA / "picture" / "picture_64x48.jpg").read_bytes()
        self.assertEqual(run("--check", "-", stdin=data)[0], 1)
        rc, out, err = run("--json", "--name", "photo.jpg", "-", stdin=data)
        self.assertEqual(rc, 0, err)
        self.assertEqual(json.loads(out)["path"], "photo.jpg")
        self.assertEqual(json.loads(out)["code"], 256)

    def test_the_limit_and_a_second_dash(self):
        env = dict(os.environ, ZANMEDIAINFO_STDIN_LIMIT="1000")
        rc, out, err = run("-", stdin=(MEDIA / "sample.wav").read_bytes(), env=env)
        self.assertEqual(rc, 1)
        self.assertIn("standard input holds more than 1000 bytes", err)
        rc, out, err = run("--json", "-", "-", stdin=(MEDIA / "sample.wav").read_bytes())
        self.assertEqual(rc, 1)
        self.assertIn("standard input can be read only once", err)
        self.assertEqual(json.loads(out.splitlines()[0])["code"], 1)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--emulator":
        EMULATOR = [sys.argv[2]]
        del sys.argv[1:3]
    COMMAND = sys.argv[1]
    MEDIA = pathlib.Path(sys.argv[2])
    del sys.argv[1:3]
    unittest.main(verbosity=1)
