// Splitting the command tail as DOS programs do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../common/arguments.h"
#include "../../platform/posix/posixprocess.h"

namespace {

std::vector<std::string> splitAsDos(std::vector<std::string> hostArgs) {
    hostArgs.insert(hostArgs.begin(), "prog");
    std::vector<char*> argv;
    for (auto& arg : hostArgs) argv.push_back(arg.data());
    posixSetArguments(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> result;
    size_t count = argumentCount();
    for (size_t i = 1; i <= count + 1; ++i) {
        TextLine argument;
        argumentAt(i, argument);
        result.emplace_back(argument.chars, argument.length);
    }
    return result;  // ends with the empty text of the argument beyond the last
}

TEST(Arguments, SplitLikeDos) {
    struct Row {
        std::vector<std::string> host;
        std::vector<std::string> dos;
    } rows[] = {
        {{}, {""}},
        {{"a", "b"}, {"a", "b", ""}},
        {{"\"two words\"", "x"}, {"\"two", "words\"", "x", ""}},
        {{" a\t\x01", "\x7f"}, {"a", "\x7f", ""}},
        // DOS hands over a blank and then the arguments, 126 characters in all.
        {{std::string(130, 'x')}, {std::string(125, 'x'), ""}},
        {{std::string(124, 'x'), "yz"}, {std::string(124, 'x'), ""}},
        {{std::string(123, 'x'), "yz"}, {std::string(123, 'x'), "y", ""}},
    };
    for (const auto& row : rows) EXPECT_EQ(splitAsDos(row.host), row.dos);
}

}  // namespace
