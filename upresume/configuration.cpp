// The config file, the node's environment and the hand-off file.
//
// The config file is seven text lines, of which three are used:
//   5  resume directory, with its trailing backslash
//   6  rescue record file
//   7  hand-off directory, with its trailing backslash (empty: current)
// Missing lines read as empty. The hand-off file is the hand-off directory
// + "CONFKRV." + PCBNODE; its first line goes into every rescue record, and
// the file is deleted once read.
#include "../common/environment.h"
#include "../common/textline.h"
#include "../platform/dosservices.h"
#include "upresume.h"

namespace {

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

    TextLine node;
    const EnvironmentVariable variables[] = {
        {"PCBDRIVE", &configuration.pcbDrive},
        {"PCBDIR", &configuration.pcbDir},
        {"DSZLOG", &configuration.dszLog},
        {"PCBNODE", &node},
    };
    lookupEnvironment(variables, sizeof variables / sizeof variables[0]);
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
