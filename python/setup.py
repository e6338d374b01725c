"""Builds the package with a copy of the library's public header beside its
modules: the media type codes and names are read from it."""
import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(HERE, os.pardir, "include", "zanMediaInfo.h")


class BuildWithHeader(build_py):
    def run(self):
        super().run()
        if not os.path.isfile(HEADER):
            raise FileNotFoundError(f"{HEADER}: the package is built from its place in the source tree")
        shutil.copyfile(HEADER, os.path.join(self.build_lib, "zanmediainfo", "zanMediaInfo.h"))


setup(cmdclass={"build_py": BuildWithHeader})
