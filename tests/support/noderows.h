// upresume's rows: each a node as prepare leaves it (the usual node of
// node.h beforehand), the command tail, and what the run must give. Every
// row runs on Linux against these expectations; the rows marked dos also
// run in DOSBox and on FreeDOS, against the Linux build.
#pragma once
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "bytesagree.h"
#include "node.h"
#include "reports.h"

// A row: NodeRow{name, prepare, exitCode, out, records, copies}, then
// what sets it apart by name: .onDos(), .withArgs("..."), and so on.
struct NodeRow {
    // Six values in braces make a row, in the order of the fields without a default: name,
    // prepare, exitCode, out, records, copies.
    std::string name;
    std::function<void(Node&)> prepare;
    // In the rows below, 1 goes with an empty out, and each of 2, 3, 5, 100 and 101 is also the
    // error number in the report that out expects, so the two change together.
    int exitCode;
    std::string out;                   // standard output, whole
    std::string records;               // PCB\RESCUE.LOG afterwards; "<none>" when there is none
    // Like records, tied to one directory: a row with another resume directory leaves this list
    // empty and looks for its copies in alsoCheck.
    std::vector<std::string> copies;   // the copies in RESUME\ afterwards: NAME of UP\NAME, or NAME=UPLOAD
    // From here on the fields have defaults, which is what lets a row's braces stop after copies.
    // A new field belongs down here with a default of its own; put among the first six, it would
    // shift the values of the rows below.
    bool dos = false;                  // also on the DOS tiers
    std::string args = "NODE1.CFG";    // the command tail
    // In the rows below, this flag and the three like it go together with onDos(): they say how or
    // where the DOS tiers can run a row.
    bool asNobody = false;             // DOSBox honours read-only files only for a user
    bool realKernelOnly = false;       // DOSBox answers otherwise than DOS
    bool longEnvironment = false;      // a value too long for FreeDOS's shell to set
    bool imagesAndFreeDosOnly = false;  // DOSBox's host directories delete a read-only file
    // Empty when a row has nothing to add. Calling an empty std::function throws, so it has to be
    // tested before it is called.
    std::function<void(const Node&)> alsoCheck = nullptr;  // what else the row is about

    // The && lets these setters be called on a temporary row alone, such as one just written in
    // braces. Each returns a new row by value, moved out of the last, so a chain of them leaves no
    // reference to a temporary that is gone.
    NodeRow onDos() && { return set(dos, true); }
    // Replaces the whole tail, NODE1.CFG included: withArgs("") is a run without an argument, and
    // a row that adds arguments must repeat the config file's name.
    NodeRow withArgs(const std::string& tail) && { return set(args, tail); }
    NodeRow asNobodyInDosBox() && { return set(asNobody, true); }
    NodeRow onARealKernelOnly() && { return set(realKernelOnly, true); }
    NodeRow withALongEnvironment() && { return set(longEnvironment, true); }
    NodeRow onImagesAndFreeDosOnly() && { return set(imagesAndFreeDosOnly, true); }
    NodeRow alsoChecking(std::function<void(const Node&)> check) && { return set(alsoCheck, std::move(check)); }

  private:
    // Field and Value are deduced apart, so one template serves the bools, the string and the
    // check. Being a member function, it may be private and NodeRow stays an aggregate; a private
    // data member or a constructor would end the braced rows.
    template <typename Field, typename Value>
    NodeRow set(Field& field, Value value) {
        // field refers to a member of this very row, so it must be set before the row is moved out
        // on the next line.
        field = std::move(value);
        // *this is an lvalue even in a && method. Without std::move the row, with its strings,
        // vector and functions, would be copied at each step of a chain.
        return std::move(*this);
    }
};

