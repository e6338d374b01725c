"""parse(): one call of the library's JSON export, a plain immutable result
that pickles and serialises, the same lines as the command, and exceptions
that say why a file was not described."""
import errno
import json
import os
import pickle
import shutil
import struct
import subprocess

import pytest

import zanmediainfo
from conftest import MEDIA

SAMPLES = ["sample.wav", "id3v24_cover.mp3", "mp4/h264_main_aac.mp4", "mpegstream/h264_aac.ts",
           "picture/picture_320x200_exif.jpg", "mkv/" + sorted(os.listdir(MEDIA / "mkv"))[0]]


def command():
    folder = os.path.dirname(os.environ["ZANMEDIAINFO_LIBRARY"])
    path = os.path.join(folder, "zanmediainfo")
    if not os.path.exists(path):
        pytest.skip("no zanmediainfo command beside the library")
    return path


def wav_bytes(rate=8000, frames=100):
    data = bytes(frames * 2)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


@pytest.mark.parametrize("name", SAMPLES)
def test_result_is_plain_immutable_picklable_and_serialisable(name):
    info = zanmediainfo.parse(MEDIA / name)
    assert info.schema == zanmediainfo.SCHEMA_VERSION
    assert info.path == str(MEDIA / name) and info.size == os.path.getsize(MEDIA / name)
    assert info.has_info and info.error is None and info.code != 0
    copy = pickle.loads(pickle.dumps(info))
    assert copy == info and hash(copy) == hash(info) and copy.streams == info.streams
    assert json.loads(json.dumps(info.to_dict())) == json.loads(info.to_json())
    with pytest.raises(AttributeError):
        info.code = 1
    with pytest.raises(Exception):
        info.streams[0].width = 1
    # The dict is the caller's to change; the result is not.
    changed = info.to_dict()
    changed["code"] = -1
    assert info.code != -1
    assert repr(info).startswith(f"MediaInfo(path={str(MEDIA / name)!r}, code={info.code}, type={info.type!r}")


def test_the_same_lines_as_the_command():
    paths = [str(MEDIA / n) for n in SAMPLES] + [str(MEDIA / "missing.wav"), str(MEDIA / "README.md")]
    out = subprocess.run([command(), "--json", *paths], stdout=subprocess.PIPE, check=False).stdout
    assert out.decode("utf-8").splitlines() == [zanmediainfo.describe(p).to_json() for p in paths]


def test_fields_are_named_as_in_the_schema():
    info = zanmediainfo.parse(MEDIA / "mp4" / "h264_main_aac.mp4")
    video, audio = info.streams
    assert (video.kind, video.width, video.height, video.frame_rate, video.samples_per_sec) == ("video", 160, 120, 10,
                                                                                              None)
    assert (audio.kind, audio.samples_per_sec, audio.channels, audio.width) == ("audio", 22050, 1, None)
    assert info.duration_ms == info.attributes["KeyDuration"]
    assert info.times_iso8601["KeyCreationTime"] == "2020-01-02T03:04:05"
    assert info.modified.tzinfo is not None and info.mtime.endswith("Z")
    tagged = zanmediainfo.parse(MEDIA / "id3v24_cover.mp3")
    assert tagged.tags["title"] == tagged.attributes["KeyTitle"]
    assert tagged.picture[:2] == b"\xff\xd8" and len(tagged.picture) == tagged.attributes["KeyPicture"]["length"]


def test_descriptions_larger_than_the_first_buffer(monkeypatch):
    whole = zanmediainfo.parse(MEDIA / "id3v24_cover.mp3")
    monkeypatch.setattr(zanmediainfo, "_FIRST_BUFFER", 64)
    monkeypatch.setattr(zanmediainfo, "_local", type(zanmediainfo._local)())
    assert zanmediainfo.parse(MEDIA / "id3v24_cover.mp3") == whole


