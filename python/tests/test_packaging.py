"""The package as users install it: a wheel that bundles the library and
its components, in a fresh virtual environment with no setting; and the
package beside a library installed with `cmake --install`, found with no
setting either."""
import json
import os
import shutil
import subprocess
import sys

import pytest

from conftest import MEDIA, ROOT

# Each of these needs a component: the tag reader (cover picture), the
# stream engine (transport stream) and the picture import component.
CHECK = r"""
import json, sys, zanmediainfo
media = sys.argv[1]
out = {}
for name in ("sample.wav", "id3v24_cover.mp3", "mpegstream/h264_aac.ts", "picture/picture_64x48.jpg"):
    info = zanmediainfo.parse(media + "/" + name)
    out[name] = [info.code, info.has_info, info.picture is not None, list(info.missing_components)]
out["library"] = zanmediainfo.library_path()
print(json.dumps(out))
"""


def build_dir():
    library = os.environ.get("ZANMEDIAINFO_LIBRARY")
    if not library:
        pytest.skip("no library of a build given")
    return os.path.dirname(os.path.dirname(os.path.abspath(library)))


def fresh_env():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("ZANMEDIAINFO_", "PYTHON"))}
    return env


def run_check(python, cwd):
    proc = subprocess.run([python, "-c", CHECK, str(MEDIA)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=fresh_env(), cwd=cwd, timeout=120)
    assert proc.returncode == 0, proc.stderr.decode()
    return json.loads(proc.stdout)


def expect_every_component(found):
    assert found["sample.wav"] == [1, True, False, []]
    assert found["id3v24_cover.mp3"] == [9, True, True, []]
    assert found["mpegstream/h264_aac.ts"][:2] == [513, True]
    assert found["picture/picture_64x48.jpg"][:2] == [256, True]


def test_a_wheel_with_the_library_works_in_a_fresh_environment(tmp_path):
    build = build_dir()
    subprocess.run(["bash", str(ROOT / "scripts" / "build-wheel.sh"), build, str(tmp_path / "dist")], check=True,
                   env=dict(os.environ, PYTHON=sys.executable), stdout=subprocess.DEVNULL, timeout=300)
    (wheel,) = (tmp_path / "dist").glob("zanmediainfo-*.whl")
    assert wheel.name.endswith(("linux_x86_64.whl", "linux_aarch64.whl")) and "-py3-none-" in wheel.name
    # Without the system's packages: only what the wheel brings.
    subprocess.run([sys.executable, "-m", "venv", str(tmp_path / "venv")], check=True, timeout=300)
    python = str(tmp_path / "venv" / "bin" / "python")
    subprocess.run([python, "-m", "pip", "install", "-q", "--no-index", "--no-deps", "--disable-pip-version-check",
                    str(wheel)], check=True, timeout=300)
    found = run_check(python, tmp_path)
    assert "/site-packages/zanmediainfo/_lib/" in found["library"]
    expect_every_component(found)


def test_the_library_of_cmake_install_is_found(tmp_path):
    build = build_dir()
    if shutil.which("cmake") is None:
        pytest.skip("no cmake")
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True, timeout=300)
    # The library installed into the environment's own prefix.
    subprocess.run(["cmake", "--install", build, "--prefix", str(venv)], check=True, stdout=subprocess.DEVNULL,
                   timeout=300)
    source = tmp_path / "src"
    shutil.copytree(ROOT / "python", source / "python", ignore=shutil.ignore_patterns("build", "*.egg-info"))
    (source / "include").mkdir()
    shutil.copy(ROOT / "include" / "zanMediaInfo.h", source / "include")
    python = str(venv / "bin" / "python")
    subprocess.run([python, "-m", "pip", "install", "-q", "--no-build-isolation", "--no-index", "--no-deps",
                    "--disable-pip-version-check", str(source / "python")], check=True, timeout=300)
    found = run_check(python, tmp_path)
    assert found["library"] == str(venv / "lib" / "zanMediaInfo" / "libzanMediaInfo.so.0")
    expect_every_component(found)
