#!/usr/bin/env python3
"""The 8086 images' opcode scan: every instruction in the code sections of
the images' ELF files must be one an 8086 has. objdump decodes them; an
instruction fails when its first byte (after the segment, lock and repeat
prefixes) is one the 8086 lacks: 0Fh (the 286's and 386's two-byte
opcodes), 60h-6Fh (PUSHA, BOUND, PUSH immediate, IMUL immediate, INS,
OUTS, and the 386's FS, GS, operand- and address-size prefixes), C0h and
C1h (shifts by an immediate), C8h and C9h (ENTER, LEAVE). A string
instruction that has both a repeat prefix and a segment override fails
too: an 8088 interrupted in the middle of it resumes without the override.

    opcodescan.py IMAGE.COM.elf ...
"""
import re
import subprocess
import sys

SEGMENT_OVERRIDES = {0x26, 0x2E, 0x36, 0x3E}
REPEATS = {0xF2, 0xF3}
PREFIXES = SEGMENT_OVERRIDES | REPEATS | {0xF0}
NOT_8086 = {0x0F, 0xC0, 0xC1, 0xC8, 0xC9} | set(range(0x60, 0x70))


def instructions(elf):
    """(address, bytes, text) of every instruction in the code sections."""
    listing = subprocess.run(["objdump", "-d", "-M", "i8086", "-j", ".text", elf],
                             capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        match = re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)", line)
        if match:
            yield match.group(1), [int(b, 16) for b in match.group(2).split()], match.group(3).strip()


def offending(elf):
    found = []
    for address, raw, text in instructions(elf):
        prefixes = set(raw[:next((i for i, b in enumerate(raw) if b not in PREFIXES), len(raw))])
        opcode = next((b for b in raw if b not in PREFIXES), None)
        if opcode in NOT_8086 or (prefixes & REPEATS and prefixes & SEGMENT_OVERRIDES):
            found.append("%s: %s  %s" % (address, " ".join("%02x" % b for b in raw), text))
    return found


def main(images):
    bad = 0
    for elf in images:
        count = sum(1 for _ in instructions(elf))
        found = offending(elf)
        print("%s: %d instructions, %d that an 8086 or 8088 cannot run" % (elf, count, len(found)))
        for line in found[:20]:
            print("    " + line)
        bad += len(found)
        if count == 0:
            print("    no instructions found: not an image's ELF file")
            bad += 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main(sys.argv[1:])
