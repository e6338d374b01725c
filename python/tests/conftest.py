import importlib.util
import os
import pathlib
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
MEDIA = ROOT / "tests" / "media"

# The installed package when there is one, else the one in this tree.
if importlib.util.find_spec("zanmediainfo") is None:
    sys.path.insert(0, str(ROOT / "python"))


def pytest_configure(config):
    if not os.environ.get("ZANMEDIAINFO_LIBRARY"):
        built = ROOT / "build" / "dev" / "out" / "libzanMediaInfo.so"
        if built.exists():
            os.environ["ZANMEDIAINFO_LIBRARY"] = str(built)


@pytest.fixture
def media():
    return MEDIA
