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

// An environment variable the run reads, by its exact name in capitals.
struct EnvironmentVariable {
    const char* name;
    TextLine* value;
};

// The values of the variables, in one walk through the environment; an
// unset one is empty, and of a name set twice the first entry counts.
void lookupEnvironment(const EnvironmentVariable* variables, size_t count) {
    uint8_t unfound = static_cast<uint8_t>((1u << count) - 1);  // a bit for each variable
    for (size_t i = 0; i < count; ++i) lineClear(*variables[i].value);
    // Room for the longest name that can match, the equals sign and a whole value.
    char entry[environmentNameLimit + 1 + textLineLimit];
    size_t length;
    for (size_t index = 0; unfound != 0 && dosEnvironmentEntry(index, entry, sizeof entry, &length); ++index) {
        for (size_t i = 0; i < count; ++i) {
            const char* name = variables[i].name;
            size_t same = 0;  // most entries differ at once
            while (same < length && name[same] != '\0' && name[same] == entry[same]) ++same;
            bool wanted = (unfound >> i) & 1;
            if (!wanted || name[same] != '\0' || same == length || entry[same] != '=') continue;
            lineAppend(*variables[i].value, entry + same + 1, length - same - 1);
            unfound = static_cast<uint8_t>(unfound & ~(1u << i));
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
