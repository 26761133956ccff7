#!/usr/bin/env python3
"""Times the release's 8086 images on an emulated PC XT against programs
that do only the least work each job needs.

Usage: xt_bench.py [--profile] DOS8086_PROGRAMS_DIR DOS_TOOLS_DIR [CASE ...]
(CASE: a linedrop case's tag, L200 L1M ALL CR LF LFKEEP LONG, or UP for
upresume's; all of them when none is named)
--profile runs each of the release's jobs under PROF86.COM instead, and
prints where its time went, by the routines of its image's symbols.

DOSBox-X (tests/dos/dosboxx/run.js, under Node) at cputype=8086 and
cycles=fixed 240, its own setting for a 4.77 MHz 8088, runs every job
once: emulated time is deterministic to a few microseconds, whatever the
host's load. TICKS86.COM reads the BIOS tick count and the timer chip
before and after each program, into a table in memory that it writes to
T.TXT at the end. The floors, in 8086 assembly: LEASTLD.COM
does linedrop's file I/O (16 KiB blocks, KRV_COOL.TMP, the copy back) and
one repne scasb pass a block for each byte its rules must find (the drop
text's first byte, CR, LF, Ctrl-Z); LEASTUP.COM copies in 2048-byte blocks
with the bare int 21h calls. DOSBox-X charges its disk I/O almost no
emulated time, so these are the programs' own CPU costs, which on a real
XT come on top of the disk's. Every output is checked byte for byte; the
times and ratios are printed as a Markdown table.
"""
import bisect
import os
import shutil
import subprocess
import sys
import tempfile

from dosresults import check_outputs, emulated_seconds

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "..", "tests", "dos", "dosboxx")
DROP = "NUKED"


def file_list(size, every):
    """A BBS-like file list of about size bytes, CR LF, every every-th line
    holding the drop text (1: every line)."""
    lines, i = [], 0
    while sum(len(line) for line in lines) < size:
        text = b"FILE%05d.ZIP %7d  An upload, %s" % (i, 1000 + 37 * i, b"d" * (i % 40))
        if i % every == 0:
            text += b"  " + DROP.encode() + b": by the sysop"
        lines.append(text + b"\r\n")
        i += 1
    return b"".join(lines)


def long_lines(size, length, every):
    """About size bytes of CR LF lines of length bytes, every every-th one
    holding the drop text."""
    lines = []
    while sum(len(line) for line in lines) < size:
        i = len(lines)
        text = b"LONG%03d " % i + (DROP.encode() if i % every == 0 else b"") + b"x" * length
        lines.append(text[:length] + b"\r\n")
    return b"".join(lines)


def kept_of(data, drop):
    ends = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")[:-1]
    return b"".join(line + b"\r\n" for line in ends if drop.encode() not in line)


