"""A local HTTP server for the tests: serves a folder on 127.0.0.1 with
range requests (one range per request, as object stores answer them),
folder listings with links (which fsspec's HTTP file system reads), and
counts every request and the bytes it sent, per file.

    with MediaServer(folder) as server:
        url = server.url("mp4/opus.mp4")
        ...
        server.requests["/mp4/opus.mp4"]   # GET and HEAD requests
        server.sent["/mp4/opus.mp4"]       # body bytes sent
"""
import collections
import email.utils
import http.server
import os
import re
import threading
import urllib.parse

_RANGE = re.compile(r"^bytes=(\d*)-(\d*)$")


class _Handler(http.server.SimpleHTTPRequestHandler):
    server_version = "MediaServer/1"

    def log_message(self, format, *args):  # quiet
        pass

    def _count(self, path, sent):
        with self.server.lock:
            self.server.requests[path] += 1
            self.server.sent[path] += sent

    def _file(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        full = os.path.join(self.server.folder, path.lstrip("/"))
        return path, full if os.path.isfile(full) else None

    def do_HEAD(self):
        path, full = self._file()
        if full is None:
            self._count(path, 0)
            return super().do_HEAD()
        self._count(path, 0)
        self.send_response(200)
        self._headers(full, os.path.getsize(full))
        self.end_headers()

    def do_GET(self):
        path, full = self._file()
        if full is None:
            self._count(path, 0)
            return super().do_GET()
        size = os.path.getsize(full)
        wanted = self.headers.get("Range")
        if self.server.no_ranges or wanted is None:
            with open(full, "rb") as f:
                body = f.read()
            self.send_response(200)
            self._headers(full, len(body))
            self._count(path, len(body))
            self.end_headers()
            self.wfile.write(body)
            return
        match = _RANGE.match(wanted.strip())
        if not match or (match.group(1) == "" and match.group(2) == ""):
            self.send_error(400)
            return
        if match.group(1) == "":
            start, end = max(0, size - int(match.group(2))), size - 1
        else:
            start = int(match.group(1))
            end = min(size - 1, int(match.group(2))) if match.group(2) else size - 1
        if start >= size or end < start:
            self._count(path, 0)
            self.send_response(416)
            self.send_header("Content-Range", f"bytes */{size}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(full, "rb") as f:
            f.seek(start)
            body = f.read(end - start + 1)
        self.send_response(206)
        self._headers(full, len(body))
        self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        # Counted before the answer goes out: the client may look at once.
        self._count(path, len(body))
        self.end_headers()
        self.wfile.write(body)

    def _headers(self, full, length):
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(length))
        self.send_header("Accept-Ranges", "none" if self.server.no_ranges else "bytes")
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(full), usegmt=True))


class MediaServer:
    def __init__(self, folder, no_ranges=False):
        handler = lambda *a, **k: _Handler(*a, directory=str(folder), **k)  # noqa: E731
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self._server.daemon_threads = True
        self._server.folder = str(folder)
        self._server.no_ranges = no_ranges
        self._server.lock = threading.Lock()
        self._server.requests = collections.Counter()
        self._server.sent = collections.Counter()
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    @property
    def requests(self):
        return self._server.requests

    @property
    def sent(self):
        return self._server.sent

    def reset(self):
        with self._server.lock:
            self._server.requests.clear()
            self._server.sent.clear()

    def url(self, relative=""):
        host, port = self._server.server_address[:2]
        return f"http://{host}:{port}/" + urllib.parse.quote(str(relative).replace(os.sep, "/"))

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(timeout=10)
        return False
