"""The folder walk of iter_files and scan, and rescans with known=."""
import json
import os
import shutil
import socket
import subprocess
import threading

import pytest

import zanmediainfo
from conftest import MEDIA, ROOT

COMMAND = ROOT / "build" / "dev" / "out" / "zanmediainfo"


def make_tree(root):
    """Files and folders whose names sort differently as names and as
    whole path strings ("a/z.wav" before "a.wav")."""
    for rel in ("a/z.wav", "a.wav", "b.wav", "a/b/c.wav", "a-b/d.wav", "c/e/f/g.wav", "B.wav"):
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(MEDIA / "sample.wav", path)
    return ["B.wav", "a/b/c.wav", "a/z.wav", "a-b/d.wav", "a.wav", "b.wav", "c/e/f/g.wav"]


def relative(root, paths):
    return [os.path.relpath(p, root) for p in paths]


def test_walk_gives_the_files_in_the_order_of_their_sorted_paths(tmp_path):
    expected = make_tree(tmp_path)
    assert relative(tmp_path, zanmediainfo.iter_files(tmp_path)) == expected
    assert relative(tmp_path, [r.path for r in zanmediainfo.scan(tmp_path, workers=3, chunk=2)]) == expected


@pytest.mark.skipif(not COMMAND.exists(), reason="no dev build of the command")
def test_walk_is_the_commands_walk(tmp_path):
    make_tree(tmp_path)
    os.symlink(tmp_path / "c", tmp_path / "a" / "to_c")
    os.symlink(tmp_path / "b.wav", tmp_path / "a" / "link.wav")
    for follow in (False, True):
        argv = [str(COMMAND), "--json", "-r", "-q"] + (["--follow-links"] if follow else []) + [str(tmp_path)]
        lines = subprocess.run(argv, capture_output=True, check=True, timeout=60).stdout.decode().splitlines()
        assert [json.loads(line)["path"] for line in lines] == \
            list(zanmediainfo.iter_files(tmp_path, follow_links=follow))


def test_walk_passes_over_what_is_not_a_file_once_each_and_opens_no_fifo(tmp_path):
    make_tree(tmp_path)
    os.mkfifo(tmp_path / "a" / "pipe.wav")
    with socket.socket(socket.AF_UNIX) as sock:
        sock.bind(str(tmp_path / "sock.wav"))
        os.symlink(tmp_path / "gone.wav", tmp_path / "dangling.wav")
        os.symlink("self.wav", tmp_path / "self.wav")
        os.symlink(tmp_path, tmp_path / "a" / "up")
        locked = tmp_path / "locked"
        locked.mkdir()
        (locked / "x.wav").write_bytes(b"x")
        locked.chmod(0)
        seen = []
        try:
            def walk():
                seen.append(list(zanmediainfo.iter_files(tmp_path, follow_links=True,
                                                         passed_over=lambda *a: seen.append(a))))
            # Opening the FIFO would wait for a writer for ever.
            worker = threading.Thread(target=walk, daemon=True)
            worker.start()
            worker.join(30)
            assert not worker.is_alive()
        finally:
            locked.chmod(0o755)
    files = seen.pop()
    reports = {(os.path.relpath(path, tmp_path), what, detail) for path, what, detail in seen}
    assert len(seen) == len(reports)
    assert ("a/pipe.wav", "special_file", "FIFO") in reports
    assert ("sock.wav", "special_file", "socket") in reports
    assert ("dangling.wav", "dangling_link", "") in reports
    assert ("self.wav", "link_loop", "too many levels of links") in reports
    assert ("a/up", "link_loop", f"leads back to {tmp_path}") in reports
    if os.geteuid() != 0:  # root reads any folder
        assert ("locked", "unreadable_folder", "access denied") in reports
    assert relative(tmp_path, files)[:3] == ["B.wav", "a/b/c.wav", "a/z.wav"]
    assert "a/pipe.wav" not in relative(tmp_path, files)