def print_profile(title, counts_file, elf):
    """The routines that PROF86.COM found running, busiest first."""
    with open(counts_file, "rb") as f:
        data = f.read()
    counts = [int.from_bytes(data[2 * i:2 * i + 2], "little") for i in range(16384)]
    outside = int.from_bytes(data[32768:32772], "little")
    symbols = []
    for line in subprocess.run(["nm", "-n", elf], capture_output=True, text=True, check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            symbols.append((int(fields[0], 16), fields[2]))
    addresses = [address for address, _ in symbols]
    by_routine = {}
    for bucket, count in enumerate(counts):
        if count:
            k = bisect.bisect_right(addresses, bucket * 4) - 1
            name = symbols[k][1] if k >= 0 else "?"
            by_routine[name] = by_routine.get(name, 0) + count
    total = sum(counts) + outside
    print("%s: %d ms, %d of them outside the program" % (title, total, outside))
    for name, count in sorted(by_routine.items(), key=lambda item: -item[1])[:25]:
        print("  %6d ms %5.1f%%  %s" % (count, 100.0 * count / total, name))


def main():
    arguments = sys.argv[1:]
    profile = arguments[:1] == ["--profile"]
    if profile:
        arguments = arguments[1:]
    programs, tools = arguments[:2]
    wanted = set(arguments[2:])
    work = tempfile.mkdtemp(prefix="krvxt.")
    try:
        drive, d = os.path.join(work, "c"), os.path.join(work, "d")
        os.makedirs(os.path.join(drive, "UP"))
        os.makedirs(os.path.join(drive, "PCB"))
        os.makedirs(os.path.join(drive, "RESUME"))
        os.makedirs(d)
        for name in ("LINEDROP.COM", "UPRESUME.COM"):
            shutil.copy(os.path.join(programs, name), d)
        for name in ("TICKS86.COM", "LEASTLD.COM", "LEASTUP.COM", "PROF86.COM"):
            shutil.copy(os.path.join(tools, name), d)
        list200 = file_list(200 << 10, 10)
        cases = [  # name, what, input, drop text
            ("200 KiB file list, CR LF, 1 line in 10 dropped", "L200", list200, DROP),
            ("1 MiB file list, same", "L1M", file_list(1 << 20, 10), DROP),
            ("200 KiB, every line dropped", "ALL", file_list(200 << 10, 1), DROP),
            ("200 KiB, lone CR line ends", "CR", list200.replace(b"\r\n", b"\r"), DROP),
            ("200 KiB, lone LF line ends", "LF", list200.replace(b"\r\n", b"\n"), DROP),
            ("200 KiB, lone LF line ends, nothing dropped", "LFKEEP", list200.replace(b"\r\n", b"\n"), "ZZZ"),
            ("200 KiB, lines of 20 KiB, 1 in 4 dropped", "LONG", long_lines(200 << 10, 20 << 10, 4), DROP),
        ]
        if wanted:
            cases = [case for case in cases if case[1] in wanted]
        batch = ["@echo off", "set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1", "D:\\TICKS86 MODE2"]
        expected = {}

        profiled = []  # title, profile file, image

        def timed(command, title=None):
            if not profile:
                batch.extend(["D:\\TICKS86", command, "D:\\TICKS86"])
            elif title is not None:
                name = command.split()[0][3:]
                batch.extend(["D:\\PROF86 D:\\%s.COM %s" % (name, command.split(" ", 1)[1]),
                              "ren PROF.DAT P%d.DAT" % len(profiled)])
                profiled.append((title, "P%d.DAT" % len(profiled), name + ".COM.elf"))

        for title, tag, data, drop in cases:
            with open(os.path.join(drive, tag + ".ORG"), "wb") as f:
                f.write(data)
            for program, output in (("D:\\LINEDROP WORK.TXT " + drop, "P"), ("D:\\LEASTLD WORK.TXT " + drop, "F")):
                batch.append("copy %s.ORG WORK.TXT > NUL" % tag)
                timed(program, "linedrop, " + title if output == "P" else None)
                batch.append("ren WORK.TXT %s.%s" % (tag, output))
                expected["%s.%s" % (tag, output)] = kept_of(data, drop) if output == "P" else data
        upresume = not wanted or "UP" in wanted
        upload = bytes((i * 7 + i // 251) & 0xFF for i in range(1 << 20))
        with open(os.path.join(drive, "UP", "A.ZIP"), "wb") as f:
            f.write(upload)
        with open(os.path.join(drive, "NODE1.CFG"), "wb") as f:
            f.write(b"\r\n\r\n\r\n\r\nC:\\RESUME\\\r\nC:\\PCB\\RESCUE.LOG\r\nC:\\PCB\\\r\n")
        with open(os.path.join(drive, "PCB", "PCBOARD.SYS"), "wb") as f:
            f.write(b"P" * 84 + b"JOHN DOE".ljust(25) + b"P" * 19)
        with open(os.path.join(drive, "PCB", "RESCUE.LOG"), "wb") as f:
            f.write(b"")
        with open(os.path.join(drive, "PCB", "BROKEN.LOG"), "wb") as f:
            f.write(b"E %d 38400 bps 3324 cps 0 errors 6 1024 C:\\UP\\A.ZIP 1177\r\n" % len(upload))
        with open(os.path.join(drive, "PCB", "DONE.LOG"), "wb") as f:
            f.write(b"Z %d 38400 bps 3324 cps 0 errors 6 1024 C:\\UP\\A.ZIP 1177\r\n" % len(upload))
        if upresume:
            for log, title in (("BROKEN", "upresume, 1 MiB rescue"), ("DONE", "upresume, nothing to rescue")):
                batch += ["echo Node 1> PCB\\CONFKRV.1", "set DSZLOG=%s.LOG" % log]
                timed("D:\\UPRESUME NODE1.CFG", title)
            timed("D:\\LEASTUP UP\\A.ZIP RESUME\\B.ZIP")
            expected["RESUME/A.ZIP"] = upload
            if not profile:
                expected["RESUME/B.ZIP"] = upload
            expected["PCB/RESCUE.LOG"] = b"JOHN DOE".ljust(25) + b" A.ZIP %d C:\\UP\\A.ZIP Node 1\r\n" % len(upload)
        batch += ["D:\\TICKS86 DUMP", "echo done> DONE.TXT"]
        with open(os.path.join(drive, "RUN.BAT"), "wb") as f:
            f.write("\r\n".join(batch).encode() + b"\r\n")
        environment = dict(os.environ, DOSBOXX_CYCLES="fixed 240")
        subprocess.run(["node", "run.js", drive, d, "8086", "1200"], cwd=RUNNER, env=environment, check=True,
                       stdout=subprocess.DEVNULL)
        check_outputs(drive, expected)
        if profile:
            for title, counts_file, image in profiled:
                print_profile(title, os.path.join(drive, counts_file), os.path.join(programs, image))
            return
        seconds = emulated_seconds(drive)
        print("| job (XT) | program | least work | ratio |")
        print("|---|---|---|---|")
        for k, (name, _, _, _) in enumerate(cases):
            mine, least = seconds[2 * k], seconds[2 * k + 1]
            print("| linedrop, %s | %.2f s | %.2f s | %.2f |" % (name, mine, least, mine / least))
        if not upresume:
            return
        rescue, nothing, copy = seconds[2 * len(cases):]
        print("| upresume, 1 MiB rescue | %.3f s | %.3f s | %.1f |" % (rescue, copy, rescue / copy))
        # What the rescue adds to a run with nothing to rescue: the entry's
        # checks, the copy and the record, against the bare copy.
        added = rescue - nothing
        print("| upresume, the rescue's own part (the two runs' difference) | %.3f s | %.3f s | %.1f |"
              % (added, copy, added / copy))
        print("| upresume, nothing to rescue | %.3f s | | |" % nothing)
    finally:
        if not os.environ.get("BENCH_KEEP"):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
