#!/usr/bin/env python3
"""What describing a mixed folder of media files costs, per file and per
family, beside the floor of opening and reading each file and beside other
tools.

The folder is made from tests/media (every real file of every family; a
gzipped test file is unpacked first), COPIES times over, one sub-folder per
family. Printed side by side, from one run:

  * the whole folder: the floor (bench/read_floor.cpp: open, 64 KiB at the
    head and at the tail, close), `zanmediainfo --json -r` with 1 and with 8
    jobs, and, when they are installed, mediainfo and exiftool (one process
    over the folder) and ffprobe (one process per file, by its nature), on a
    smaller copy of the folder (OTHER_COPIES copies) since they are slow;
  * per family: the time per file of the floor and of describing it, in one
    process (bench/media_costs.cpp, so start-up and the first load of a
    component do not count), and the read calls and bytes of each file
    (from strace: the reads on every descriptor opened on the file, by the
    library or its components);
  * fixed costs: the command's start-up (an empty folder), what the first
    load of each run-time component adds to one file, and one copy of the
    folder (about 200 files) in one process against the other tool's.

Wall times are hyperfine medians (each command RUNS times after a warm-up);
CPU times are hyperfine's user + system. A shared machine is noisy: run with
`nice -n -10` and look at the load printed at the top.

    nice -n -10 python3 bench/media_bench.py [--build build/bench] [--copies 20]
        [--runs 10] [--other-copies 1] [--out DIR] [--plot FILE.png]

Needs the bench preset built (`cmake --preset bench && cmake --build --preset
bench`), hyperfine and strace; the plot needs matplotlib (python3-matplotlib).
"""
import argparse
import collections
import gzip
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MEDIA = os.path.join(ROOT, "tests", "media")

# Files at the top of tests/media belong to the family their extension names.
TOP_LEVEL_FAMILY = {".wav": "wav", ".mp3": "mp3", ".mp2": "mp3", ".aac": "adts", ".amr": "amr", ".jpg": "picture"}

# One file per run-time component, and a plain WAV to subtract.
COMPONENT_FILES = [
    ("none (WAV)", "sample.wav"),
    ("PuxID3Parser (TagLib)", "id3v24_cover.mp3"),
    ("AuxParse1", "mpegstream/h264_aac.ts"),
    ("AuxParse1 + StreamSplitter", "mpegstream/h264_sbs.m2ts"),
    ("PicIngest (LibRaw)", "picture/picture_64x48.jpg"),
    ("StereoIngest", "picture/stereo_64x48_sbs.jps"),
    ("SlideIngest (libzip, pugixml)", "slides/slides1_16x9.pptx"),
    ("SlideIngest (compound file)", "slides/slides1_16x9.ppt"),
]


def media_files():
    """(family, relative path) of every real test file."""
    out = []
    for folder, dirs, files in os.walk(MEDIA):
        dirs[:] = sorted(d for d in dirs if d not in ("tools",) and not d.startswith("."))
        rel_folder = os.path.relpath(folder, MEDIA)
        for name in sorted(files):
            if name in ("README.md", "expected.json") or name.startswith("."):
                continue
            rel = os.path.normpath(os.path.join(rel_folder, name))
            if rel_folder == ".":
                family = TOP_LEVEL_FAMILY.get(os.path.splitext(name)[1].lower())
                if family is None:
                    continue
            else:
                family = rel.split(os.sep)[0]
            out.append((family, rel))
    return out


def make_folder(root, files, copies):
    """root/<family>/cNN_<name> for every file and copy; returns the count."""
    count = 0
    for family, rel in files:
        source = os.path.join(MEDIA, rel)
        name = os.path.basename(rel)
        data = None
        if name.endswith(".gz"):
            with gzip.open(source, "rb") as f:
                data = f.read()
            name = name[:-3]
        os.makedirs(os.path.join(root, family), exist_ok=True)
        for k in range(copies):
            target = os.path.join(root, family, "c%02d_%s" % (k, name))
            if data is not None:
                with open(target, "wb") as f:
                    f.write(data)
            else:
                shutil.copyfile(source, target)
            count += 1
    return count


def warm(root):
    for folder, _, files in os.walk(root):
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                while f.read(1 << 20):
                    pass


