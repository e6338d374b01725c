"""parse(), check() and scan() over sources that are not paths: bytes, file
objects, HTTP URLs of a local server that counts its requests, and fsspec
URLs. Every file of tests/media gives the same description as from its
path, in the requests the library's read plan allows: one for a file
within the first read, never more than three."""
import io
import os
import pathlib
import threading

import pytest

import zanmediainfo
from http_media import MediaServer

ROOT = pathlib.Path(__file__).resolve().parents[2]
MEDIA = ROOT / "tests" / "media"
SKIPPED = {".md", ".py", ".sh", ".txt", ".json"}
FILES = sorted(p for p in MEDIA.rglob("*") if p.is_file() and p.suffix not in SKIPPED)
FIRST_READ = 64 * 1024


def comparable(info):
    """The description but for what only the path road knows."""
    d = info.to_dict()
    d.pop("path")
    d.pop("mtime")
    return d


@pytest.fixture(scope="module")
def server():
    with MediaServer(MEDIA) as s:
        yield s


@pytest.fixture(scope="module")
def from_paths():
    return {p: zanmediainfo.describe(p) for p in FILES}


def test_every_file_over_http_as_from_its_path(server, from_paths):
    worst = 0
    for p in FILES:
        relative = p.relative_to(MEDIA).as_posix()
        server.reset()
        info = zanmediainfo.describe(server.url(relative))
        assert comparable(info) == comparable(from_paths[p]), relative
        assert info.path == server.url(relative)
        assert info.mtime is not None
        requests = server.requests["/" + relative]
        if p.stat().st_size <= FIRST_READ:
            assert requests == 1, relative
        worst = max(worst, requests)
        # No byte is asked for twice.
        assert server.sent["/" + relative] <= p.stat().st_size, relative
    assert worst <= 3


def test_a_large_file_is_not_downloaded(server):
    # 176 KB of PCM: the header is in the first read.
    server.reset()
    info = zanmediainfo.parse(server.url("sample.wav"))
    assert info.code == 1 and info.duration_ms == 1000
    assert server.requests["/sample.wav"] == 1
    assert server.sent["/sample.wav"] == FIRST_READ


def test_first_read_is_the_callers(server):
    server.reset()
    info = zanmediainfo.parse(server.url("id3v24_cover.mp3"), first_read=4096)
    assert info.code == 9
    assert server.sent["/id3v24_cover.mp3"] == (MEDIA / "id3v24_cover.mp3").stat().st_size
    assert server.requests["/id3v24_cover.mp3"] == 1  # a file within the first read


@pytest.mark.parametrize("relative", ["sample.wav", "id3v24_cover.mp3", "mpegstream/h264_aac.ts",
                                      "mp4/tags_cover.m4a", "picture/picture_64x48.jpg"])
def test_bytes_memoryview_and_file_objects(relative, from_paths):
    path = MEDIA / relative
    data = path.read_bytes()
    expected = comparable(from_paths[path])

    class ReadOnly:  # seek and read, no readinto
        def __init__(self, raw):
            self._f = io.BytesIO(raw)

        def seek(self, *a):
            return self._f.seek(*a)

        def read(self, n=-1):
            return self._f.read(n)

    for source in (data, memoryview(data), bytearray(data), io.BytesIO(data), ReadOnly(data)):
        assert comparable(zanmediainfo.parse(source, name=path.name)) == expected, type(source)
    with open(path, "rb") as f:  # its own name gives the extension
        assert comparable(zanmediainfo.parse(f)) == expected
    assert zanmediainfo.check(memoryview(data), name=path.name) == zanmediainfo.check(path)


def test_without_a_name_the_content_decides():
    assert zanmediainfo.parse((MEDIA / "mpegstream" / "h264_aac.ts").read_bytes()).code == 513
    with pytest.raises(zanmediainfo.UnrecognizedFileError):
        zanmediainfo.parse(b"neither media nor anything else")


def test_scan_takes_sources_in_order(server):
    paths = [MEDIA / "sample.wav", MEDIA / "id3v23_v1.mp3", MEDIA / "mkv" / "vp8_vorbis.webm"]
    items = [paths[0], server.url("id3v23_v1.mp3"), paths[2].read_bytes(), io.BytesIO(b"junk"), str(paths[1])]
    results = list(zanmediainfo.scan(items, workers=3))
    assert [r.code for r in results] == [1, 9, 520, 0, 9]
    assert isinstance(results[3], zanmediainfo.UnrecognizedFileError)
    urls = [server.url(p.relative_to(MEDIA).as_posix()) for p in FILES[:40]]
    assert [comparable(r) for r in zanmediainfo.scan(urls, workers=4)] == \
        [comparable(zanmediainfo.describe(p)) for p in FILES[:40]]


