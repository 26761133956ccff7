// LOCKS.LOG, as LOCKS.COM (tests/dos/locks.S), the DOS tiers' stand-in for
// SHARE, wrote it.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

// The lock calls, then the entries.
struct LockLog {
    struct Entry {
        uint16_t ax, bx, cx, dx, si, di, holders;
    };
    unsigned lockCalls = 0;
    std::vector<Entry> entries;
    explicit LockLog(const std::string& bytes) {
        auto word = [&](size_t at) {
            return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                         static_cast<unsigned char>(bytes[at + 1]) << 8);
        };
        if (bytes.size() < 4) return;
        lockCalls = word(0);
        for (size_t at = 4; at + 14 <= bytes.size(); at += 14) {
            entries.push_back({word(at), word(at + 2), word(at + 4), word(at + 6), word(at + 8), word(at + 10),
                               word(at + 12)});
        }
    }
};

// What every way out of a program must leave in the log: each lock call on
// the one byte 7FFFFFFFh (CX:DX) for one byte (SI:DI), no handle closed
// while it holds the lock, and no lock held when the program ends.
inline void expectLocksGivenBack(const LockLog& log) {
    bool ended = false;
    for (const auto& entry : log.entries) {
        uint16_t bit = entry.bx < 16 ? static_cast<uint16_t>(1u << entry.bx) : 0;
        if ((entry.ax >> 8) == 0x5C) {
            EXPECT_EQ(entry.cx, 0x7FFF);
            EXPECT_EQ(entry.dx, 0xFFFF);
            EXPECT_EQ(entry.si, 0);
            EXPECT_EQ(entry.di, 1);
        } else if ((entry.ax >> 8) == 0x3E) {
            EXPECT_EQ(entry.holders & bit, 0) << "handle " << entry.bx << " closed with its lock";
        } else if ((entry.ax >> 8) == 0x4C && !ended) {
            EXPECT_EQ(entry.holders, 0) << "a lock held at the program's end";
            ended = true;
        }
    }
    EXPECT_TRUE(ended) << "no program end in the log";
}
