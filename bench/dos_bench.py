#!/usr/bin/env python3
"""Times the DOS programs inside DOSBox at fixed cycles against the bare I/O
they cannot do without, for both builds of them: the 386 images and the
8086 images.

Usage: dos_bench.py DOS_PROGRAMS_DIR DOS8086_PROGRAMS_DIR [MIB ...]
       (default sizes: 1 4 16)

One DOSBox session (cycles=fixed 100000, a 386, the normal core) runs, for
each size, each build and RUNS times alternately: LINEDROP.COM on a BBS-like
file list and BAREIO.COM doing only its I/O (the list to KRV_COOL.TMP in
16 KiB blocks, back, and the temporary file deleted); UPRESUME.COM rescuing
one partial upload and BAREIO.COM copying it in 2048-byte blocks. TICKS.COM
reads the emulated clock before and after each run, so the times are
emulated seconds, whatever the host's load. Every output is checked byte for
byte; the medians and the ratios are printed as a Markdown table. A second
table times LINEDROP.COM on the first size's list with each kind of line
end: CR LF, lone LFs (a file saved on a Unix host) and lone CRs, each
against its bare I/O.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from dosresults import check_outputs, emulated_seconds

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
DROP = "NUKEDFILE"
RUNS = 5
BUILDS = ("386", "8086")  # the names the programs get on D:, LI386.COM and so on
LINE_ENDS = (("CRLF", b"\r\n"), ("LF", b"\n"), ("CR", b"\r"))


def file_list(mib):
    path = os.path.join(DATA, "list-%d.txt" % mib)
    if not os.path.exists(path):
        os.makedirs(DATA, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "make_file_list.py"), path, str(mib), DROP], check=True)
    with open(path, "rb") as f:
        return f.read()


def partial(size):
    return bytes((i * 7 + i // 251) & 0xFF for i in range(size))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    builds, sizes = sys.argv[1:3], [int(a) for a in sys.argv[3:]] or [1, 4, 16]
    work = tempfile.mkdtemp(prefix="krvbench.")
    try:
        drive = os.path.join(work, "c")
        home = os.path.join(work, "home")
        programs = os.path.join(work, "d")
        os.makedirs(home)
        os.makedirs(programs)
        # D: holds the tools and each build's programs under a name of its own.
        for name in ("TICKS.COM", "BAREIO.COM"):
            shutil.copy(os.path.join(builds[0], name), programs)
        for build, suffix in zip(builds, BUILDS):
            for name in ("LINEDROP", "UPRESUME"):
                shutil.copy(os.path.join(build, name + ".COM"), os.path.join(programs, name[:2] + suffix + ".COM"))
        write(os.path.join(drive, "NODE1.CFG"), b"\r\n\r\n\r\n\r\nC:\\RESUME\\\r\nC:\\PCB\\RESCUE.LOG\r\nC:\\PCB\\\r\n")
        write(os.path.join(drive, "PCB", "PCBOARD.SYS"), b"P" * 84 + b"JOHN DOE".ljust(25) + b"P" * 19)
        write(os.path.join(drive, "HAND.TXT"), b"HANDOFF 1\r\n")
        os.makedirs(os.path.join(drive, "RESUME"))
        batch = ["@echo off", "set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1", "D:\\TICKS MODE2 > NUL"]
        expected = {}
        records = b""
        for mib in sizes:
            data = file_list(mib)
            write(os.path.join(drive, "LIST%d.TXT" % mib), data)
            lines = data.split(b"\r\n")[:-1]
            kept = b"".join(line + b"\r\n" for line in lines if DROP.encode() not in line)
            upload = partial(mib << 20)
            write(os.path.join(drive, "UP", "A%d.ZIP" % mib), upload)
            write(os.path.join(drive, "PCB", "LOG%d.TXT" % mib),
                  b"E %d 38400 bps 3324 cps 0 errors 6 1024 C:\\UP\\A%d.ZIP 1177\r\n" % (mib << 20, mib))
            for run in range(RUNS):
                for letter, suffix in zip("AB", BUILDS):
                    tag = "%d_%d%s" % (mib, run, letter)  # L16_4A.TXT: 386, run 4
                    for program, output in (("D:\\LI%s WORK.TXT %s" % (suffix, DROP), "L"),
                                            ("D:\\BAREIO WORK.TXT", "B")):
                        batch += ["copy LIST%d.TXT WORK.TXT > NUL" % mib, "D:\\TICKS >> T.TXT", program,
                                  "D:\\TICKS >> T.TXT", "ren WORK.TXT %s%s.TXT" % (output, tag)]
                        expected[output + tag + ".TXT"] = kept if output == "L" else data
                    batch += ["copy HAND.TXT PCB\\CONFKRV.1 > NUL", "set DSZLOG=LOG%d.TXT" % mib,
                              "D:\\TICKS >> T.TXT", "D:\\UP%s NODE1.CFG" % suffix, "D:\\TICKS >> T.TXT",
                              "ren RESUME\\A%d.ZIP U%s.ZIP" % (mib, tag),
                              "D:\\TICKS >> T.TXT", "D:\\BAREIO COPY UP\\A%d.ZIP RESUME\\C%s.ZIP" % (mib, tag),
                              "D:\\TICKS >> T.TXT"]
                    expected["RESUME/U%s.ZIP" % tag] = upload
                    expected["RESUME/C%s.ZIP" % tag] = upload
                    records += b"JOHN DOE".ljust(25) + b" A%d.ZIP %d C:\\UP\\A%d.ZIP HANDOFF 1\r\n" % (mib, mib << 20, mib)
        expected["PCB/RESCUE.LOG"] = records
        # The first size's list with each kind of line end.
        data = file_list(sizes[0])
        kept = b"".join(line + b"\r\n" for line in data.split(b"\r\n")[:-1] if DROP.encode() not in line)
        for kind, end in LINE_ENDS:
            write(os.path.join(drive, "ENDS%s.TXT" % kind), data.replace(b"\r\n", end))
            for run in range(RUNS):
                for letter, suffix in zip("AB", BUILDS):
                    tag = "%s_%d%s" % (kind, run, letter)
                    for program, output in (("D:\\LI%s WORK.TXT %s" % (suffix, DROP), "E"),
                                            ("D:\\BAREIO WORK.TXT", "F")):
                        batch += ["copy ENDS%s.TXT WORK.TXT > NUL" % kind, "D:\\TICKS >> T.TXT", program,
                                  "D:\\TICKS >> T.TXT", "ren WORK.TXT %s%s.TXT" % (output, tag)]
                        expected[output + tag + ".TXT"] = kept if output == "E" else data.replace(b"\r\n", end)
        batch.append("echo done> DONE.TXT")
        write(os.path.join(drive, "RUN.BAT"), "\r\n".join(batch).encode() + b"\r\n")
        config = os.path.join(home, "dosbox.conf")
        with open(config, "w") as f:
            f.write("[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncputype=386\ncore=normal\n"
                    "cycles=fixed 100000\n[dos]\nkeyboardlayout=none\n[midi]\nmpu401=none\nmididevice=none\n"
                    "[sblaster]\nsbtype=none\n[speaker]\npcspeaker=false\ntandy=off\n[autoexec]\n"
                    'mount c "%s"\nmount d "%s"\nc:\ncall RUN.BAT\nexit\n' % (drive, programs))
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home, TZ="UTC")
        with open(os.path.join(home, "log.txt"), "w") as log:
            subprocess.run(["dosbox", "-conf", config], cwd=home, env=environment, stdout=log, stderr=log)
        if not os.path.exists(os.path.join(drive, "DONE.TXT")):
            sys.exit("DOSBox did not finish; see " + home)
        check_outputs(drive, expected)
        seconds = emulated_seconds(drive)
        print("| MiB | build | LINEDROP.COM | bare I/O, 16 KiB blocks | ratio "
              "| UPRESUME.COM | bare 2048-byte copy | ratio |")
        print("|---|---|---|---|---|---|---|---|")
        at = 0

        def medians(timings):
            """The next RUNS rounds of each build, timings readings a round: the
            medians of each reading, for each build."""
            nonlocal at
            rounds = [seconds[at + timings * r: at + timings * (r + 1)] for r in range(RUNS * len(BUILDS))]
            at += timings * RUNS * len(BUILDS)
            return [[statistics.median(run[k] for run in rounds[b::len(BUILDS)]) for k in range(timings)]
                    for b in range(len(BUILDS))]

        for mib in sizes:
            for suffix, m in zip(BUILDS, medians(4)):
                print("| %d | %s | %.3f s | %.3f s | %.2fx | %.3f s | %.3f s | %.3fx |" % (
                    mib, suffix, m[0], m[1], m[0] / m[1], m[2], m[3], m[2] / m[3]))
        print()
        print("| line ends (%d MiB) | build | LINEDROP.COM | bare I/O, 16 KiB blocks | ratio |" % sizes[0])
        print("|---|---|---|---|---|")
        for kind, _ in LINE_ENDS:
            for suffix, m in zip(BUILDS, medians(2)):
                print("| %s | %s | %.3f s | %.3f s | %.2fx |" % (kind, suffix, m[0], m[1], m[0] / m[1]))
    finally:
        if not os.environ.get("BENCH_KEEP"):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
