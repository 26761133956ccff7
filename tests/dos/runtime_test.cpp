// The library routines the DOS build links (platform/dos/runtime.cpp),
// built here on the host under other names, against plain loops: every
// length around the four-byte steps, every alignment, and overlaps in both
// directions.
#include <gtest/gtest.h>

#include <stddef.h>

#include <string>

extern "C" {
void* dosMemcpy(void* to, const void* from, size_t count);
void* dosMemmove(void* to, const void* from, size_t count);
void* dosMemset(void* to, int value, size_t count);
int dosMemcmp(const void* a, const void* b, size_t count);
}

namespace {

std::string numbered(size_t size) {
    std::string bytes(size, ' ');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + i % 50);
    return bytes;
}

TEST(DosRuntime, CopiesAndMovesEveryLengthAndOverlap) {
    for (size_t count = 0; count < 40; ++count) {
        for (size_t from = 0; from < 8; ++from) {
            for (size_t to = 0; to < 8 + 40; ++to) {
                SCOPED_TRACE("count " + std::to_string(count) + " from " + std::to_string(from) + " to " + std::to_string(to));
                std::string bytes = numbered(140);
                std::string copied = bytes;  // to a block of its own
                ASSERT_EQ(dosMemcpy(&copied[50 + to], &copied[from], count), &copied[50 + to]);
                std::string reference = bytes;
                for (size_t i = 0; i < count; ++i) reference[50 + to + i] = bytes[from + i];
                ASSERT_EQ(copied, reference);
                // Within one block, overlapping or not, up or down.
                std::string moved = bytes, source = bytes;
                ASSERT_EQ(dosMemmove(&moved[to], &moved[from], count), &moved[to]);
                reference = bytes;
                for (size_t i = 0; i < count; ++i) reference[to + i] = source[from + i];
                ASSERT_EQ(moved, reference);
            }
        }
    }
}

TEST(DosRuntime, SetsAndComparesEveryLength) {
    for (size_t count = 0; count < 40; ++count) {
        std::string bytes = numbered(50), reference = bytes;
        ASSERT_EQ(dosMemset(&bytes[3], 0x1A1A, count), &bytes[3]);  // only the low byte counts
        for (size_t i = 0; i < count; ++i) reference[3 + i] = '\x1a';
        ASSERT_EQ(bytes, reference) << count;
        std::string a = numbered(count), b = a;
        EXPECT_EQ(dosMemcmp(a.data(), b.data(), count), 0);
        if (count == 0) continue;
        b[count - 1] = '\xff';  // compared as unsigned bytes
        EXPECT_LT(dosMemcmp(a.data(), b.data(), count), 0) << count;
        EXPECT_GT(dosMemcmp(b.data(), a.data(), count), 0) << count;
    }
}

}  // namespace
