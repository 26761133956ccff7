// Comparing files' bytes so that a failure says where they part: the
// offset of the first byte that differs, both sizes, and the bytes around
// it on each side (control bytes and high bytes as \xHH).
#pragma once
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

inline std::string shownBytes(const std::string& bytes, size_t from, size_t count) {
    std::string shown;
    for (size_t i = from; i < bytes.size() && i < from + count; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32 && c < 127 && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown;
}

// EXPECT_TRUE(bytesAgree(actual, expected)).
inline testing::AssertionResult bytesAgree(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    size_t from = at > 16 ? at - 16 : 0;
    return testing::AssertionFailure() << "the bytes part at offset " << at << " (" << actual.size() << " bytes, "
                                       << expected.size() << " expected): from offset " << from << " they are\n  \""
                                       << shownBytes(actual, from, 48) << "\"\nwhere\n  \""
                                       << shownBytes(expected, from, 48) << "\"\nis expected";
}
