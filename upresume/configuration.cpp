// The config file, the node's environment and the hand-off file.
//
// The config file is seven text lines, of which three are used:
//   5  resume directory, with its trailing backslash
//   6  rescue record file
//   7  hand-off directory, with its trailing backslash (empty: current)
// Missing lines read as empty. The hand-off file is the hand-off directory
// + "CONFKRV." + PCBNODE; its first line goes into every rescue record, and
// the file is deleted once read.
#include "../common/textline.h"
#include "../platform/dosservices.h"
#include "upresume.h"

namespace {

const size_t environmentNameLimit = 31;

// The value of an environment variable by its exact name; unset is empty.
void lookupEnvironment(const char* name, TextLine& value) {
    TextLine wanted;
    lineSetText(wanted, name);
    if (wanted.length > environmentNameLimit) wanted.length = environmentNameLimit;
    upperCaseLine(wanted, wanted);
    const size_t wantedLength = wanted.length;
    lineClear(value);
    // Room for the longest name that can match, the equals sign and a whole value.
    char entry[environmentNameLimit + 1 + textLineLimit];
    size_t length;
    for (size_t index = 0; dosEnvironmentEntry(index, entry, sizeof entry, &length); ++index) {
        if (length <= wantedLength || entry[wantedLength] != '=') continue;
        bool same = true;
        for (size_t i = 0; i < wantedLength && same; ++i) same = entry[i] == wanted.chars[i];
        if (same) {
            lineAppend(value, entry + wantedLength + 1, length - wantedLength - 1);
            return;
        }
    }
}

// PCBDRIVE + PCBDIR + "\" + name: a file in the BBS directory.
void composeBbsPath(const Configuration& configuration, const TextLine& name, TextLine& path) {
    lineClear(path);
    lineAppendLine(path, configuration.pcbDrive);
    lineAppendLine(path, configuration.pcbDir);
    lineAppendText(path, "\\");
    lineAppendLine(path, name);
}

}  // namespace

void loadConfiguration(Configuration& configuration, TextFile& workFile) {
    TextFile& config = workFile;
    textOpenRead(config, configuration.configPath);
    for (int line = 1; line <= 5; ++line) textReadLine(config, configuration.resumeDir);
    textReadLine(config, configuration.recordFile);
    TextLine handoffPath;
    textReadLine(config, handoffPath);  // the hand-off directory, completed below
    textClose(config);

    lookupEnvironment("PCBDRIVE", configuration.pcbDrive);
    lookupEnvironment("PCBDIR", configuration.pcbDir);
    lookupEnvironment("DSZLOG", configuration.dszLog);
    TextLine node;
    lookupEnvironment("PCBNODE", node);
    lineAppendText(handoffPath, "CONFKRV.");
    lineAppendLine(handoffPath, node);

    TextFile& handoff = workFile;
    textOpenRead(handoff, handoffPath);
    textReadLine(handoff, configuration.handoffLine);
    textClose(handoff);
    textDelete(handoffPath);

    composeBbsPath(configuration, configuration.dszLog, configuration.logPath);
    TextLine pcboardName;
    lineSetText(pcboardName, "PCBOARD.SYS");
    composeBbsPath(configuration, pcboardName, configuration.pcboardPath);
}
