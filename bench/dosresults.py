"""What the DOS benchmarks read back from a run's C:: every output checked
byte for byte, and the emulated seconds between each pair of clock
readings in T.TXT (TICKS.COM's or TICKS86.COM's "TTTTTTTT CCCC" lines: the
BIOS tick count and the PIT channel 0 count, which runs down from 65536
once per tick)."""
import os
import sys

PIT_HZ = 1193182
TICKS_PER_DAY = 0x1800B0  # the BIOS count starts again at midnight


def check_outputs(drive, expected):
    for name, data in expected.items():
        with open(os.path.join(drive, name), "rb") as f:
            if f.read() != data:
                sys.exit("wrong output: " + name)


def emulated_seconds(drive):
    with open(os.path.join(drive, "T.TXT")) as f:
        stamps = [(int(t, 16), int(c, 16) or 65536) for t, c in (line.split() for line in f if line.strip())]
    return [(((t2 - t1) % TICKS_PER_DAY) * 65536 + c1 - c2) / PIT_HZ
            for (t1, c1), (t2, c2) in zip(stamps[0::2], stamps[1::2])]