def test_links_to_folders_are_followed_only_when_asked(tmp_path):
    make_tree(tmp_path)
    os.symlink(tmp_path / "c", tmp_path / "a" / "to_c")
    skipped = []
    plain = relative(tmp_path, zanmediainfo.iter_files(tmp_path, passed_over=lambda *a: skipped.append(a)))
    assert "a/to_c/e/f/g.wav" not in plain
    assert [(os.path.relpath(p, tmp_path), what) for p, what, _ in skipped] == [("a/to_c", "folder_link_skipped")]
    followed = relative(tmp_path, zanmediainfo.iter_files(tmp_path, follow_links=True))
    assert followed == plain[:2] + ["a/to_c/e/f/g.wav"] + plain[2:]


def lines_of(results):
    return [r.to_json() if isinstance(r, zanmediainfo.MediaInfo) else r.info.to_json() for r in results]


@pytest.mark.parametrize("earlier_from", ["python", "command", "folder"])
def test_rescan_gives_unchanged_files_their_earlier_lines(tmp_path, earlier_from):
    tree = tmp_path / "tree"
    tree.mkdir()
    make_tree(tree)
    (tree / "notes.txt").write_text("not media")
    earlier = tmp_path / "earlier" / "run.jsonl"
    earlier.parent.mkdir()
    if earlier_from == "command":
        if not COMMAND.exists():
            pytest.skip("no dev build of the command")
        earlier.write_bytes(subprocess.run([str(COMMAND), "--json", "-r", "--strict", "-q", str(tree)],
                                           capture_output=True, timeout=60).stdout)
    else:
        earlier.write_text("".join(line + "\n" for line in lines_of(zanmediainfo.scan(tree))))
    before = earlier.read_text().splitlines()

    # Same size and time, other content: an unchanged file for a rescan,
    # so a description would show it was read again.
    same = tree / "a" / "z.wav"
    stamp = same.stat()
    same.write_bytes(b"X" * stamp.st_size)
    os.utime(same, ns=(stamp.st_atime_ns, stamp.st_mtime_ns))
    changed = tree / "b.wav"
    changed.write_bytes(changed.read_bytes() + b"\0\0")
    (tree / "a.wav").unlink()
    shutil.copy(MEDIA / "sample.wav", tree / "new.wav")

    known = earlier.parent if earlier_from == "folder" else earlier
    for workers in (1, 4):
        results = list(zanmediainfo.scan(tree, workers=workers, known=known, chunk=2))
        got = lines_of(results)
        by_path = {json.loads(line)["path"]: line for line in before}
        assert [json.loads(line)["path"] for line in got] == list(zanmediainfo.iter_files(tree))
        assert got[2] == by_path[str(same)] and results[2].code == 1
        assert got[0] == by_path[str(tree / "B.wav")]
        assert json.loads(got[4])["size"] == os.path.getsize(changed)
        assert str(tree / "new.wav") in got[-2]
        assert isinstance(results[-1], zanmediainfo.UnrecognizedFileError)  # notes.txt, as before


def test_known_lines_skip_what_cannot_stand_for_a_file(tmp_path):
    wav = tmp_path / "a.wav"
    shutil.copy(MEDIA / "sample.wav", wav)
    line = zanmediainfo.describe(wav).to_json()
    value = json.loads(line)
    unusable = [dict(value, schema=2), dict(value, size=None), {k: v for k, v in value.items() if k != "mtime"},
                dict(value, error={"reason": "component_missing"})]
    earlier = tmp_path / "earlier.jsonl"
    earlier.write_text("not json\n" + "".join(json.dumps(v) + "\n" for v in unusable) + "[1]\n")
    with zanmediainfo.KnownLines(earlier) as known:
        assert len(known) == 0
    earlier.write_text("\n".join(json.dumps(v) for v in unusable) + "\n" + line)  # last line without newline
    with zanmediainfo.KnownLines(earlier) as known:
        assert len(known) == 1 and known.find_file(str(wav)) == line
        assert known.find_file(str(tmp_path / "other.wav")) is None