// Builds the whole table anew at each call. The prepare and alsoCheck functions run after this
// function has returned, so a lambda stored in a row must capture by value; a reference to one of
// the locals here would dangle.
inline std::vector<NodeRow> nodeRows() {
    const std::string none = "<none>";
    // For rows with the usual caller and hand-off text. A row whose hand-off file says something
    // else calls Node::record with that text as a third argument, and checks that run later call
    // Node::record directly rather than capture rec.
    auto rec = [](const std::string& name, size_t size) { return Node::record(name, size); };
    // Gives a check on the usual node's hand-off file. The file is consumed before the transfer
    // log is looked for (delete is operation 07, opening the log 08), so a run without a log
    // expects false, and one that stops at its command line expects true.
    auto handoffKept = [](bool kept) {
        return [kept](const Node& n) { EXPECT_EQ(n.has("PCB/CONFKRV.1"), kept); };
    };
    // The length 9 is needed because of the NUL: 7 letters and blank, the 01 and the NUL. Without
    // it the string would end before the NUL. With 16 times z this makes 25 bytes, the full width
    // of a caller name.
    const std::string nameWithControls = std::string("Ann Lee\x01\0", 9) + std::string(16, 'z');
    return {
        // The scan of the transfer log.
        NodeRow{"the sample's three entries",
                [](Node& n) { n.log({n.broken("DONE.ZIP", 46532, -1, 'Z'), n.broken("GAME.ZIP", 900),
                                     n.broken("TOOLS.ZIP", 1500, 2048, 'L')}); },
                0, "", rec("GAME.ZIP", 900), {"GAME.ZIP"}}
            .onDos()
            .alsoChecking([](const Node& n) {
                EXPECT_FALSE(n.has("PCB/CONFKRV.1"));  // consumed
                EXPECT_TRUE(n.has("PCB/DSZLOG.1"));    // left alone
            }),
        NodeRow{"an empty log", [](Node& n) { n.log({}); n.upload("A.ZIP", 900); }, 0, "", none, {}},
        NodeRow{"a lower-case status letter and path",
                [](Node& n) {
                    // The record and the copy are still expected as A.ZIP, so the row fails if the
                    // lower case of the log gets through to either.
                    n.upload("A.ZIP", 900);
                    n.put("PCB/DSZLOG.1", "e    900 38400 bps 1 cps 0 errors 6 1024 c:\\up\\a.zip 1\r\n");
                },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}},
        NodeRow{"other status letters", [](Node& n) { n.log({n.broken("A.ZIP", 900, -1, 'Z')}); }, 0, "", none, {}},
        NodeRow{"empty lines around an entry",
                [](Node& n) { n.put("PCB/DSZLOG.1", "\r\n\r\n" + n.broken("A.ZIP", 900) + "\r\n\r\n"); },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}},
        NodeRow{"Ctrl-Z in the log ends the scan",
                [](Node& n) {
                    // The L line gives 5 bytes for an upload of 900, so it adds nothing whether or
                    // not the scan takes it. B.ZIP is put in place at its logged size, so it would
                    // be rescued if the scan went on past the Ctrl-Z.
                    n.put("PCB/DSZLOG.1",
                          n.broken("A.ZIP", 900) + "\r\n\r\nL 5 C:\\UP\\A.ZIP 1\x1a" + n.broken("B.ZIP", 9));
                },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}}.onDos(),
        NodeRow{"a last line without a line end",
                [](Node& n) { n.put("PCB/DSZLOG.1", n.broken("B.ZIP", 2048, -1, 'L')); },
                0, "", rec("B.ZIP", 2048), {"B.ZIP"}},
        NodeRow{"a refused entry, then a matching one",
                [](Node& n) { n.log({n.broken("A.ZIP", 900, 901), n.broken("B.ZIP", 2048)}); },
                0, "", rec("B.ZIP", 2048), {"B.ZIP"}},
        NodeRow{"one byte shorter than logged", [](Node& n) { n.log({n.broken("A.ZIP", 899, 900)}); }, 0, "", none, {}},
        NodeRow{"block sizes in log order, and an old longer copy replaced",
                [](Node& n) {
                    // 9000 bytes against the new 4096: a copy written over the old one without
                    // cutting it would keep 4904 bytes of 'o' at its end.
                    n.put("RESUME/B.ZIP", std::string(9000, 'o'));
                    // The sizes stand around 2048: nothing at all, one byte less, two whole
                    // blocks, one byte more and exactly one. The records are expected in this
                    // order, while the copies are listed by name.
                    n.log({n.broken("EMPTY.ZIP", 0), n.broken("A.ZIP", 2047), n.broken("B.ZIP", 4096, -1, 'L'),
                           n.broken("C.ZIP", 2049, -1, 'e'), n.broken("D.ZIP", 2048)});
                },
                0, "",
                rec("EMPTY.ZIP", 0) + rec("A.ZIP", 2047) + rec("B.ZIP", 4096) + rec("C.ZIP", 2049) + rec("D.ZIP", 2048),
                {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "EMPTY.ZIP"}}.onDos(),
        NodeRow{"a large upload", [](Node& n) { n.log({n.broken("A.ZIP", 1000003)}); },
                0, "", rec("A.ZIP", 1000003), {"A.ZIP"}},

        // The command line and the refusals.
        NodeRow{"no argument", [](Node& n) { n.log({n.broken("A.ZIP", 900)}); }, 1, "", none, {}}
            .onDos()
            .withArgs("")
            .alsoChecking(handoffKept(true)),
        NodeRow{"a quoted argument: no DOS name holds a quote", [](Node& n) { n.log({n.broken("A.ZIP", 900)}); },
                3, report(3, upresumeStep::openConfig, "\"NODE1.CFG\""), none, {}}
            .onDos()
            .withArgs("\"NODE1.CFG\"")
            .alsoChecking(handoffKept(true)),
        NodeRow{"further arguments are ignored", [](Node& n) { n.log({n.broken("A.ZIP", 900)}); },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}}.withArgs("NODE1.CFG MORE.CFG x"),
        NodeRow{"no transfer log", [](Node&) {}, 1, "", none, {}}.onDos().alsoChecking(handoffKept(false)),
        NodeRow{"a read-only transfer log counts as none",
                [](Node& n) { n.log({n.broken("A.ZIP", 900)}); n.readOnly("PCB/DSZLOG.1"); },
                1, "", none, {}}.onDos().asNobodyInDosBox(),
        NodeRow{"a transfer log that is a directory counts as none",
                [](Node& n) { mkdir(n.path("PCB/DSZLOG.1").c_str(), 0755); }, 1, "", none, {}},
        NodeRow{"no environment: the log's path is a lone backslash",
                [](Node& n) {
                    // With all three empty, nothing but the backslash between directory and file
                    // name is left of the log's path.
                    n.environment["PCBDRIVE"] = n.environment["PCBDIR"] = n.environment["DSZLOG"] = "";
                    // The empty third argument below makes the run look for its hand-off file in
                    // the current directory. Without this file it would end with error 2 there and
                    // never get to the log.
                    n.put("CONFKRV.1", "x\r\n");
                    n.configure("C:\\RESUME\\", "C:\\PCB\\RESCUE.LOG", "");
                },
                1, "", none, {}},

        // The config file, the environment and the hand-off file.
        NodeRow{"five config lines: records to standard output, the hand-off file here",
                [](Node& n) {
                    n.config({"1", "2", "3", "4", "C:\\RESUME\\"});
                    n.put("CONFKRV.1", "HERE\r\n");
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, Node::record("A.ZIP", 900, "HERE"), none, {"A.ZIP"}}
            .onDos()
            .alsoChecking([](const Node& n) {
                EXPECT_FALSE(n.has("CONFKRV.1"));
                EXPECT_TRUE(n.has("PCB/CONFKRV.1"));
            }),
        NodeRow{"ten config lines: a prefix on line 5, lines 8 on never read",
                [](Node& n) {
                    n.config({"", "", "", "", "C:\\RESUME\\OLD-", "C:\\PCB\\RESCUE.LOG", "C:\\PCB\\", "x", "y", "z"});
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, "", rec("A.ZIP", 900), {"OLD-A.ZIP=A.ZIP"}},
        NodeRow{"environment names are exact: no lower case, no longer names",
                [](Node& n) {
                    // With PCBDIR empty, PCBOARD.SYS is read from the root, where the row puts one
                    // with another caller. Were either \WRONG taken for PCBDIR, the log would not
                    // be found and the run would end with 1.
                    n.environment["PCBDIR"] = "";
                    n.environment["pcbdir"] = "\\WRONG";
                    n.environment["PCBDIRX"] = "\\WRONG";
                    n.environment["DSZLOG"] = "PCB\\DSZLOG.1";
                    n.put("PCBOARD.SYS", pcboardSys("ROOT CALLER              "));
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, "", "ROOT CALLER               A.ZIP 900 C:\\UP\\A.ZIP HANDOFF 1\r\n", {"A.ZIP"}},
        // An entry longer than the room for a name and a whole value: one
        // passed over on the way to the node's variables, and a value read
        // only as far as that room.
        NodeRow{"a long environment entry before the node's",
                [](Node& n) {
                    // The run has to skip the rest of this entry and start afresh at the next one.
                    // If it lost its place, the node's variables would be missed and no log found.
                    n.environment["BBSNOTE"] = std::string(450, 'n');
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}}.onDos().withALongEnvironment(),
        NodeRow{"a value longer than its room: the log's path is no file's",
                [](Node& n) {
                    // 300 characters with the backslash. The hand-off file is still consumed, as
                    // its path comes from the config and not from PCBDIR.
                    n.environment["PCBDIR"] = "\\" + std::string(299, 'D');
                    n.log({n.broken("A.ZIP", 900)});
                    // Has to follow n.log, which writes the file copied here. With it in the root,
                    // a run that took the long value for an empty one would rescue A.ZIP and end
                    // with 0 instead of 1.
                    n.put("DSZLOG.1", n.get("PCB/DSZLOG.1"));  // where a lost PCBDIR would lead
                },
                1, "", none, {}}.onDos().withALongEnvironment().alsoChecking(handoffKept(false)),
        NodeRow{"no hand-off file",
                [](Node& n) { std::remove(n.path("PCB/CONFKRV.1").c_str()); n.log({n.broken("A.ZIP", 900)}); },
                2, report(2, upresumeStep::openHandoff, "C:\\PCB\\CONFKRV.1"), none, {}}.onDos(),
        NodeRow{"an empty hand-off file: the record ends in a blank",
                [](Node& n) { n.put("PCB/CONFKRV.1", ""); n.log({n.broken("A.ZIP", 900)}); },
                0, "", "JOHN DOE                  A.ZIP 900 C:\\UP\\A.ZIP \r\n", {"A.ZIP"}}
            .alsoChecking(handoffKept(false)),
        NodeRow{"a read-only hand-off file is not deleted",
                [](Node& n) { n.readOnly("PCB/CONFKRV.1"); n.log({n.broken("A.ZIP", 900)}); },
                5, report(5, upresumeStep::deleteHandoff, "C:\\PCB\\CONFKRV.1"), none, {}}
            .onDos()
            .onImagesAndFreeDosOnly()
            .alsoChecking(handoffKept(true)),
        NodeRow{"a config file and a transfer log saved with LF line ends",
                [](Node& n) {
                    n.put("NODE1.CFG", "\n\n\n\nC:\\RESUME\\\nC:\\PCB\\RESCUE.LOG\nC:\\PCB\\\n");
                    // Only the first line may reach the record, which is expected to end in
                    // HANDOFF 1.
                    n.put("PCB/CONFKRV.1", "HANDOFF 1\nsecond line\n");
                    // The finished entry comes first on purpose: were the LF not taken as a line
                    // end, the log would be one line with status Z and A.ZIP would not be rescued.
                    n.put("PCB/DSZLOG.1", dszEntry('Z', 5, "C:\\UP\\Z.ZIP") + "\n" + n.broken("A.ZIP", 900) + "\n");
                },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}}.onDos(),
        NodeRow{"DOS name rules: a trailing blank, a long extension",
                [](Node& n) {
                    n.configure("C:\\RESUME\\", "C:\\PCB\\RESCUE.LOG ");
                    // Shows that the name with the blank leads to this same file: the new record
                    // must follow EARLIER, and no second file may appear.
                    n.put("PCB/RESCUE.LOG", "EARLIER\r\n");
                    // The node number becomes the hand-off file's extension, and three characters
                    // of it count: CONFKRV.1234 is CONFKRV.123.
                    n.environment["PCBNODE"] = "1234";
                    n.put("PCB/CONFKRV.123", "NODE 123\r\n");
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, "", "EARLIER\r\n" + Node::record("A.ZIP", 900, "NODE 123"), {"A.ZIP"}}
            .onDos()
            .alsoChecking([](const Node& n) { EXPECT_FALSE(n.has("PCB/RESCUE.LOG ")); }),

        // Each part of a name as DOS takes it, in the config lines and the
        // log: 8 + 3 characters, without trailing blanks, and a device name
        // as the last part (any extension) but not as a directory part.
        NodeRow{"8 + 3 characters in every part: directories, stems, extensions",
                [](Node& n) {
                    // These are the names as cut to eight: RESUMEDIRECTORY gives RESUMEDI,
                    // PCBDIRECTORY gives PCBDIREC and UPLOADSXX gives UPLOADSX. They must exist
                    // beforehand, since config and log below use the long forms.
                    for (const char* folder : {"RESUMEDI", "PCBDIREC", "UPLOADSX"}) mkdir(n.path(folder).c_str(), 0755);
                    n.put("PCBDIREC/CONFKRV.1", "CUT 1\r\n");
                    n.put("UPLOADSX/ABCDEFGH.ZIP", partialBytes(900));
                    n.configure("C:\\RESUMEDIRECTORY\\", "C:\\PCB\\RESCUELOGS.TXTX", "C:\\PCBDIRECTORY\\");
                    // dszEntry gives the text of a log line only, so the upload was put above
                    // under its cut name. The 900 here must match its size, or the entry would be
                    // refused.
                    n.log({dszEntry('E', 900, "C:\\UPLOADSXX\\ABCDEFGHIJ.ZIPX")});
                },
                0, "", none, {}}
            .onDos()
            .alsoChecking([](const Node& n) {
                EXPECT_TRUE(n.get("RESUMEDI/ABCDEFGH.ZIP") == partialBytes(900));
                // The cut applies to the files, not to the text: the file is RESCUELO.TXT, but the
                // record shows name and path as the log has them.
                EXPECT_EQ(n.get("PCB/RESCUELO.TXT"),
                          "JOHN DOE                  ABCDEFGHIJ.ZIPX 900 C:\\UPLOADSXX\\ABCDEFGHIJ.ZIPX CUT 1\r\n");
                EXPECT_FALSE(n.has("PCBDIREC/CONFKRV.1"));
            }),
        NodeRow{"trailing blanks in every part: directories, stems, extensions",
                [](Node& n) {
                    n.configure("C:\\RESUME \\", "C:\\PCB \\RESCUE .LOG ", "C:\\PCB \\");
                    // The blank ends up at the end of CONFKRV.1, and the expected HANDOFF 1 shows
                    // that the file was found all the same.
                    n.environment["PCBNODE"] = "1 ";
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}}.onDos(),
        NodeRow{"NUL with a trailing blank is the device",
                [](Node& n) { n.configure("C:\\RESUME\\", "C:\\PCB\\NUL "); n.log({n.broken("A.ZIP", 900)}); },
                0, "", none, {"A.ZIP"}}
            .onDos()
            .alsoChecking([](const Node& n) {
                // On Linux both spellings are ordinary file names, so a run that missed the device
                // would leave one of them behind. The record itself is lost, yet the run ends with
                // 0.
                EXPECT_FALSE(n.has("PCB/NUL "));
                EXPECT_FALSE(n.has("PCB/NUL"));
            }),
        NodeRow{"nul with an extension, in lower case, is the device",
                [](Node& n) { n.configure("C:\\RESUME\\", "c:\\pcb\\nul.log"); n.log({n.broken("A.ZIP", 900)}); },
                0, "", none, {"A.ZIP"}}
            .onDos()
            .alsoChecking([](const Node& n) { EXPECT_FALSE(n.has("PCB/nul.log")); }),
        NodeRow{"a device name as a directory part is path not found",
                [](Node& n) { n.configure("C:\\RESUME\\", "C:\\CON\\RESCUE.LOG"); n.log({n.broken("A.ZIP", 900)}); },
                3, report(3, upresumeStep::createRecordFile, "C:\\CON\\RESCUE.LOG"), none, {"A.ZIP"}}.onDos(),

        // The caller name: 25 bytes at offset 84 of PCBOARD.SYS, as they stand.
        NodeRow{"PCBOARD.SYS of exactly 109 bytes",
                [nameWithControls](Node& n) {
                    // 84 bytes before the name and 25 for it make 109, so the name ends with the
                    // file. Its 01 and NUL are expected unchanged in the record.
                    n.put("PCB/PCBOARD.SYS", std::string(84, 'x') + nameWithControls);
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, "", nameWithControls + " A.ZIP 900 C:\\UP\\A.ZIP HANDOFF 1\r\n", {"A.ZIP"}},
        // The first entry is refused: PCBOARD.SYS is read all the same.
        NodeRow{"PCBOARD.SYS of 108 bytes",
                [](Node& n) {
                    // 84 and 24: one byte short of a whole name, which counts as a failed read and
                    // not as a shorter name.
                    n.put("PCB/PCBOARD.SYS", std::string(108, 'p'));
                    // Logged with 1 byte, the 900 bytes of A.ZIP do not match. B.ZIP would be
                    // rescued, but the failed read ends the run before it is reached, so there is
                    // neither copy nor record.
                    n.log({n.broken("A.ZIP", 900, 1), n.broken("B.ZIP", 9)});
                },
                100, report(100, upresumeStep::readCallerName, "C:\\PCB\\PCBOARD.SYS"), none, {}}.onDos(),
        NodeRow{"PCBOARD.SYS shorter than 84 bytes",
                [](Node& n) { n.put("PCB/PCBOARD.SYS", std::string(20, 'p')); n.log({n.broken("A.ZIP", 900, 1)}); },
                100, report(100, upresumeStep::readCallerName, "C:\\PCB\\PCBOARD.SYS"), none, {}},
        NodeRow{"no PCBOARD.SYS",
                [](Node& n) { std::remove(n.path("PCB/PCBOARD.SYS").c_str()); n.log({n.broken("A.ZIP", 900, 1)}); },
                2, report(2, upresumeStep::openPcboardSys, "C:\\PCB\\PCBOARD.SYS"), none, {}},
        NodeRow{"a read-only PCBOARD.SYS: opened for reading and writing",
                [](Node& n) { n.readOnly("PCB/PCBOARD.SYS"); n.log({n.broken("A.ZIP", 900)}); },
                5, report(5, upresumeStep::openPcboardSys, "C:\\PCB\\PCBOARD.SYS"), none, {}},
        NodeRow{"no broken entry: PCBOARD.SYS is never opened",
                [](Node& n) {
                    // The same missing file ends a run with 2 as soon as the log has a broken
                    // entry.
                    std::remove(n.path("PCB/PCBOARD.SYS").c_str());
                    n.log({n.broken("A.ZIP", 900, -1, 'Z')});
                },
                0, "", none, {}},

        // The copy, and what a failure keeps.
        NodeRow{"a missing partial file after a rescue",
                [](Node& n) { n.log({n.broken("A.ZIP", 900), dszEntry('E', 5, "C:\\UP\\GONE.ZIP")}); },
                2, "File: C:\\UP\\GONE.ZIP\r\nRuntime error 002 at 0001:002B.\r\n", rec("A.ZIP", 900), {"A.ZIP"}}.onDos(),
        NodeRow{"a failure keeps what was done before",
                [](Node& n) {
                    // GONE.ZIP has a log line but no file. The counts show what one rescue costs:
                    // the first upload is opened at operation 14 (000E), one rescue adds 29 and
                    // gives 43 (002B) in the row above, a second gives 72 (0048) here. D.ZIP is
                    // not reached.
                    n.log({n.broken("A.ZIP", 900), n.broken("B.ZIP", 2048), dszEntry('E', 10, "C:\\UP\\GONE.ZIP"),
                           n.broken("D.ZIP", 10)});
                },
                2, "File: C:\\UP\\GONE.ZIP\r\nRuntime error 002 at 0001:0048.\r\n", rec("A.ZIP", 900) + rec("B.ZIP", 2048), {"A.ZIP", "B.ZIP"}},
        NodeRow{"the partial file's directory missing",
                [](Node& n) { n.log({dszEntry('E', 900, "C:\\NOWHERE\\A.ZIP"), n.broken("A.ZIP", 900)}); },
                3, report(3, upresumeStep::openPartial, "C:\\NOWHERE\\A.ZIP"), none, {}},
        NodeRow{"a read-only partial file: opened for reading and writing",
                [](Node& n) { n.log({n.broken("A.ZIP", 900)}); n.readOnly("UP/A.ZIP"); },
                5, report(5, upresumeStep::openPartial, "C:\\UP\\A.ZIP"), none, {}}.onDos().asNobodyInDosBox(),
        NodeRow{"no resume directory", [](Node& n) { n.configure("C:\\GONE\\"); n.log({n.broken("A.ZIP", 900)}); },
                3, report(3, upresumeStep::createCopy, "C:\\GONE\\A.ZIP"), none, {}},
        NodeRow{"a read-only copy in the way: created over, 5",
                [](Node& n) {
                    // Written before it is made read-only, as a plain user could not write it
                    // afterwards. Its text must survive, so the refusal has to come before the old
                    // copy is emptied.
                    n.put("RESUME/A.ZIP", "old");
                    n.readOnly("RESUME/A.ZIP");
                    n.log({n.broken("A.ZIP", 900)});
                },
                5, report(5, upresumeStep::createCopy, "C:\\RESUME\\A.ZIP"), none, {}}
            .onDos()
            .asNobodyInDosBox()
            .onARealKernelOnly()
            .alsoChecking([](const Node& n) { EXPECT_EQ(n.get("RESUME/A.ZIP"), "old"); }),
        NodeRow{"no file name: the copy would be the resume directory",
                [](Node& n) {
                    n.put("E", partialBytes(900));  // a line with no drive mark names its first word
                    n.log({"E 900 A.ZIP 7"});
                },
                5, report(5, upresumeStep::createCopy, "C:\\RESUME\\"), none, {}},
        NodeRow{"the resume directory is the upload directory: no copy onto itself, a record",
                [](Node& n) { n.configure("c:\\up\\"); n.log({n.broken("A.ZIP", 900)}); },
                0, "", rec("A.ZIP", 900), {}}.onDos(),

        // Names from the log.
        NodeRow{"names that would leave the resume directory",
                [](Node& n) {
                    // Its 4 bytes match the size logged below, so a difference in size cannot be
                    // what keeps it from being copied over.
                    n.put("AUTOEXEC.BAT", "keep");
                    // Put after C:\RESUME\, the part behind the last backslash would climb from X
                    // through RESUME to the root and reach AUTOEXEC.BAT. A refused entry does not
                    // end the run: the plain A.ZIP at the end is still rescued, with exit code 0.
                    n.log({dszEntry('E', 4, "C:\\UP\\X/../../AUTOEXEC.BAT"), dszEntry('E', 0, "C:\\UP\\NUL.ZIP"),
                           dszEntry('E', 0, "C:\\UP\\.."), "E 0 C:\\UP\\A.ZIP", n.broken("A.ZIP", 900)});
                },
                0, "", rec("A.ZIP", 900), {"A.ZIP"}}
            .onDos()
            .alsoChecking([](const Node& n) { EXPECT_EQ(n.get("AUTOEXEC.BAT"), "keep"); }),
        NodeRow{"a NUL in a name: path not found, not the NUL device",
                [](Node& n) {
                    // The NUL is added as a string of length 1, because in a plain literal it
                    // would end the text. A name read only up to it would be C:\UP\NUL and open
                    // the device. The report shows it as '?', and A.ZIP is not reached.
                    n.log({"E 0 C:\\UP\\NUL" + std::string(1, '\0') + "\\A.ZIP 1", n.broken("A.ZIP", 900)});
                },
                3, report(3, upresumeStep::openPartial, "C:\\UP\\NUL?\\A.ZIP"), none, {}}.onDos(),
        NodeRow{"uploads named like the run's own files",
                [](Node& n) {
                    // Makes the node's own directory the resume directory, so a copy lands beside
                    // the files this run reads and writes.
                    n.configure("C:\\PCB\\");
                    n.put("PCB/RESCUE.LOG", "EARLIER\r\n");
                    // Each of the first three is whole at its logged size, so its name alone is
                    // the reason to refuse it. Copied, they would overwrite the record file, the
                    // log being scanned and the file with the caller name.
                    n.log({n.broken("RESCUE.LOG", 30), n.broken("DSZLOG.1", 40), n.broken("PCBOARD.SYS", 200),
                           n.broken("A.ZIP", 900)});
                },
                0, "", "EARLIER\r\n" + rec("A.ZIP", 900), {}}
            .onDos()
            .alsoChecking([](const Node& n) {
                EXPECT_TRUE(n.get("PCB/A.ZIP") == partialBytes(900));
                EXPECT_EQ(n.get("PCB/PCBOARD.SYS"), pcboardSys("JOHN DOE                 "));
            }),
        NodeRow{"an upload named like a record file not there yet, spelled in another case",
                [](Node& n) {
                    // The config's spelling and the log's differ in case alone, and no file of
                    // either name exists yet for the run to find.
                    n.configure("C:\\PCB\\", "c:\\pcb\\rescue.log");
                    n.log({n.broken("RESCUE.LOG", 30), n.broken("A.ZIP", 900)});
                },
                // On Linux the record file takes the name as the config spells it.
                0, "", none, {}}
            .onDos()
            .alsoChecking([](const Node& n) {
                // Compared whole: exactly one record, with none of the 30 bytes of the upload of
                // that name before it.
                EXPECT_EQ(n.get("PCB/rescue.log"), Node::record("A.ZIP", 900));
                EXPECT_TRUE(n.get("PCB/A.ZIP") == partialBytes(900));
            }),
        // A resume directory where linedrop runs may hold its temporary
        // file, the only copy of a cut-off rewrite's kept lines, or the
        // file a running linedrop writes them to.
        NodeRow{"uploads named like linedrop's temporary files",
                [](Node& n) {
                    n.configure("C:\\PCB\\");
                    n.put("PCB/KRV_COOL.TMP", "kept\r\n");
                    // One name is taken and the other free, so the refusal cannot depend on
                    // whether such a file exists.
                    n.log({n.broken("KRV_COOL.TMP", 40), n.broken("KRV_1A2B.TMP", 50), n.broken("A.ZIP", 900)});
                },
                0, "", rec("A.ZIP", 900), {}}
            .onDos()
            .alsoChecking([](const Node& n) {
                EXPECT_EQ(n.get("PCB/KRV_COOL.TMP"), "kept\r\n");
                EXPECT_FALSE(n.has("PCB/KRV_1A2B.TMP"));
                EXPECT_TRUE(n.get("PCB/A.ZIP") == partialBytes(900));
            }),
        NodeRow{"an upload named like the config file, and a record file not there yet",
                [](Node& n) {
                    // The command tail says NODE1.CFG without a directory, while the copy would be
                    // C:\NODE1.CFG. The run has to see that both are the same file.
                    n.configure("C:\\", "C:\\RESCUE.LOG");
                    n.log({n.broken("NODE1.CFG", 70), n.broken("RESCUE.LOG", 30), n.broken("A.ZIP", 900)});
                },
                0, "", none, {}}
            .onDos()
            .alsoChecking([](const Node& n) {
                EXPECT_EQ(n.get("RESCUE.LOG"), Node::record("A.ZIP", 900));
                EXPECT_TRUE(n.get("A.ZIP") == partialBytes(900));
            }),

        // The rescue record file.
        NodeRow{"a record file that ends in a line end",
                [](Node& n) { n.put("PCB/RESCUE.LOG", "OLD\r\n"); n.log({n.broken("A.ZIP", 900)}); },
                0, "", "OLD\r\n" + rec("A.ZIP", 900), {"A.ZIP"}},
        NodeRow{"a record file with Ctrl-Z marks: cut at the first",
                [](Node& n) {
                    // A cut at the second mark would leave a Ctrl-Z in front of the new records.
                    // After a cut at the first, the file ends in OLD and its line end, so the
                    // record starts a line without another one being added.
                    n.put("PCB/RESCUE.LOG", "OLD\r\n\x1a\x1a" "junk");
                    n.log({n.broken("A.ZIP", 900), n.broken("B.ZIP", 10)});
                },
                0, "", "OLD\r\n" + rec("A.ZIP", 900) + rec("B.ZIP", 10), {"A.ZIP", "B.ZIP"}}.onDos(),
        NodeRow{"a Ctrl-Z in mid-line: the record continues the line",
                [](Node& n) { n.put("PCB/RESCUE.LOG", "123456789\x1a" "0123456789"); n.log({n.broken("A.ZIP", 900)}); },
                0, "", "123456789" + rec("A.ZIP", 900), {"A.ZIP"}},
        NodeRow{"a Ctrl-Z 200 bytes before the end is not looked for",
                [](Node& n) {
                    // The mark stays, 201 bytes in all, and the file counts as one whose last line
                    // has no end: CR LF goes in before the record. A mark that is found in
                    // mid-line, as in the row above, gets none.
                    n.put("PCB/RESCUE.LOG", "\x1a" + std::string(200, 'r'));
                    n.log({n.broken("A.ZIP", 900)});
                },
                0, "", "\x1a" + std::string(200, 'r') + "\r\n" + rec("A.ZIP", 900), {"A.ZIP"}},
        NodeRow{"a record file whose last line was cut off",
                [](Node& n) { n.put("PCB/RESCUE.LOG", "OLD\r\nJOHN DOE      GA"); n.log({n.broken("A.ZIP", 900)}); },
                0, "", "OLD\r\nJOHN DOE      GA\r\n" + rec("A.ZIP", 900), {"A.ZIP"}}.onDos(),
        NodeRow{"a read-only record file: the copy is made, the record is not",
                [](Node& n) {
                    n.put("PCB/RESCUE.LOG", "OLD\r\n");
                    // Must follow the put above. The copy is finished before the record file is
                    // opened (operations 001A and 001C), so this failure leaves a copy without a
                    // record.
                    n.readOnly("PCB/RESCUE.LOG");
                    n.log({n.broken("A.ZIP", 900)});
                },
                5, report(5, upresumeStep::openRecordFile, "C:\\PCB\\RESCUE.LOG"), "OLD\r\n", {"A.ZIP"}}.onDos().asNobodyInDosBox(),
        NodeRow{"the record file's directory missing",
                [](Node& n) { n.configure("C:\\RESUME\\", "C:\\NOPE\\RESCUE.LOG"); n.log({n.broken("A.ZIP", 900)}); },
                3, report(3, upresumeStep::createRecordFile, "C:\\NOPE\\RESCUE.LOG"), none, {"A.ZIP"}},
        NodeRow{"a full disk under the record file: the host's ENOSPC is a short write",
                [](Node& n) {
                    // Maps drive D: to the host's /dev, so D:\FULL is Linux's /dev/full, where
                    // each write fails for want of space. Such a device exists on the host alone,
                    // hence no onDos().
                    n.environment["DOSDRIVE_D"] = "/dev";
                    // The copy still goes to the usual directory and is kept. The report is
                    // spelled out because its count, 001E, is not the 0023 of
                    // upresumeStep::writeRecord.
                    n.configure("C:\\RESUME\\", "D:\\FULL");
                    n.log({n.broken("A.ZIP", 900)});
                },
                101, "File: D:\\FULL\r\nRuntime error 101 at 0004:001E.\r\n", none, {"A.ZIP"}},
    };
}