def test_http_errors_say_why(server):
    with pytest.raises(FileNotFoundError):
        zanmediainfo.parse(server.url("no/such/file.mp4"))


def test_a_server_that_fails_during_the_reads(server):
    # The head of an MPEG stream comes, the engine's next reads fail.
    class Failing(zanmediainfo.Source):
        def __init__(self, data):
            self.size = len(data) * 100
            self.name = "cut.ts"
            self._data = data

        def read_at(self, offset, count):
            if offset >= len(self._data):
                raise ConnectionResetError("the server went away")
            return self._data[offset:offset + count]

    with pytest.raises(OSError) as caught:
        zanmediainfo.parse(Failing((MEDIA / "mpegstream" / "h264_aac.ts").read_bytes()[:FIRST_READ]))
    assert isinstance(caught.value.__cause__, ConnectionResetError)
    assert zanmediainfo.describe(Failing(b"\0" * FIRST_READ)).error["reason"] == "read_failed"


def test_a_server_without_ranges_sends_the_file_once():
    with MediaServer(MEDIA, no_ranges=True) as plain:
        info = zanmediainfo.parse(plain.url("mp4/tags_cover.m4a"))
        assert info.code == 4
        assert plain.requests["/mp4/tags_cover.m4a"] == 1


def test_fsspec_urls(server, tmp_path):
    fsspec = pytest.importorskip("fsspec")
    expected = comparable(zanmediainfo.describe(MEDIA / "mp4" / "tags_cover.m4a"))
    memory = fsspec.filesystem("memory")
    memory.pipe("/zan/tags_cover.m4a", (MEDIA / "mp4" / "tags_cover.m4a").read_bytes())
    assert comparable(zanmediainfo.parse("memory://zan/tags_cover.m4a")) == expected
    local = tmp_path / "tags_cover.m4a"
    local.write_bytes((MEDIA / "mp4" / "tags_cover.m4a").read_bytes())
    assert comparable(zanmediainfo.parse(local.as_uri())) == expected
    pytest.importorskip("aiohttp")
    # fsspec's HTTP file system: its size request, then the library's reads.
    server.reset()
    info = zanmediainfo.parse(server.url("mp4/tags_cover.m4a"), storage_options={})
    assert comparable(info) == expected
    assert server.requests["/mp4/tags_cover.m4a"] <= 3


def test_sources_on_many_threads(server):
    urls = [server.url(p.relative_to(MEDIA).as_posix()) for p in FILES[:24]]
    results = {}

    def run(i):
        results[i] = [comparable(zanmediainfo.describe(u)) for u in urls]

    threads = [threading.Thread(target=run, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(results[i] == results[0] for i in range(4))


def test_dask_example_reads_an_http_folder_without_downloading_it(tmp_path):
    """The Dask example lists a folder on an fsspec file system (HTTP) and
    its workers read only the ranges of each file that they need."""
    pytest.importorskip("dask")
    pytest.importorskip("distributed")
    pytest.importorskip("fsspec")
    pytest.importorskip("aiohttp")
    import json
    import shutil
    import subprocess
    import sys
    folder = tmp_path / "served"
    (folder / "mp4").mkdir(parents=True)
    shutil.copy(MEDIA / "sample.wav", folder / "sample.wav")
    for p in sorted((MEDIA / "mp4").glob("*.mp4"))[:6]:
        shutil.copy(p, folder / "mp4" / p.name)
    files = sorted(p for p in folder.rglob("*") if p.is_file())
    out = tmp_path / "media.jsonl"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(ROOT / "python"), os.environ.get("PYTHONPATH", "")]))
    with MediaServer(folder) as server:
        subprocess.run([sys.executable, str(ROOT / "examples" / "dask_scan.py"), server.url(), str(out),
                        "--workers", "2"], check=True, env=env, timeout=300)
        lines = [json.loads(line) for line in out.read_text().splitlines()]
        assert [line["path"] for line in lines] == [server.url(p.relative_to(folder).as_posix()) for p in files]
        assert [line["code"] for line in lines] == [zanmediainfo.describe(p).code for p in files]
        # The large file's header was in its first range; nothing was sent twice.
        assert server.sent["/sample.wav"] == FIRST_READ
        for p in files:
            assert server.sent["/" + p.relative_to(folder).as_posix()] <= p.stat().st_size
