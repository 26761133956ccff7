// NAMES.COM, a test tool: files under the names in NAMES.TXT (one name a
// line, its bytes as they stand), made and looked for by DOS itself, so no
// shell and no host tool changes a byte of them on the way.
//     NAMES MAKE FROM DIR   copies the file FROM to DIR + each name
//     NAMES FIND DIR        writes each name that DIR does not hold, a line each
#include "../../common/arguments.h"
#include "../../common/fatal.h"
#include "../../common/rawfile.h"
#include "../../common/textfile.h"
#include "../../platform/dosservices.h"

namespace {

TextFile names;
TextFile out;
char block[2048];

void copyTo(const TextLine& from, const TextLine& to) {
    RawFile source, destination;
    rawOpen(source, from);
    rawCreate(destination, to);
    for (size_t got; (got = rawRead(source, block, sizeof block)) != 0;) rawWrite(destination, block, got);
    rawClose(source);
    rawClose(destination);
}

}  // namespace

void programMain() {
    TextLine mode, listName, from, directory, name, path, noName;
    argumentAt(1, mode);
    bool make = mode.length == 4 && mode.chars[0] == 'M';
    if (make) {
        argumentAt(2, from);
        argumentAt(3, directory);
    } else {
        argumentAt(2, directory);
    }
    lineSetText(listName, "NAMES.TXT");
    lineClear(noName);
    textOpenRead(names, listName);
    textCreate(out, noName);
    while (!textAtEnd(names)) {
        textReadLine(names, name);
        lineClear(path);
        lineAppendLine(path, directory);
        lineAppendLine(path, name);
        if (make) {
            copyTo(from, path);
            continue;
        }
        DosHandle handle;
        if (dosOpen(path.chars, path.length, dosReadOnly, &handle) == 0) {
            dosClose(handle);
        } else {
            textWriteLine(out, name);
        }
    }
    textClose(names);
    textClose(out);
    stopProgram(0);
}
