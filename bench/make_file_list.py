#!/usr/bin/env python3
"""Writes a CR LF text file shaped like a BBS file list.

Whole lines of 20 to 120 characters, a few up to 255, and about one line in ten
holding the drop text.  Usage: make_file_list.py OUT MIB DROPTEXT [SEED]
"""
import random
import sys

def main():
    out, mib, drop = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    words = [b"GAME", b"UTIL", b"ANSI", b"DEMO", b"DOOR", b"Shareware", b"v1.2", b"registered",
             b"the", b"best", b"for", b"your", b"BBS", b"(c)", b"1994", b"-", b"new", b"fast"]
    target = mib * 1024 * 1024
    written = 0
    with open(out, "wb") as f:
        while written < target:
            block = []
            for _ in range(4096):
                name = b"%-12s" % (b"FILE%04d.ZIP" % rng.randrange(10000))
                limit = 255 if rng.random() < 0.01 else rng.randrange(20, 121)
                line = name + b" %7d " % rng.randrange(1, 9999999)
                while len(line) < limit:
                    line += rng.choice(words) + b" "
                line = line[:limit]
                if rng.random() < 0.1:
                    at = rng.randrange(len(line) - len(drop))
                    line = line[:at] + drop + line[at + len(drop):]
                block.append(line + b"\r\n")
            data = b"".join(block)
            f.write(data)
            written += len(data)

if __name__ == "__main__":
    main()
