#include "dosbox.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "fatimage.h"
#include "run.h"

namespace {

const long hardDiskCylinders = 65;  // 32 MiB

// C: for DOSBox: the job's directory, or an image made of its files. An
// image that will not hold them leaves C: empty, so the job stands still.
std::string mountDriveC(const DosJob& job, const std::string& image) {
    if (job.dosBox.drive == DosDrive::hostDirectory) {
        std::string mountE = job.dosBox.sharedDrive.empty() ? "" : "\nmount e \"" + job.dosBox.sharedDrive + "\"";
        return "mount c \"" + job.directory + "\"" + mountE;
    }
    std::string spare = image + ".E";
    mkdir(spare.c_str(), 0777);
    bool floppy = job.dosBox.drive == DosDrive::floppyImage;
    bool made = floppy ? makeFloppyImage(image, job.directory)
                       : makeHardDiskImage(image, job.directory, hardDiskCylinders);
    std::string fileSystem = floppy ? image : image + hardDiskPartition;
    if (made) markReadOnly(fileSystem, job.directory);  // a file the host holds read-only
    for (const auto& name : job.dosBox.hiddenOnImage) markHidden(fileSystem, name);
    if (made && job.dosBox.imageFreeBytes >= 0) made = fillImage(fileSystem, job.dosBox.imageFreeBytes);
    if (!made) std::cerr << "the image for " << job.directory << " could not be made\n";
    std::string mountE = "\nmount e \"" + spare + "\"";
    return (floppy ? "imgmount c \"" + image + "\" -t floppy"
                   : "imgmount c \"" + image + "\" -size 512,63,16," + std::to_string(hardDiskCylinders) +
                         " -t hdd -fs fat") +
           mountE;
}

// Whether all that fsck.fat found is what DOSBox 0.74's own FAT code leaves
// for every program there, its COPY too: a file whose end falls on a
// cluster's end has one cluster more in its chain, and a create over an
// existing file (only where the job makes one) loses its clusters.
bool onlyDosBoxLeaks(const std::string& report, bool createsOverAFile) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        bool leak = line.find("cluster chain length is >") != std::string::npos ||
                    line.find("Truncating file to") != std::string::npos ||
                    (createsOverAFile && line.rfind("Reclaimed ", 0) == 0 && line.find(" unused cluster") != std::string::npos);
        bool said = line.empty() || line[0] == '/' || line.rfind("fsck.fat ", 0) == 0 ||
                    line.rfind("Leaving filesystem unchanged", 0) == 0 || line.find(" files, ") != std::string::npos;
        if (!leak && !said) return false;
    }
    return true;
}

// After a run on an image: its files back into the job's directory, and
// what fsck.fat says of it: empty, or its report when it found a fault.
std::string takeBackImage(const DosJob& job, const std::string& image) {
    if (job.dosBox.drive == DosDrive::hostDirectory) return "";
    bool hardDisk = job.dosBox.drive == DosDrive::hardDiskImage;
    std::string report;
    bool consistent = imageIsConsistent(image, hardDisk, &report) || onlyDosBoxLeaks(report, job.dosBox.createsOverAFile);
    copyBack(hardDisk ? image + hardDiskPartition : image, job.directory);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(image + ".E", ignored)) {
        std::filesystem::copy(entry.path(), job.directory, std::filesystem::copy_options::recursive, ignored);
    }
    std::remove(image.c_str());
    if (consistent) return "";
    std::string account = "fsck.fat -n finds C: broken:\n" + report + "after:\n";
    for (const auto& line : job.batch) account += "  " + line + "\n";
    return account;
}

DosJobRun runOne(const DosJob& job, const std::string& programFolder) {
    std::string home = job.directory + ".dosbox";  // DOSBox's own files stay outside C:
    mkdir(home.c_str(), 0777);
    writeFile(job.directory + "/RUN.BAT", dosRunBatch(job.batch));
    std::string image = home + "/C.IMG";
    std::string mountC = mountDriveC(job, image);
    std::string config = home + "/dosbox.conf";
    writeFile(config,
              "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncputype=386\ncore=normal\ncycles=fixed 100000\n"
              "[dos]\nkeyboardlayout=none\n[midi]\nmpu401=none\nmididevice=none\n[sblaster]\nsbtype=none\n"
              "[speaker]\npcspeaker=false\ntandy=off\n[autoexec]\n" + mountC + "\nmount d \"" +
                  programFolder + "\"\nc:\ncall RUN.BAT\nexit\n");
    std::string command = "cd " + shellQuoted(home) + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" +
                          shellQuoted(home) + " TZ=UTC timeout -k 5 120 ";
    // On an image a read-only file carries the attribute, and DOSBox runs as
    // the tests do.
    if (job.dosBox.asNobody && job.dosBox.drive == DosDrive::hostDirectory) {
        // Everything writable stays writable for nobody; read-only files stay read-only.
        chmod(programFolder.c_str(), 0755);
        chmod(home.c_str(), 0777);
        chmod(job.directory.c_str(), 0777);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(job.directory)) {
            struct stat info;
            if (stat(entry.path().c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) chmod(entry.path().c_str(), 0777);
            else if (info.st_mode & S_IWUSR) chmod(entry.path().c_str(), 0666);
        }
        command += "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    }
    command += "dosbox -conf " + shellQuoted(config) + " > " + shellQuoted(home + "/dosbox.log") + " 2>&1";
    system(command.c_str());
    std::string broken = takeBackImage(job, image);
    DosJobRun run = dosJobRunIn(job, home);
    run.account += broken;
    return run;
}

}  // namespace

testing::AssertionResult runInDosBox(std::vector<DosJob>& jobs, const std::string& programFolder) {
    writeFile(programFolder + "/RC.BAT", dosExitCodeBatch());
    return runEveryJob(
        jobs.size(), [&](size_t i) { return std::vector<std::string>{jobs[i].directory}; },
        [&](size_t i) { return runOne(jobs[i], programFolder); });
}

bool dosBoxAvailable() { return system("command -v dosbox > /dev/null 2>&1") == 0; }