def hyperfine(commands, runs, warmup=1, shell=False):
    """{name: (median s, min s, cpu s)} for [(name, argv)]."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    args = ["hyperfine", "--style", "none", "--ignore-failure", "--warmup", str(warmup), "--runs", str(runs), "--export-json", path]
    if not shell:
        args.append("-N")
    names = []
    for name, argv in commands:
        names.append(name)
        args += ["--command-name", name, argv[0] if shell else " ".join(shell_quote(a) for a in argv)]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(path) as f:
        results = json.load(f)["results"]
    os.unlink(path)
    return {r["command"]: (r["median"], r["min"], r["user"] + r["system"]) for r in results}


def shell_quote(text):
    if re.fullmatch(r"[A-Za-z0-9_./=:,+-]+", text):
        return text
    return "'" + text.replace("'", "'\\''") + "'"


SYSCALL = re.compile(r"^(?:\[pid\s+)?(\d+)\]?\s+(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")
PATH_ARG = re.compile(r'"((?:[^"\\]|\\.)*)"')
FD_FIRST = re.compile(r"^(\d+)")


def trace_reads(cli, folder, media_root):
    """Per media file: [read calls, bytes]; and the run's other calls per kind."""
    with tempfile.NamedTemporaryFile(suffix=".strace", delete=False) as out:
        log = out.name
    subprocess.run(["strace", "-f", "-qq", "-s", "0", "-o", log,
                    "-e", "trace=openat,open,close,read,pread64,readv,preadv,preadv2,"
                          "stat,lstat,newfstatat,statx,fstat,fcntl,access,faccessat,faccessat2,readlink,getdents64",
                    cli, "--json", "-r", "-j", "1", folder],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    per_file = collections.defaultdict(lambda: [0, 0])
    kinds = collections.Counter()
    fds = {}
    with open(log, errors="replace") as f:
        for line in f:
            m = SYSCALL.match(line)
            if not m:
                continue
            name, args, result = m.group(2), m.group(3), m.group(4)
            kinds[name] += 1
            if name in ("openat", "open"):
                p = PATH_ARG.search(args)
                if p and result not in ("?",) and int(result) >= 0:
                    fds[int(result)] = p.group(1) if p.group(1).startswith(media_root) else None
            elif name == "close":
                fd = FD_FIRST.match(args)
                if fd:
                    fds.pop(int(fd.group(1)), None)
            elif name in ("read", "pread64", "readv", "preadv", "preadv2"):
                fd = FD_FIRST.match(args)
                path = fds.get(int(fd.group(1))) if fd else None
                if path is not None and result != "?":
                    per_file[path][0] += 1
                    per_file[path][1] += max(0, int(result))
    os.unlink(log)
    return per_file, kinds


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "unknown"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    ap.add_argument("--copies", type=int, default=20)
    ap.add_argument("--other-copies", type=int, default=1)
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--out", help="folder for results.txt and results.json")
    ap.add_argument("--plot", help="PNG of time per file against the floor by family")
    ap.add_argument("--keep", help="make the folders here and keep them")
    args = ap.parse_args()

    cli = os.path.join(args.build, "out", "zanmediainfo")
    floor = os.path.join(args.build, "bench", "read_floor")
    costs_tool = os.path.join(args.build, "bench", "media_costs")
    for program in (cli, floor, costs_tool):
        if not os.access(program, os.X_OK):
            sys.exit("no %s: run 'cmake --preset bench && cmake --build --preset bench' first" % program)
    for tool in ("hyperfine", "strace"):
        if shutil.which(tool) is None:
            sys.exit("%s is needed" % tool)

    lines = []

    def say(text=""):
        print(text, flush=True)
        lines.append(text)

    work = args.keep or tempfile.mkdtemp(prefix="zan_media_bench.")
    os.makedirs(work, exist_ok=True)
    try:
        files = media_files()
        families = sorted({f for f, _ in files})
        per_family_files = collections.Counter(f for f, _ in files)
        mixed, one, other, empty = (os.path.join(work, n) for n in ("mixed", "one", "other", "empty"))
        for d in (mixed, one, other, empty):
            shutil.rmtree(d, ignore_errors=True)
        os.makedirs(empty)
        total = make_folder(mixed, files, args.copies)
        single = make_folder(one, files, 1)
        others = make_folder(other, files, args.other_copies)
        warm(work)

        say("zanMediaInfo media benchmark, %s" % time.strftime("%Y-%m-%d %H:%M"))
        say("load average at start: %s on %d cores; %d families, %d files x %d copies = %d files"
            % (load_average(), os.cpu_count(), len(families), single, args.copies, total))
        say("wall: hyperfine median of %d runs; per file = run / files" % args.runs)
        say()

        # The whole folder.
        runs = hyperfine([
            ("floor", [floor, mixed]),
            ("zanmediainfo -j 1", [cli, "--json", "-r", "-j", "1", mixed]),
            ("zanmediainfo -j 8", [cli, "--json", "-r", "-j", "8", mixed]),
        ], args.runs)
        whole = {name: {"median_s": v[0], "min_s": v[1], "cpu_s": v[2], "files": total} for name, v in runs.items()}
        tools = []
        if shutil.which("mediainfo"):
            tools.append(("mediainfo", ["mediainfo", "--Output=JSON", other]))
        if shutil.which("exiftool"):
            tools.append(("exiftool", ["exiftool", "-j", "-r", "-q", "-q", other]))
        if tools:
            for name, v in hyperfine(tools, max(3, args.runs // 3)).items():
                whole[name] = {"median_s": v[0], "min_s": v[1], "cpu_s": v[2], "files": others}
        if shutil.which("ffprobe"):
            command = ("find %s -type f -exec ffprobe -v quiet -print_format json -show_format -show_streams {} ';'"
                       % shell_quote(other))
            v = hyperfine([("ffprobe (a process per file)", [command])], 3, warmup=0, shell=True)
            for name, value in v.items():
                whole[name] = {"median_s": value[0], "min_s": value[1], "cpu_s": value[2], "files": others}
        floor_per_file = whole["floor"]["median_s"] / total
        say("%-30s %7s %12s %12s %10s" % ("whole folder", "files", "us/file", "CPU us/file", "x floor"))
        for name, w in whole.items():
            per = w["median_s"] / w["files"]
            say("%-30s %7d %12.1f %12.1f %10.1f" % (name, w["files"], per * 1e6, w["cpu_s"] / w["files"] * 1e6,
                                                   per / floor_per_file))
        j1 = whole["zanmediainfo -j 1"]["median_s"]
        j8 = whole["zanmediainfo -j 8"]["median_s"]
        say("8 jobs against 1: %.2fx faster (CPU per file %.1f -> %.1f us)" % (
            j1 / j8, whole["zanmediainfo -j 1"]["cpu_s"] / total * 1e6, whole["zanmediainfo -j 8"]["cpu_s"] / total * 1e6))
        say()

        # Per family, in one process (bench/media_costs.cpp): the median of
        # each file's repeated runs, then the median over the family.
        costs = collections.defaultdict(lambda: ([], []))
        out = subprocess.run([costs_tool, "--rounds", str(max(5, 2 * args.runs + 1)), one], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        for line in out.splitlines():
            floor_ns, describe_ns, _, path = line.split(" ", 3)
            family = os.path.relpath(path, one).split(os.sep)[0]
            costs[family][0].append(int(floor_ns) / 1e3)
            costs[family][1].append(int(describe_ns) / 1e3)
        per_trace, kinds = trace_reads(cli, one, one + os.sep)
        by_family = {}
        for family in families:
            slope = {"floor": statistics.median(costs[family][0]) / 1e6 if costs[family][0] else 0.0,
                     "zan": statistics.median(costs[family][1]) / 1e6 if costs[family][1] else 0.0}
            reads = [per_trace[p][0] for p in per_trace if p.startswith(os.path.join(one, family) + os.sep)]
            sizes = [per_trace[p][1] for p in per_trace if p.startswith(os.path.join(one, family) + os.sep)]
            worst = sorted(((per_trace[p][0], os.path.basename(p)) for p in per_trace
                            if p.startswith(os.path.join(one, family) + os.sep)), reverse=True)[:1]
            by_family[family] = {
                "files": per_family_files[family],
                "floor_us": slope["floor"] * 1e6,
                "zan_us": slope["zan"] * 1e6,
                "reads_median": statistics.median(reads) if reads else 0,
                "reads_max": max(reads) if reads else 0,
                "bytes_median": statistics.median(sizes) if sizes else 0,
                "bytes_max": max(sizes) if sizes else 0,
                "worst": worst[0][1] if worst else "",
            }
        say("per family: time per file in one process (media_costs: zan_DescribeJson against open, 64 KiB head "
            "and tail, close; medians); reads from strace of the command over one copy")
        say("%-12s %5s %9s %9s %7s %7s %7s %10s %10s  %s" % ("family", "files", "floor us", "zan us", "x floor",
                                                         "reads", "max", "bytes", "max bytes", "most reads"))
        for family in families:
            f = by_family[family]
            ratio = f["zan_us"] / f["floor_us"] if f["floor_us"] > 0 else float("nan")
            say("%-12s %5d %9.1f %9.1f %7.1f %7g %7d %10d %10d  %s" % (
                family, f["files"], f["floor_us"], f["zan_us"], ratio, f["reads_median"], f["reads_max"],
                f["bytes_median"], f["bytes_max"], f["worst"]))
        above = sorted((v[0], os.path.relpath(p, one)) for p, v in per_trace.items() if v[0] > 8)
        say("files above 8 read calls: %s" % (", ".join("%s (%d)" % (n, r) for r, n in above) or "none"))
        say("other calls of the traced run, per file: " + ", ".join(
            "%s %.2f" % (k, kinds[k] / single) for k in sorted(kinds) if k not in ("read", "pread64")))
        say()

        # Fixed costs.
        fixed = [("start-up (empty folder)", [cli, "--json", "-r", "-j", "1", empty])]
        for label, rel in COMPONENT_FILES:
            family = rel.split("/")[0] if "/" in rel else TOP_LEVEL_FAMILY[os.path.splitext(rel)[1]]
            path = os.path.join(one, family, "c00_" + os.path.basename(rel))
            if os.path.exists(path):
                fixed.append((label, [cli, "--json", path]))
        fixed.append(("one copy (%d files), -j 1" % single, [cli, "--json", "-r", "-j", "1", one]))
        if shutil.which("mediainfo"):
            fixed.append(("mediainfo, one copy", ["mediainfo", "--Output=JSON", one]))
        fixed_runs = hyperfine(fixed, args.runs)
        base = fixed_runs["none (WAV)"][0] if "none (WAV)" in fixed_runs else 0.0
        say("fixed costs (wall ms; components: one file that needs it, and what it adds to a WAV)")
        for name, _ in fixed:
            median = fixed_runs[name][0]
            added = " (+%.2f)" % ((median - base) * 1e3) if name in dict(COMPONENT_FILES) and name != "none (WAV)" else ""
            say("  %-34s %8.2f%s" % (name, median * 1e3, added))
        if "mediainfo, one copy" in fixed_runs:
            ours = fixed_runs["one copy (%d files), -j 1" % single][0]
            say("one copy in one process: mediainfo / zanmediainfo = %.1fx" % (fixed_runs["mediainfo, one copy"][0] / ours))
        say("load average at end: %s" % load_average())

        results = {"whole": whole, "families": by_family, "fixed_ms": {k: v[0] * 1e3 for k, v in fixed_runs.items()},
                   "copies": args.copies, "files": total}
        if args.out:
            os.makedirs(args.out, exist_ok=True)
            with open(os.path.join(args.out, "results.txt"), "w") as f:
                f.write("\n".join(lines) + "\n")
            with open(os.path.join(args.out, "results.json"), "w") as f:
                json.dump(results, f, indent=1)
        if args.plot:
            plot(by_family, families, args.plot, args.copies)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


def plot(by_family, families, path, copies):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("no plot: matplotlib is missing (apt-get install python3-matplotlib)", file=sys.stderr)
        return
    order = sorted(families, key=lambda f: by_family[f]["zan_us"])
    y = range(len(order))
    fig, ax = plt.subplots(figsize=(8, 0.28 * len(order) + 1.5))
    ax.barh([i + 0.2 for i in y], [by_family[f]["floor_us"] for f in order], height=0.4, label="floor (open, 64 KiB head and tail, close)", color="#999999")
    ax.barh([i - 0.2 for i in y], [by_family[f]["zan_us"] for f in order], height=0.4, label="zan_DescribeJson (as --json), one thread", color="#1f77b4")
    ax.set_yticks(list(y))
    ax.set_yticklabels(order)
    ax.set_xlabel("time per file (us), in one process, median per family")
    ax.legend(loc="lower right")
    ax.grid(axis="x", alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=110)


if __name__ == "__main__":
    main()
