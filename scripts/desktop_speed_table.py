#!/usr/bin/env python3
"""Prints the desktop's speed rows, each beside its reference, from one run.

Runs the desktop benchmarks under scripts/xvfb_run.sh (Xvfb, Mesa's software
OpenGL) and prints one Markdown table: the row, the reference road measured in
the same run, the figure now, the goal and whether it is met, with the machine
and its load before and after.

    scripts/desktop_speed_table.py [--build build] [--repetitions 1]

Each memory row runs in a process of its own (rows in one process share the
heap). Figures depend on the build: the test build instruments every
comparison for the fuzzers; a build configured with
-DQUORVANE_FUZZ_COVERAGE=OFF (as scripts/run.sh makes) runs the jobs faster.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# row, benchmark program, name of the row now, name of its reference (or
# None), counter read ("real_time" or a counter), goal, True when more is better
ROWS = [
    ("2-D page idle, CPU seconds a second", "profile_view",
     "BM_ProfilePageCpuPerSecond/fed:0/columns:1", "BM_ProfilePageCpuPerSecond/fed:0/columns:0",
     "cpu_s_per_s", 0.03, False),
    ("2-D page fed 100 profiles/s, CPU seconds a second", "profile_view",
     "BM_ProfilePageCpuPerSecond/fed:100/columns:1", "BM_ProfilePageCpuPerSecond/fed:100/columns:0",
     "cpu_s_per_s", 0.25, False),
    ("surface page fed 50 clouds/s of 500 x 2048, cores (reference: the jobs alone)", "point_cloud_view",
     "BM_SurfacePageFeed/page:1", "BM_SurfacePageFeed/page:0", "cpu_cores", 0.5, False),
    ("one 2-D frame, 4096 points and 50 primitives, ms", "profile_view",
     "BM_ProfilePageFrame/profiles:1/columns:1", "BM_ProfilePageFrame/profiles:1/columns:0",
     "real_time", 8.0, False),
    ("display batch of 100 k points, parse and read, ms", "frontend_project",
     "BM_ReadDisplayBatch/points:100000/full_reader:0", "BM_ReadDisplayBatchThroughTree/points:100000/desktop:1",
     "real_time", 15.0, False),
    ("project reply, logic step, ms", "frontend_project",
     "BM_ProjectReplyLogicStep/50/40", "BM_ProjectReplyLogicStepOldRoad/50/40", "real_time", 15.0, False),
    ("property browser, 2000 properties, ms (reference: every editor up front)", "property_browser",
     "BM_ButtonBrowserFillOpenCloseClear/properties:2000/up_front:0",
     "BM_ButtonBrowserFillOpenCloseClear/properties:2000/up_front:1", "real_time", 150.0, False),
    ("3-D page, whole 2048 x 2048 cloud in view, frames/s (reference: decimated on the GUI thread)",
     "point_cloud_view", "BM_PageFramesPerSecond/fitted:1/worker:1", "BM_PageFramesPerSecond/fitted:1/worker:0",
     "frames_per_s", 15.0, True),
]
MEMORY_ROW = ("RSS left after 500 surface frames and back to the profile page, MB "
              "(reference: from a process that had drawn nothing)", "point_cloud_view",
              "BM_SurfacePageMemory/from_profile:1/iterations:500", "BM_SurfacePageMemory/from_profile:0/iterations:500",
              "rss_left_mb", 60.0, False)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run(build, program, names, repetitions):
    binary = os.path.join(build, "bench", program, program + "_bench")
    if not os.path.exists(binary):
        sys.exit(f"{binary} is not built (cmake --build {build} --target {program}_bench)")
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")(/|$)"
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [os.path.join(HERE, "xvfb_run.sh"), binary, f"--benchmark_filter={pattern}",
                   f"--benchmark_repetitions={repetitions}", "--benchmark_out_format=json",
                   f"--benchmark_out={out.name}"]
        subprocess.run(command, check=False, stdout=subprocess.DEVNULL)
        try:
            with open(out.name) as f:
                report = json.load(f)
        except (OSError, ValueError):
            return {}
    figures = {}
    for entry in report.get("benchmarks", []):
        if entry.get("run_type") == "aggregate" or entry.get("error_occurred"):
            continue
        figures.setdefault(entry["run_name"], []).append(entry)
    return figures


def entries_of(figures, name):
    """The runs of a row: its name as given, or with the suffixes the
    benchmark adds (/iterations:N, /real_time)."""
    if not name:
        return []
    return [e for run_name, runs in figures.items()
            if run_name == name or run_name.startswith(name + "/") for e in runs]


def value(entries, counter):
    if not entries:
        return None
    values = []
    for entry in entries:
        v = entry.get(counter)
        if v is None:
            continue
        if counter == "real_time":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
            v *= scale
        values.append(v)
    return statistics.median(values) if values else None


def shown(v):
    if v is None:
        return "-"
    return f"{v:.3f}" if abs(v) < 1 else f"{v:.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--repetitions", type=int, default=1)
    args = parser.parse_args()

    before = load()
    figures = {}
    for program in dict.fromkeys(r[1] for r in ROWS):
        names = [n for r in ROWS if r[1] == program for n in (r[2], r[3]) if n]
        figures.update(run(args.build, program, names, args.repetitions))
    # Each memory row in a process of its own: rows in one process share the heap.
    for name in MEMORY_ROW[2:4]:
        figures.update(run(args.build, MEMORY_ROW[1], [name], 1))
    after = load()

    renderer = "Mesa llvmpipe (scripts/xvfb_run.sh)"
    print(f"{os.cpu_count()} cores, load {before} before and {after} after; {renderer}; build {args.build}")
    print()
    print("| row | reference | now | goal | met |")
    print("|---|---|---|---|---|")
    for label, _, now, reference, counter, goal, more in ROWS + [MEMORY_ROW]:
        n = value(entries_of(figures, now), counter)
        r = value(entries_of(figures, reference), counter)
        met = "-" if n is None else ("yes" if (n >= goal if more else n <= goal) else "no")
        print(f"| {label} | {shown(r)} | {shown(n)} | {'>=' if more else '<='} {goal:g} | {met} |")


if __name__ == "__main__":
    main()
