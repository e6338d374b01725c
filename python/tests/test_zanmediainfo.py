import datetime
import os
import re
import shutil
import subprocess
import sys

import pytest

import zanmediainfo
from conftest import MEDIA, ROOT


def test_parse_a_wav_file(media):
    with zanmediainfo.parse(media / "sample.wav") as info:
        assert info.code == 1
        assert info.type_name == "WAV"
        assert info.has_info
        assert info.duration_ms == 1000
        (stream,) = info.streams
        assert stream.kind == "audio"
        assert stream.codec_name == "PCM"
        assert stream.codec_id_name == "PCM"
        assert (stream.sample_rate, stream.channels, stream.bits_per_sample) == (44100, 2, 16)
        assert info.attributes["KeyMediaType"] == 1
        assert info.attributes_by_key[1] == 1


def test_tags_and_picture_of_an_mp3(media):
    info = zanmediainfo.open(media / "id3v24_cover.mp3")
    assert info.code == 9
    assert isinstance(info.attributes["KeyTitle"], str) and info.attributes["KeyTitle"]
    picture = info.attributes["KeyPicture"]
    assert isinstance(picture, bytes) and picture[:2] == b"\xff\xd8"
    info.close()


def test_times_are_datetimes(media):
    with zanmediainfo.open(media / "mp4" / "h264_main_aac.mp4") as info:
        assert isinstance(info.attributes["KeyCreationTime"], datetime.datetime)
        assert isinstance(info.attributes_by_key[207], datetime.datetime)
        assert info.streams[0].kind == "video" and info.streams[0].width == 160


def test_values_stay_after_release(media):
    info = zanmediainfo.open(media / "sample.wav")
    with info:
        pass
    assert info.closed
    assert info.duration_ms == 1000 and info.streams[0].codec_name == "PCM"
    info.close()  # a second release does nothing
    del info


def test_check(media, tmp_path):
    assert zanmediainfo.check(media / "sample.wav") == 1
    renamed = tmp_path / "sound.mp3"
    shutil.copy(media / "sample.wav", renamed)
    assert zanmediainfo.check(renamed) == 1


def test_errors_name_the_file(tmp_path):
    missing = tmp_path / "missing.wav"
    with pytest.raises(FileNotFoundError) as e:
        zanmediainfo.parse(missing)
    assert e.value.filename == str(missing)
    text = tmp_path / "notes.xyz"
    text.write_text("not media")
    with pytest.raises(zanmediainfo.UnrecognizedFileError) as e:
        zanmediainfo.parse(text)
    assert str(text) in str(e.value) and e.value.path == str(text)


def test_known_kind_without_a_parser(tmp_path):
    recording = tmp_path / "show.wtv"
    recording.write_bytes(b"\0" * 64)
    info = zanmediainfo.open(recording)
    assert info.code == 525 and not info.has_info and info.streams == []


def test_non_ascii_paths(media, tmp_path):
    path = tmp_path / "Zoë 漢字 ♫.wav"
    shutil.copy(media / "sample.wav", path)
    with zanmediainfo.parse(path) as info:
        assert info.code == 1 and info.path == str(path)
    assert zanmediainfo.check(os.fsencode(path)) == 1


def test_scan_yields_in_order(media, tmp_path):
    for i in range(12):
        shutil.copy(media / "sample.wav", tmp_path / f"{i:02d}.wav")
    (tmp_path / "zz_notes.xyz").write_text("not media")
    results = list(zanmediainfo.scan(tmp_path, workers=4))
    assert [os.path.basename(r.path) for r in results[:12]] == [f"{i:02d}.wav" for i in range(12)]
    assert all(isinstance(r, zanmediainfo.MediaInfo) and r.code == 1 for r in results[:12])
    assert isinstance(results[12], zanmediainfo.UnrecognizedFileError)
    assert [r.code for r in list(zanmediainfo.scan(tmp_path, workers=1))[:12]] == [1] * 12


def test_scan_of_a_path_list(media):
    paths = [media / "sample.wav", media / "id3v23_v1.mp3"]
    assert [r.code for r in zanmediainfo.scan(paths, workers=2)] == [1, 9]


def test_library_from_a_wrong_path(tmp_path):
    with pytest.raises(zanmediainfo.LibraryNotFoundError):
        zanmediainfo.load_library(tmp_path / "libzanMediaInfo.so")


def test_catalogue_matches_the_header():
    header = (ROOT / "include" / "zanMediaInfo.h").read_text()
    media = header[header.index("#define ZAN_MEDIA_TYPES"):header.index("#define ZAN_DECLARE_MEDIA_TYPE")]
    keys = header[header.index("#define ZAN_ATTRIBUTE_KEYS"):header.index("#define ZAN_DECLARE_KEY")]
    assert {int(v): (n, t) for n, v, t in re.findall(r'X\((\w+), (\d+), "([^"]*)"\)', media)} == \
        zanmediainfo.MEDIA_TYPES
    assert {int(v): (n, t[9:].lower()) for n, v, t in re.findall(r"X\((\w+), (\d+), (ZAN_ATTR_\w+)\)", keys)} == \
        zanmediainfo.KEYS


def test_dask_example_writes_json_lines(media, tmp_path):
    pytest.importorskip("dask")
    pytest.importorskip("distributed")
    out = tmp_path / "media.jsonl"
    env = dict(os.environ, PYTHONPATH=str(ROOT / "python"))
    subprocess.run([sys.executable, str(ROOT / "examples" / "dask_scan.py"), str(media / "mp4"), str(out),
                    "--workers", "2"], check=True, env=env, timeout=300)
    import json
    lines = [json.loads(line) for line in out.read_text().splitlines()]
    files = sorted(p for p in (media / "mp4").rglob("*") if p.is_file())
    assert [line["path"] for line in lines] == [str(p) for p in files]
    assert all("code" in line for line in lines)
