#!/usr/bin/env python3
"""Times linedrop against grep -vF + cat and sed -i doing the same work.

Usage: linedrop_bench.py LINEDROP [MIB ...]   (default sizes: 1 64 512)

Each size gets a BBS-like file list (bench/data/, made once), and every run
works on a fresh copy of it, so page-cache state is alike for all three.
Reports the median wall time of several runs, MiB/s, the ratio of grep's
time to linedrop's, and each program's peak resident memory.
"""
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
DROP = "NUKEDFILE"
RUNS = 7


def timed(argv, cwd):
    """Wall seconds and peak RSS (KiB) of one run.  GNU time measures the
    memory, since a child forked from this script would count its pages."""
    report = os.path.join(cwd, "..", "peak.txt")
    os.sync()  # no writeback of earlier runs during this one
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=cwd, check=True)
    elapsed = time.perf_counter() - start
    with open(report) as f:
        return elapsed, int(f.read().split()[-1])


def digest(path):
    sha = hashlib.sha1()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            sha.update(chunk)
    return sha.hexdigest()


def main():
    linedrop = os.path.abspath(sys.argv[1])
    sizes = [int(s) for s in sys.argv[2:]] or [1, 64, 512]
    os.makedirs(DATA, exist_ok=True)
    work = os.path.join(DATA, "work")
    os.makedirs(work, exist_ok=True)
    contenders = {
        "linedrop": [linedrop, "list.txt", DROP],
        "grep -vF + cat": ["sh", "-c", f"grep -vF {DROP} list.txt > t && cat t > list.txt && rm t"],
        "sed -i": ["sed", "-i", f"/{DROP}/d", "list.txt"],
    }
    print(f"{'size':>8} {'program':<16} {'median s':>9} {'MiB/s':>8} {'peak KiB':>9}")
    for mib in sizes:
        source = os.path.join(DATA, f"list{mib}.txt")
        if not os.path.exists(source):
            subprocess.run([sys.executable, os.path.join(HERE, "make_file_list.py"), source, str(mib), DROP],
                           check=True)
        actual_mib = os.path.getsize(source) / 2**20
        times = {name: [] for name in contenders}
        peaks = {name: [] for name in contenders}
        outputs = {}
        for _ in range(RUNS):  # rounds of all three, so drifts in the page cache hit all alike
            for name, argv in contenders.items():
                shutil.copyfile(source, os.path.join(work, "list.txt"))
                elapsed, peak = timed(argv, work)
                times[name].append(elapsed)
                peaks[name].append(peak)
                outputs[name] = digest(os.path.join(work, "list.txt"))
        results = {name: statistics.median(times[name]) for name in contenders}
        for name in contenders:
            print(f"{mib:>5} MiB {name:<16} {results[name]:>9.3f} {actual_mib / results[name]:>8.0f} {max(peaks[name]):>9}")
        if outputs["linedrop"] != outputs["grep -vF + cat"]:
            sys.exit("linedrop and grep disagree")
        ratio = results["grep -vF + cat"] / results["linedrop"]
        print(f"{mib:>5} MiB linedrop is {ratio:.2f}x as fast as grep -vF + cat "
              f"and {results['sed -i'] / results['linedrop']:.2f}x as fast as sed -i")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
