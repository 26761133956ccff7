#include "freedos.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "fatimage.h"
#include "run.h"

namespace {

bool shell(const std::string& command) { return system(command.c_str()) == 0; }

const std::string partition = hardDiskPartition;

// The boot floppy, made once: AUTOEXEC.BAT changes to C:, runs RUN.BAT and
// leaves QEMU through its debug-exit port (QEXIT.COM: out 0F4h, al).
std::once_flag bootOnce;
std::string bootImage;
std::string bootWhy;

void makeBootFloppy() {
    std::string source = freeDosFloppy(&bootWhy);
    if (source.empty()) return;
    static TempDir dir;
    std::string image = dir.file("A.IMG");
    writeFile(dir.file("QEXIT.COM"), std::string("\xb0\x00\xe6\xf4\xeb\xfe", 6));
    writeFile(dir.file("AUTOEXEC.BAT"), "@ECHO OFF\r\nC:\r\nCALL RUN.BAT\r\nA:\\QEXIT.COM\r\n");
    if (!shell("zcat -f " + shellQuoted(source) + " > " + shellQuoted(image)) ||
        !shell("mcopy -o -i " + shellQuoted(image) + " " + shellQuoted(dir.file("AUTOEXEC.BAT")) + " " +
               shellQuoted(dir.file("QEXIT.COM")) + " ::/")) {
        bootWhy = "the FreeDOS floppy " + source + " could not be prepared";
        return;
    }
    bootImage = image;
}

bool makeFloppy(const std::string& image, const FreeDosFloppy& floppy) {
    if (!shell("mformat -C -f 360 -i " + shellQuoted(image) + " ::") || !copyOntoImage(image, floppy.directory)) {
        return false;
    }
    markReadOnly(image, floppy.directory);
    return floppy.freeBytes < 0 || fillImage(image, floppy.freeBytes);
}

// The characters of the words "0xHHHH" in a monitor reply.
std::string cellCharacters(const std::string& reply) {
    std::string text;
    for (size_t at = reply.find("0x"); at != std::string::npos; at = reply.find("0x", at + 2)) {
        size_t digits = 0;
        while (at + 2 + digits < reply.size() && isxdigit(static_cast<unsigned char>(reply[at + 2 + digits]))) ++digits;
        if (digits == 4) text += static_cast<char>(std::stoul(reply.substr(at + 2, 4), nullptr, 16) & 0xFF);
    }
    return text;
}

// Reads what the monitor says up to its next prompt.
std::string monitorReply(int monitor) {
    std::string reply;
    char buffer[65536];
    const std::string prompt = "(qemu) ";
    while (reply.size() < prompt.size() || reply.compare(reply.size() - prompt.size(), prompt.size(), prompt) != 0) {
        ssize_t got = read(monitor, buffer, sizeof buffer);
        if (got <= 0) break;
        reply.append(buffer, static_cast<size_t>(got));
    }
    return reply;
}

// Sends a monitor command and reads its reply: the echo, a line end, what
// the command prints, and the next prompt.
std::string monitorCommand(int monitor, const std::string& command) {
    std::string line = command + "\n";
    if (write(monitor, line.data(), line.size()) < 0) return "";
    return monitorReply(monitor);
}

// The text on the screen: "xp" prints video memory as words of character
// and attribute, after the echo of the command.
std::string screenText(int monitor) {
    std::string reply = monitorCommand(monitor, "xp /2000hx 0xb8000");
    size_t echoed = reply.find("\r\n");
    return echoed == std::string::npos ? std::string() : cellCharacters(reply.substr(echoed));
}

// The INT 23h vector (the Ctrl-C handler) as the monitor prints it.
std::string breakVector(int monitor) {
    std::string reply = monitorCommand(monitor, "xp /1wx 0x8c");
    size_t echoed = reply.find("\r\n");
    return echoed == std::string::npos ? std::string() : reply.substr(echoed);
}

int connectMonitor(const std::string& socketPath) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        int monitor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        if (connect(monitor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return monitor;
        close(monitor);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Waits for the text, then types the keys. Gives up when QEMU has ended.
void typeKeys(const FreeDosKeys& keys, const std::string& socketPath, pid_t qemu) {
    int monitor = connectMonitor(socketPath);
    if (monitor < 0) return;
    struct timeval wait = {2, 0};
    setsockopt(monitor, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    monitorReply(monitor);  // the greeting
    while (waitpid(qemu, nullptr, WNOHANG) == 0) {
        if (screenText(monitor).find(keys.whenShown) != std::string::npos) {
            if (keys.afterProgramTakesBreak) {
                std::string shellVector = breakVector(monitor);
                while (breakVector(monitor) == shellVector && waitpid(qemu, nullptr, WNOHANG) == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(keys.delaySeconds));
            for (const auto& key : keys.keys) monitorCommand(monitor, "sendkey " + key);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(monitor);
}

// C: as a power cut left it: fsck.fat's verdict on the partition, and its
// files, copied out by mtools before the next boot writes anything.
bool examineAfterCut(FreeDosRerun& rerun, const std::string& disk, const std::string& work) {
    rerun.fsckClean = imageIsConsistent(disk, true, &rerun.fsckReport);
    // File by file: one that fsck finds broken must not keep the others back.
    std::string listing = work + "/files.txt";
    shell("mdir -/ -b -i " + shellQuoted(disk + partition) + " :: > " + shellQuoted(listing) + " 2>/dev/null");
    std::string names = readFile(listing);
    for (size_t at = 0, end; at < names.size(); at = end + 1) {
        end = names.find('\n', at);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(at, end - at);
        if (name.rfind("::/", 0) != 0 || name.back() == '/') continue;
        std::string local = rerun.cutDirectory + "/" + name.substr(3);
        std::filesystem::create_directories(std::filesystem::path(local).parent_path());
        shell("mcopy -n -i " + shellQuoted(disk + partition) + " " + shellQuoted(name) + " " + shellQuoted(local) +
              " > /dev/null 2>&1");
    }
    std::string batch = work + "/RUN.BAT";
    writeFile(batch, dosRunBatch(rerun.batch));
    return shell("mcopy -o -i " + shellQuoted(disk + partition) + " " + shellQuoted(batch) + " ::/RUN.BAT");
}

// A job's disks: C: from its directory, and B: as the job asks for it.
struct JobDisks {
    std::string c;
    std::string floppy;       // B:'s image, when it has one
    std::string floppyDrive;  // QEMU's -drive for B:; empty for no drive B:
};

bool makeJobDisks(const FreeDosJob& freeDosJob, const std::string& work, JobDisks& disks) {
    const DosJob& job = freeDosJob.job;
    writeFile(job.directory + "/RUN.BAT", dosRunBatch(job.batch));
    disks.c = work + "/C.IMG";
    if (!makeHardDiskImage(disks.c, job.directory, 130)) return false;
    markReadOnly(disks.c + partition, job.directory);
    const FreeDosFloppy& floppy = freeDosJob.floppy;
    if (floppy.kind == FreeDosFloppy::noDisk) disks.floppyDrive = "if=floppy,index=1";
    if (floppy.kind != FreeDosFloppy::disk) return true;
    disks.floppy = work + "/B.IMG";
    if (!makeFloppy(disks.floppy, floppy)) return false;
    std::string file = disks.floppy;
    if (!floppy.failingSectors.empty()) {
        std::string rules;
        for (long sector : floppy.failingSectors) {
            rules += "[inject-error]\nevent = \"write_aio\"\niotype = \"write\"\nerrno = \"5\"\nsector = \"" +
                     std::to_string(sector) + "\"\n";
        }
        const std::string rulesFile = work + "/blkdebug.conf";
        writeFile(rulesFile, rules);
        file = "blkdebug:" + rulesFile + ":" + disks.floppy;
    }
    disks.floppyDrive = "file=" + file + ",format=raw,if=floppy,index=1" + (floppy.writeProtected ? ",readonly=on" : "");
    return true;
}

std::vector<std::string> qemuArguments(const FreeDosJob& freeDosJob, const JobDisks& disks,
                                       const std::string& programDisk, const std::string& monitorSocket) {
    std::vector<std::string> args = {
        "timeout", "-k", "5", std::to_string(freeDosJob.timeoutSeconds), "qemu-system-i386", "-m", "16",
        "-display", "none", "-no-reboot", "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
        "-drive", "file=" + bootImage + ",format=raw,if=floppy,index=0,readonly=on",
        "-drive", "file=" + disks.c + ",format=raw,if=ide,index=0",
        "-drive", "file=" + programDisk + ",format=raw,if=ide,index=1,snapshot=on", "-boot", "a"};
    if (!disks.floppyDrive.empty()) args.insert(args.end(), {"-drive", disks.floppyDrive});
    if (!freeDosJob.keys.keys.empty()) args.insert(args.end(), {"-monitor", "unix:" + monitorSocket + ",server,nowait"});
    return args;
}

// Boots the machine once and waits until QEMU has ended, typing the keys
// (when there are any) meanwhile; QEMU's output goes to its log in work.
void boot(std::vector<std::string> args, const std::string& work, const FreeDosKeys* keys,
          const std::string& monitorSocket) {
    pid_t qemu = fork();
    if (qemu == 0) {
        int log = open((work + "/qemu.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(log, 1);
        dup2(log, 2);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (keys != nullptr) typeKeys(*keys, monitorSocket, qemu);
    int status;
    waitpid(qemu, &status, 0);
    // 1 is the batch's end (QEXIT.COM writes 0); 124 the timeout; 0 a reset.
    std::string ending = "qemu ended with " +
                         (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                            : "signal " + std::to_string(WTERMSIG(status))) + "\n";
    int log = open((work + "/qemu.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
        if (write(log, ending.data(), ending.size()) < 0) {}
        close(log);
    }
}

// One boot (or two, with a rerun) of a job's machine.
DosJobRun runOnce(FreeDosJob& freeDosJob, const std::string& programDisk) {
    const DosJob& job = freeDosJob.job;
    std::string work = job.directory + ".qemu";  // QEMU's own files stay outside C:
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    mkdir(work.c_str(), 0777);
    JobDisks disks;
    if (!makeJobDisks(freeDosJob, work, disks)) return {true, "the job's disks could not be made"};
    std::string monitorSocket = work + "/monitor";
    std::vector<std::string> args = qemuArguments(freeDosJob, disks, programDisk, monitorSocket);
    boot(args, work, freeDosJob.keys.keys.empty() ? nullptr : &freeDosJob.keys, monitorSocket);
    if (!freeDosJob.rerun.batch.empty()) {
        if (!examineAfterCut(freeDosJob.rerun, disks.c, work)) return {true, "C: after the cut could not be examined"};
        boot(args, work, nullptr, monitorSocket);
    }
    copyBack(disks.c + partition, job.directory);
    if (!disks.floppy.empty()) copyBack(disks.floppy, freeDosJob.floppy.directory);
    return dosJobRunIn(job, work);
}

}  // namespace

std::string freeDosFloppy(std::string* why) {
    for (const char* tool : {"qemu-system-i386", "mcopy", "mkfs.fat"}) {
        if (!shell(std::string("command -v ") + tool + " > /dev/null 2>&1")) {
            *why = std::string(tool) + " is not installed";
            return "";
        }
    }
    const char* variable = getenv("FREEDOS_FLOPPY");
    std::string path = variable != nullptr && *variable != '\0' ? variable : FREEDOS_DEFAULT_FLOPPY;
    if (!fileExists(path)) {
        *why = "no FreeDOS boot floppy at " + path + " (FREEDOS_FLOPPY names one, raw or gzipped: see the README)";
        return "";
    }
    return path;
}

testing::AssertionResult runInFreeDos(std::vector<FreeDosJob>& jobs, const std::string& programFolder) {
    std::call_once(bootOnce, makeBootFloppy);
    if (bootImage.empty()) return testing::AssertionFailure() << bootWhy;
    writeFile(programFolder + "/RC.BAT", dosExitCodeBatch());
    TempDir disks;
    std::string programDisk = disks.file("D.IMG");
    if (!makeHardDiskImage(programDisk, programFolder, 130)) return testing::AssertionFailure() << "no D: image";
    // Seen once in many runs on a loaded machine: a QEMU that ended after a
    // few seconds without running its batch to the end, where the same job
    // ran through every other time.
    return runEveryJob(
        jobs.size(),
        [&](size_t i) {
            std::vector<std::string> given = {jobs[i].job.directory};
            if (!jobs[i].floppy.directory.empty()) given.push_back(jobs[i].floppy.directory);
            return given;
        },
        [&](size_t i) { return runOnce(jobs[i], programDisk); });
}
