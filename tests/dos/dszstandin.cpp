// DSZ.COM, a test tool: a stand-in for the protocol driver as a receive
// batch runs it ("dsz port 1 speed 38400 ha slow restrict rz -rr C:\UP\").
// It plays the transfer that C:\DSZ.SCR describes, then deletes the
// script: for each pair of its lines, a partial upload of SIZE bytes
// named NAME in the upload directory (the last argument), with the bytes
// of node.h's partialBytes, and the log line after it appended to the
// file DSZLOG names, in the current directory, as DSZ writes its log.
//     SIZE NAME
//     E    900 38400 bps 3324 cps   3 errors     6 1024 C:\UP\NAME 1177
// Without a script it transfers nothing and writes no log.
// "DSZ CLEAN" is the BBS's part after the batch instead: it deletes the
// file of every E and L entry of that log.
#include "../../common/arguments.h"
#include "../../common/fatal.h"
#include "../../common/rawfile.h"
#include "../../common/textfile.h"
#include "../../platform/bytes.h"
#include "../../platform/dosservices.h"

namespace {

TextFile script;
TextFile log;
char block[2048];

void findDszLog(TextLine& name) {
    const char wanted[] = "DSZLOG=";
    char entry[8 + textLineLimit];
    size_t length;
    lineClear(name);
    for (size_t index = 0; dosEnvironmentEntry(index, entry, sizeof entry, &length); ++index) {
        size_t same = 0;
        while (same < 7 && same < length && entry[same] == wanted[same]) ++same;
        if (same == 7) lineAppend(name, entry + 7, length - 7);
    }
}

// The upload: SIZE bytes, each (i * 7 + i / 251) & 0xFF.
void writePartial(const TextLine& path, uint32_t size) {
    RawFile file;
    rawCreate(file, path);
    for (uint32_t at = 0; at < size;) {
        size_t count = size - at < sizeof block ? static_cast<size_t>(size - at) : sizeof block;
        for (size_t i = 0; i < count; ++i, ++at) block[i] = static_cast<char>((at * 7 + at / 251) & 0xFF);
        rawWrite(file, block, count);
    }
    rawClose(file);
}

void playTheScript(const TextLine& logName, const TextLine& scriptName) {
    TextLine uploadDir, line, path;
    argumentAt(argumentCount(), uploadDir);
    textOpenRead(script, scriptName);
    while (!textAtEnd(script)) {
        textReadLine(script, line);
        uint32_t size = 0;
        size_t at = 0;
        for (; at < line.length && line.chars[at] >= '0' && line.chars[at] <= '9'; ++at) {
            size = size * 10 + static_cast<uint32_t>(line.chars[at] - '0');
        }
        lineClear(path);
        lineAppendLine(path, uploadDir);
        lineAppend(path, line.chars + at + 1, line.length - at - 1);
        writePartial(path, size);
        textReadLine(script, line);
        if (isFilePresent(logName)) {
            textAppend(log, logName);
        } else {
            textCreateNew(log, logName);
        }
        textWriteLine(log, line);
        textClose(log);
    }
    textClose(script);
    textDelete(scriptName);
}

// Each E or L entry's file: the word of the line with a backslash in it.
void deleteTheFailedUploads(const TextLine& logName) {
    TextLine line, path;
    textOpenRead(log, logName);
    while (!textAtEnd(log)) {
        textReadLine(log, line);
        if (line.length == 0 || (line.chars[0] != 'E' && line.chars[0] != 'L')) continue;
        size_t start = 0;
        for (size_t i = 0; i <= line.length; ++i) {
            if (i < line.length && line.chars[i] != ' ') continue;
            lineClear(path);
            lineAppend(path, line.chars + start, i - start);
            start = i + 1;
            bool isPath = findByte(path.chars, path.length, '\\') < path.length;
            if (isPath && isFilePresent(path)) textDelete(path);
        }
    }
    textClose(log);
}

}  // namespace

void programMain() {
    textSetClosed(script);
    textSetClosed(log);
    TextLine logName, mode;
    findDszLog(logName);
    argumentAt(1, mode);
    if (mode.length == 5 && mode.chars[0] == 'C') {
        if (isFilePresent(logName)) deleteTheFailedUploads(logName);
    } else {
        TextLine scriptName;
        lineSetText(scriptName, "C:\\DSZ.SCR");
        if (isFilePresent(scriptName)) playTheScript(logName, scriptName);
    }
    stopProgram(0);
}
