#include "dosbox.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "run.h"

namespace {

bool runOne(const DosJob& job, const std::string& programFolder) {
    std::string home = job.directory + ".dosbox";  // DOSBox's own files stay outside C:
    mkdir(home.c_str(), 0777);
    writeFile(job.directory + "/RUN.BAT", dosRunBatch(job.batch));
    std::string config = home + "/dosbox.conf";
    writeFile(config,
              "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncputype=386\ncore=normal\ncycles=fixed 100000\n"
              "[dos]\nkeyboardlayout=none\n[midi]\nmpu401=none\nmididevice=none\n[sblaster]\nsbtype=none\n"
              "[speaker]\npcspeaker=false\ntandy=off\n[autoexec]\nmount c \"" + job.directory + "\"\nmount d \"" +
                  programFolder + "\"\nc:\ncall RUN.BAT\nexit\n");
    std::string command = "cd " + shellQuoted(home) + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" +
                          shellQuoted(home) + " TZ=UTC timeout -k 5 120 ";
    if (job.asNobody) {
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
    return dosJobCameToItsEnd(job, home);
}

}  // namespace

bool runInDosBox(std::vector<DosJob>& jobs, const std::string& programFolder) {
    writeFile(programFolder + "/RC.BAT", dosExitCodeBatch());
    return runOnEveryCore(jobs.size(), [&](size_t i) { return runOne(jobs[i], programFolder); });
}

bool dosBoxAvailable() { return system("command -v dosbox > /dev/null 2>&1") == 0; }
