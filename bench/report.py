#!/usr/bin/env python3
"""Prints the benchmark figures, each with its baseline and the ratio.

    report.py NATIVE_JSON WINE_SAMPLES [WINDOW_MANAGER]

NATIVE_JSON is Google Benchmark's JSON output (with repetitions), WINE_SAMPLES the
lines that wine_bench.exe prints. Every figure is a median over its samples, with the
spread as the 25th-75th percentile in brackets. A ratio is taken sample by sample
between runs of the same round (the runs next to each other in time), so that a slow
moment of the machine, which slows both, cancels out; its median and spread follow.
Either file may be "-" to leave that part out. WINDOW_MANAGER names the one that ran
on the Wine part's screen ("none" by default).
"""
import json
import statistics
import sys
from collections import defaultdict


def quantile(values, q):
    values = sorted(values)
    if len(values) == 1:
        return values[0]
    at = q * (len(values) - 1)
    low = int(at)
    high = min(low + 1, len(values) - 1)
    return values[low] + (values[high] - values[low]) * (at - low)


def summary(values, unit):
    """Median [25th-75th percentile] in `unit`, a (scale, suffix, digits) triple."""
    scale, suffix, digits = unit
    number = lambda v: "{:.{}f}".format(v / scale, digits)
    return "{} [{}-{}]{}".format(number(statistics.median(values)),
                                 number(quantile(values, 0.25)),
                                 number(quantile(values, 0.75)), suffix)


def ratio_unit(values):
    return (1, "", 3 if statistics.median(values) < 0.1 else 2)


def paired_ratios(ours, base):
    """ours[i] / base[i] for the rounds both have."""
    return [ours[r] / base[r] for r in sorted(ours) if r in base and base[r] > 0]


def print_row(title, ours, base, unit, base_name):
    ratios = paired_ratios(ours, base)
    print("    {:<40} {:>24}   {:<13} {:>24}   ratio {}".format(
        title,
        summary(list(ours.values()), unit),
        base_name,
        summary(list(base.values()), unit),
        summary(ratios, ratio_unit(ratios)) if ratios else "-",
    ))


MB_PER_S = (1e6, " MB/s", 0)
NS = (1, " ns", 0)
MS = (1e-3, " ms", 1)
S = (1, " s", 2)
KB = (1e3, " KB", 0)
MB = (1e6, " MB", 1)