def failing_files(folder):
    (folder / "notes.txt").write_text("not media")
    (folder / "take1.bin").write_bytes(wav_bytes())
    (folder / "damaged.wav").write_bytes(bytes(64))
    return [
        (folder / "missing.wav", FileNotFoundError, "not_found", 0),
        (folder, IsADirectoryError, "not_a_file", 0),
        (folder / "notes.txt", zanmediainfo.UnrecognizedFileError, "not_recognised", 0),
        (folder / "take1.bin", zanmediainfo.UnrecognizedFileError, "not_recognised", 0),
        (folder / "damaged.wav", zanmediainfo.UnreadableFileError, "unreadable", 1),
    ]


def test_exceptions_carry_the_reason(tmp_path):
    for path, kind, reason, code in failing_files(tmp_path):
        with pytest.raises(kind) as caught:
            zanmediainfo.parse(path)
        e = caught.value
        assert (e.reason, e.code, e.path) == (reason, code, str(path)), path
        assert e.info.error["reason"] == reason and not e.info.has_info
        again = pickle.loads(pickle.dumps(e))
        assert type(again) is kind and again.reason == reason and again.info == e.info
    with pytest.raises(FileNotFoundError) as caught:
        zanmediainfo.parse(tmp_path / "missing.wav")
    assert caught.value.errno == errno.ENOENT and caught.value.filename == str(tmp_path / "missing.wav")
    with pytest.raises(zanmediainfo.UnrecognizedFileError) as caught:
        zanmediainfo.parse(tmp_path / "take1.bin")
    assert caught.value.looks_like == {"code": 1, "type": "WAV", "extension": "wav"}
    assert "rename to .wav" in str(caught.value)


@pytest.mark.skipif(os.name != "posix" or os.geteuid() == 0, reason="root reads any file")
def test_a_file_without_read_permission(tmp_path):
    locked = tmp_path / "locked.wav"
    locked.write_bytes(wav_bytes())
    locked.chmod(0)
    with pytest.raises(PermissionError) as caught:
        zanmediainfo.parse(locked)
    assert caught.value.reason == "access_denied"


def test_scan_gives_the_same_results_on_any_number_of_workers(tmp_path):
    for i in range(40):
        (tmp_path / f"{i:02d}.wav").write_bytes(wav_bytes(8000 + i) if i % 9 else b"not a wave file")
    shutil.copy(MEDIA / "id3v24_cover.mp3", tmp_path / "zz.mp3")
    expected = [r.to_json() if isinstance(r, zanmediainfo.MediaInfo) else r.info.to_json()
                for r in zanmediainfo.scan(tmp_path, workers=1)]
    for workers, chunk in ((2, 1), (4, 3), (8, 32)):
        got = [r.to_json() if isinstance(r, zanmediainfo.MediaInfo) else r.info.to_json()
               for r in zanmediainfo.scan(tmp_path, workers=workers, chunk=chunk)]
        assert got == expected
    results = list(zanmediainfo.scan(tmp_path, workers=4))
    assert [type(r).__name__ for r in results[:10]] == ["UnreadableFileError"] + ["MediaInfo"] * 8 + \
        ["UnreadableFileError"]
    assert results[1].streams[0].samples_per_sec == 8001


def test_library_found_in_the_package_or_an_installed_tree():
    where = zanmediainfo.library_candidates()
    assert any(c.endswith(os.path.join("zanmediainfo", "_lib", "libzanMediaInfo.so.0")) for c in where)
    assert any(c.endswith(os.path.join("lib", "zanMediaInfo", "libzanMediaInfo.so.0")) for c in where)


def test_a_phone_clip_shot_upright():
    info = zanmediainfo.parse(MEDIA / "mp4" / "h264_aac_rotated90.mp4")
    video, audio = info.streams
    assert (video.width, video.height, video.rotation, video.display_width, video.display_height) == \
        (160, 120, 90, 120, 160)
    assert (video.language, audio.language, audio.rotation) == ("ger", "fra", None)
    assert info.attributes["KeyRotation[0]"] == 90 and info.attributes_by_key[1024 + 1] == "fra"
