#!/usr/bin/env python3
"""Times upresume rescuing one large partial upload against a plain
2048-byte read/write loop (copy2048) and dd bs=2048 copying the same file.

Usage: upresume_bench.py UPRESUME COPY2048 [MIB ...]   (default: 64 512)

The upresume run is the whole program on a node: config, environment,
hand-off file, transfer log, PCBOARD.SYS, size test, copy and record.
Each run starts with the copy removed, so every contender creates it anew.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = 9


def timed(argv, cwd, env=None):
    report = os.path.join(cwd, "peak.txt")
    os.sync()  # no writeback of earlier runs during this one
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=cwd, env=env, check=True)
    elapsed = time.perf_counter() - start
    with open(report) as f:
        return elapsed, int(f.read().split()[-1])


def make_node(root, mib):
    for folder in ("PCB", "UP", "RESUME"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    with open(os.path.join(root, "NODE1.CFG"), "wb") as f:
        f.write(b"\r\n" * 4 + b"C:\\RESUME\\\r\nC:\\PCB\\RESCUE.LOG\r\nC:\\PCB\\\r\n")
    size = mib * 2**20
    with open(os.path.join(root, "PCB", "DSZLOG.1"), "wb") as f:
        f.write(b"E %6d 38400 bps 3324 cps   3 errors     6 1024 C:\\UP\\BIG.ZIP 1177\r\n" % size)
    with open(os.path.join(root, "PCB", "PCBOARD.SYS"), "wb") as f:
        f.write(b" " * 84 + b"BENCH CALLER".ljust(25) + b" " * 19)
    with open(os.path.join(root, "UP", "BIG.ZIP"), "wb") as f:
        block = os.urandom(2**20)
        for _ in range(mib):
            f.write(block)


def main():
    upresume, copy2048 = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sizes = [int(s) for s in sys.argv[3:]] or [64, 512]
    print(f"{'size':>8} {'program':<22} {'median s':>9} {'MiB/s':>8} {'peak KiB':>9}")
    for mib in sizes:
        root = os.path.join(HERE, "data", f"node{mib}")
        shutil.rmtree(root, ignore_errors=True)
        make_node(root, mib)
        env = dict(os.environ, DOSDRIVE_C=root, PCBDRIVE="C:", PCBDIR="\\PCB", DSZLOG="DSZLOG.1", PCBNODE="1")
        copy = os.path.join(root, "RESUME", "BIG.ZIP")
        source = os.path.join(root, "UP", "BIG.ZIP")
        contenders = {
            "upresume": ([upresume, "NODE1.CFG"], env),
            "copy2048": ([copy2048, source, copy], None),
            "dd bs=2048": (["dd", "bs=2048", "status=none", f"if={source}", f"of={copy}"], None),
        }
        times = {name: [] for name in contenders}
        peaks = {name: [] for name in contenders}
        for _ in range(RUNS):  # rounds of all three, so drifts in the page cache hit all alike
            for name, (argv, run_env) in contenders.items():
                if os.path.exists(copy):
                    os.remove(copy)
                with open(os.path.join(root, "PCB", "CONFKRV.1"), "wb") as f:
                    f.write(b"BENCH\r\n")
                elapsed, peak = timed(argv, root, run_env)
                if os.path.getsize(copy) != mib * 2**20:
                    sys.exit(f"{name} made no whole copy")
                times[name].append(elapsed)
                peaks[name].append(peak)
        medians = {name: statistics.median(times[name]) for name in contenders}
        for name in contenders:
            print(f"{mib:>5} MiB {name:<22} {medians[name]:>9.3f} {mib / medians[name]:>8.0f} {max(peaks[name]):>9}")
        print(f"{mib:>5} MiB upresume takes {medians['upresume'] / medians['copy2048']:.3f}x the time of copy2048")
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
