"""Builds the package with a copy of the library's public header beside its
modules (the media type codes and the keys beyond the original table are
read from it).

With ZANMEDIAINFO_BUNDLE set to a build's output folder (build/dev/out),
the package also carries the native library and its run-time components in
zanmediainfo/_lib/, laid out as the library looks them up, and the wheel is
tagged for this platform:

    ZANMEDIAINFO_BUNDLE=$PWD/build/dev/out pip wheel --no-build-isolation --no-deps python/ -w dist/
"""
import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # setuptools 70 and later carry their own
    try:
        from setuptools.command.bdist_wheel import bdist_wheel
    except ImportError:  # neither: pip says to install wheel
        bdist_wheel = None

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(HERE, os.pardir, "include", "zanMediaInfo.h")
BUNDLE = os.environ.get("ZANMEDIAINFO_BUNDLE")
# What a host copies from the output folder: the library under the name it
# is loaded by, its components beside it and in their sub-folders.
LIBRARY_NAMES = ("libzanMediaInfo.so.0", "zanMediaInfo.dll")
COMPONENT_FOLDERS = ("AddOn_Ingest", "Mx_Engine")


def bundled_files(out):
    """(source, relative destination) of every file of the bundle."""
    files = []
    for name in sorted(os.listdir(out)):
        path = os.path.join(out, name)
        if name in LIBRARY_NAMES:
            files.append((os.path.realpath(path), name))
        elif os.path.isfile(path) and not name.startswith("lib") and name.endswith((".so", ".dll")):
            files.append((os.path.realpath(path), name))
    for folder in COMPONENT_FOLDERS:
        base = os.path.join(out, folder)
        if os.path.isdir(base):
            for name in sorted(os.listdir(base)):
                if name.endswith((".so", ".dll")):
                    files.append((os.path.realpath(os.path.join(base, name)), os.path.join(folder, name)))
    if not any(dest in LIBRARY_NAMES for _, dest in files):
        raise FileNotFoundError(f"{out}: no zanMediaInfo library to bundle (build it first)")
    return files


class BuildWithHeader(build_py):
    def run(self):
        super().run()
        if not os.path.isfile(HEADER):
            raise FileNotFoundError(f"{HEADER}: the package is built from its place in the source tree")
        package = os.path.join(self.build_lib, "zanmediainfo")
        shutil.copyfile(HEADER, os.path.join(package, "zanMediaInfo.h"))
        # A bundle left by an earlier build in the same folder is not this one.
        shutil.rmtree(os.path.join(package, "_lib"), ignore_errors=True)
        if BUNDLE:
            for source, dest in bundled_files(BUNDLE):
                target = os.path.join(package, "_lib", dest)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copy2(source, target)


COMMANDS = {"build_py": BuildWithHeader}
if bdist_wheel is not None:
    class PlatformWheel(bdist_wheel):
        """A wheel that bundles the library runs on this platform only, for
        any Python 3 (the package itself has no compiled part)."""

        def finalize_options(self):
            super().finalize_options()
            if BUNDLE:
                self.root_is_pure = False

        def get_tag(self):
            python, abi, platform = super().get_tag()
            return ("py3", "none", platform) if BUNDLE else (python, abi, platform)

    COMMANDS["bdist_wheel"] = PlatformWheel

setup(cmdclass=COMMANDS)
