// What upresume shows on the text screen, read from a real terminal: the
// program runs inside tmux, and the pane is captured with its colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "node.h"

namespace {

const std::string program = UPRESUME_PATH;

struct Screen {
    std::string text;  // the pane with SGR colour codes
    std::string out;   // what went to standard output
    int exitCode;
};

// Runs upresume in an 80x25 tmux pane, with standard output to a file.
Screen runOnScreen(const Node& node, const std::string& args) {
    std::string socket = node.path("tmux.sock");
    std::string command = "cd " + shellQuoted(node.dir.path) + " && env";
    for (const auto& [name, value] : node.environment) command += " " + name + "=" + shellQuoted(value);
    // END marks where the cursor was left; the exit code is written last.
    command += " " + program + " " + args + " > out.txt; rc=$?; printf END; echo $rc > rc.txt";
    std::string start = "tmux -S " + shellQuoted(socket) + " -f /dev/null new-session -d -x 80 -y 25 " +
                        shellQuoted(command + "; sleep 30");
    EXPECT_EQ(system(start.c_str()), 0);
    for (int i = 0; i < 500 && !fileExists(node.path("rc.txt")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string capture = "tmux -S " + shellQuoted(socket) + " capture-pane -e -N -p > " + shellQuoted(node.path("pane.txt"));
    EXPECT_EQ(system(capture.c_str()), 0);
    system(("tmux -S " + shellQuoted(socket) + " kill-server").c_str());
    Screen screen{readFile(node.path("pane.txt")), readFile(node.path("out.txt")), std::stoi(readFile(node.path("rc.txt")))};
    return screen;
}


TEST(UpresumeScreen, BannerInDarkGreyAndOneEmptyLinePerRescue) {
    if (system("command -v tmux > /dev/null") != 0) GTEST_SKIP() << "tmux is not installed";
    Node node;
    node.log({node.broken("A.ZIP", 900), node.broken("B.ZIP", 2, 1),
              node.broken("C.ZIP", 10), node.broken("D.ZIP", 0, -1, 'L')});
    Screen screen = runOnScreen(node, "NODE1.CFG");
    EXPECT_EQ(screen.exitCode, 0);
    EXPECT_EQ(screen.out, "");
    // Colour 8 on black is bright black; the screen was cleared first.
    const std::string grey = "\x1b[90m";
    size_t at = screen.text.find(upresumeBanner);
    ASSERT_NE(at, std::string::npos) << screen.text;
    EXPECT_NE(screen.text.rfind(grey, at), std::string::npos) << screen.text;
    std::string plain;
    for (size_t i = 0; i < screen.text.size(); ++i) {
        if (screen.text[i] == '\x1b') {
            i = screen.text.find('m', i);
            continue;
        }
        plain += screen.text[i];
    }
    // Banner, empty line, the checking line, then three empty lines for the
    // three rescues, and the cursor at the start of the line after them.
    EXPECT_EQ(plain.substr(0, plain.find("END") + 3), upresumeBanner + "\n\n Now checking for resume files \n\n\n\nEND")
        << plain;
}

TEST(UpresumeScreen, NoArgumentGivesTheOneMessageWithoutClearing) {
    if (system("command -v tmux > /dev/null") != 0) GTEST_SKIP() << "tmux is not installed";
    Node node;
    Screen screen = runOnScreen(node, "");
    EXPECT_EQ(screen.exitCode, 1);
    EXPECT_EQ(screen.out, "");
    EXPECT_NE(screen.text.find(" Specify path and name of config file!"), std::string::npos) << screen.text;
    EXPECT_EQ(screen.text.find(upresumeBanner), std::string::npos);
}

}  // namespace