def native(path):
    runs = json.load(open(path))
    # name -> repetition -> value
    speed = defaultdict(dict)
    per_item = defaultdict(dict)
    wall_seconds = defaultdict(dict)  # the full-folder figures, wall-clock
    for b in runs["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name, rep = b["run_name"], b.get("repetition_index", 0)
        if "bytes_per_second" in b:
            speed[name][rep] = b["bytes_per_second"]
        if "items_per_second" in b:
            per_item[name][rep] = 1e9 / b["items_per_second"]  # ns of CPU per line
        if name.startswith(("Sweep/", "Save/")):
            wall_seconds[name.split("/")[0] + "/" + name.split("/")[1]][rep] = b["real_time"] * 1e-3

    context = runs["context"]
    print("Native, thread CPU time ({} repetitions, interleaved; load average at start {})".format(
        max((len(v) for v in speed.values()), default=0),
        ", ".join("{:.2f}".format(x) for x in context.get("load_avg", []))))
    print("  Reading + parsing, against the floor (a block read + memchr for line ends):")
    order = ["realistic_10MB", "one_byte_lines_10MB", "one_line_10MB", "one_line_40MB",
             "one_line_80MB"]
    shapes = sorted({n.split("/", 1)[1] for n in speed if n.startswith("ReadAndParse/")},
                    key=lambda s: (order.index(s) if s in order else len(order), s))
    for shape in shapes:
        print_row(shape.replace("_", " "), speed["ReadAndParse/" + shape],
                  speed["Floor/" + shape], MB_PER_S, "floor")

    # The cost of a byte in a longer line over that in a shorter one: 1 is linear.
    def per_byte_ratio(kind, longer, shorter):
        long_ = speed.get("{}/one_line_{}MB".format(kind, longer))
        short = speed.get("{}/one_line_{}MB".format(kind, shorter))
        if not long_ or not short:
            return None
        return {r: short[r] / long_[r] for r in long_ if r in short}
    for longer, shorter in ((40, 10), (80, 40)):
        ours = per_byte_ratio("ReadAndParse", longer, shorter)
        floor = per_byte_ratio("Floor", longer, shorter)
        if ours and floor:
            print_row("per byte: {} MB line / {} MB line".format(longer, shorter), ours, floor,
                      (1, "x", 2), "floor")

    if wall_seconds:
        print("  A save beside 50,000 other files, against an empty folder (wall-clock):")
        for kind, title in (("Sweep", "sweep of leftovers"), ("Save", "save, 38 slots")):
            if kind + "/1" in wall_seconds and kind + "/0" in wall_seconds:
                print_row(title, wall_seconds[kind + "/1"], wall_seconds[kind + "/0"], MS, "empty folder")

    loads = sorted((n for n in per_item if n.startswith("LoadIntoMemoryRegistry/")),
                   key=lambda n: int(n.split("/")[1]))
    if loads:
        print("  Load into the in-memory registry, CPU per line, against the smallest file:")
        for name in loads:
            print_row("{} lines".format(name.split("/")[1]), per_item[name], per_item[loads[0]],
                      NS, loads[0].split("/")[1] + " lines")


WINE_FIGURES = [
    ("Size and memory", [
        ("exe_size", "the program's file", "empty_window", KB),
        ("peak_memory_50MB_line", "peak memory, load of one 50 MB line", "line", MB),
    ]),
    ("In process: the load and the save against a bare loop of the same advapi32 calls", [
        ("load_38", "load, 38 lines", "bare_loop", None),
        ("load_10000", "load, 10,000 lines", "bare_loop", None),
        ("save_38", "save, 38 slots", "bare_loop", None),
    ]),
    ("Whole processes: ours against reg.exe on the same data", [
        ("load_38_process", "load, 38 lines", "reg_import", None),
        ("load_10000_process", "load, 10,000 lines", "reg_import", None),
        ("save_38_process", "save, 38 slots", "reg_export", None),
    ]),
    ("A load with its undo record against the same load without (/nobackup)", [
        ("load_38_record", "load, 38 lines, in process", "no_record", None),
        ("load_38_record_process", "load, 38 lines, whole process", "no_record", None),
    ]),
    ("A load that changes nothing against /compare of the same file", [
        ("load_38_unchanged_process", "load, 38 lines, whole process", "compare", None),
    ]),
    ("A /once that finds its content applied, against /compare of the same file", [
        ("once_skipped_38_process", "/load /once skipped, 38 lines, whole process", "compare",
         None),
    ]),
    ("A save beside 50,000 other files, against the same in an empty folder", [
        ("sweep_full_folder", "sweep of leftovers, target's folder full", "empty_folder", None),
        ("sweep_full_temp", "sweep of leftovers, %TEMP% full", "empty_folder", None),
        ("save_38_full_folder", "save, 38 slots, target's folder full", "empty_folder", None),
    ]),
    ("The program against one empty window, windows unmanaged (as in the tests)", [
        ("startup_unmanaged", "start until shown and idle", "empty_window", None),
        ("exit_windows_unmanaged", "WM_CLOSE until the handle signals", "empty_window", None),
        ("exit_linux_unmanaged", "WM_CLOSE until the Linux process ends", "empty_window", None),
    ]),
    ("The same with managed windows (Wine's default)", [
        ("startup_managed", "start until shown and idle", "empty_window", None),
        ("exit_windows_managed", "WM_CLOSE until the handle signals", "empty_window", None),
        ("exit_linux_managed", "WM_CLOSE until the Linux process ends", "empty_window", None),
    ]),
]


def wine(path, window_manager):
    samples = defaultdict(lambda: defaultdict(dict))  # figure -> variant -> round -> s
    for line in open(path):
        parts = line.rstrip("\n").split("\t")
        if len(parts) == 5 and parts[0] == "sample":
            samples[parts[1]][parts[2]][int(parts[3])] = float(parts[4])
    rounds = max((len(v) for f in samples.values() for v in f.values()), default=0)
    print("Under Wine on Xvfb, window manager: {} (times wall-clock; up to {} samples a "
          "figure, interleaved)".format(window_manager, rounds))
    for heading, figures in WINE_FIGURES:
        print("  " + heading + ":")
        for key, title, base, unit in figures:
            ours, theirs = samples[key]["ours"], samples[key][base]
            if ours and theirs:
                if unit is None:
                    unit = S if statistics.median(ours.values()) >= 1 else MS
                print_row(title, ours, theirs, unit, base.replace("_", " "))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    if sys.argv[1] != "-":
        native(sys.argv[1])
    if sys.argv[2] != "-":
        if sys.argv[1] != "-":
            print()
        wine(sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else "none")


if __name__ == "__main__":
    main()
