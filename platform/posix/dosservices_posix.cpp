// The DOS services on a POSIX host. DOS names become host paths by the
// rules in dosnames_posix.h.
//
// The read-only attribute is the owner's write permission, enforced here
// also for root, so the programs meet error 5 where DOS would give it.
#include "../dosservices.h"
#include "dosnames_posix.h"
#include "faultseam.h"
#include "posixprocess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

int processArgc;
char** processArgv;

// The one translation of host errors into DOS error numbers.
uint16_t dosErrorFromErrno(int error, FileOperation operation) {
    switch (error) {
        case ENOENT: return dosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG: return dosPathNotFound;
        case EMFILE:
        case ENFILE: return dosTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EBUSY:
        case ETXTBSY:
        case ELOOP: return dosAccessDenied;
        case EEXIST: return dosFileExists;
        case EBADF: return dosInvalidHandle;
        case EROFS: return dosWriteProtected;
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV: return dosDriveNotReady;
        case EIO:
            if (operation == operationRead) return dosReadFault;
            if (operation == operationWrite) return dosWriteFault;
            return dosGeneralFailure;
        default: return dosGeneralFailure;
    }
}

uint16_t openHost(const std::string& path, int flags, DosHandle* handle, FileOperation operation) {
    int descriptor;
    do {
        descriptor = open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (errno == ENOENT) return operation == operationCreate ? dosPathNotFound : missingError(path);
        return dosErrorFromErrno(errno, operation);
    }
    *handle = static_cast<DosHandle>(descriptor);
    return 0;
}

bool isReadOnly(const struct stat& info) { return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0; }

// What every operation on a name starts with: an injected fault, or the
// name's host path.
uint16_t startNameOperation(FileOperation kind, const char* name, size_t nameLength, std::string* path, bool* device) {
    if (uint16_t injected = injectedError(kind)) return injected;
    return hostPath(name, nameLength, path, device);
}

}  // namespace

void posixSetArguments(int argc, char** argv) {
    processArgc = argc;
    processArgv = argv;
}

uint16_t dosOpen(const char* name, size_t nameLength, DosAccess access, DosHandle* handle) {
    std::string path;
    bool device;
    uint16_t error = startNameOperation(operationOpen, name, nameLength, &path, &device);
    if (error != 0) return error;
    int flags = access == dosReadWrite ? O_RDWR : O_RDONLY;
    if (!device) {
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            return errno == ENOENT ? missingError(path) : dosErrorFromErrno(errno, operationOpen);
        }
        if (S_ISDIR(info.st_mode)) return dosAccessDenied;
        if (access == dosReadWrite && isReadOnly(info)) return dosAccessDenied;
    }
    return openHost(path, flags, handle, operationOpen);
}

uint8_t dosKeptAttributes(const char*, size_t) { return 0; }

uint16_t dosCreate(const char* name, size_t nameLength, DosHandle* handle, uint8_t) {
    std::string path;
    bool device;
    uint16_t error = startNameOperation(operationCreate, name, nameLength, &path, &device);
    if (error != 0) return error;
    if (device) return openHost(path, O_RDWR, handle, operationCreate);
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode) || isReadOnly(info)) return dosAccessDenied;
        if (S_ISCHR(info.st_mode)) return openHost(path, O_RDWR, handle, operationCreate);
    }
    return openHost(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, handle, operationCreate);
}

uint16_t dosCreateNew(const char* name, size_t nameLength, DosHandle* handle) {
    std::string path;
    bool device;
    uint16_t error = startNameOperation(operationCreate, name, nameLength, &path, &device);
    if (error != 0) return error;
    if (device) return dosFileExists;
    return openHost(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, handle, operationCreate);
}

uint16_t dosRead(DosHandle handle, void* buffer, size_t count, size_t* done) {
    *done = 0;
    if (uint16_t injected = injectedError(operationRead)) return injected;
    ssize_t got;
    do {
        got = read(handle, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return dosErrorFromErrno(errno, operationRead);
    *done = static_cast<size_t>(got);
    return 0;
}

uint16_t dosWrite(DosHandle handle, const void* buffer, size_t count, size_t* done) {
    *done = 0;
    FaultOutcome fault = injectedFault(operationWrite);
    if (fault.error != 0) return fault.error;
    if (fault.shortWrite) count /= 2;
    const char* bytes = static_cast<const char*>(buffer);
    while (*done < count) {
        ssize_t put = write(handle, bytes + *done, count - *done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == ENOSPC || errno == EDQUOT)) break;  // disk full: a short count
        if (put < 0) return dosErrorFromErrno(errno, operationWrite);
        if (put == 0) break;
        *done += static_cast<size_t>(put);
    }
    return 0;
}

uint16_t dosSeek(DosHandle handle, FileDistance offset, DosSeekOrigin origin, FileOffset* position) {
    if (uint16_t injected = injectedError(operationSeek)) return injected;
    int whence = origin == dosFromStart ? SEEK_SET : origin == dosFromCurrent ? SEEK_CUR : SEEK_END;
    off_t result = lseek(handle, static_cast<off_t>(offset), whence);
    if (result < 0) return dosErrorFromErrno(errno, operationSeek);
    *position = static_cast<FileOffset>(result);
    return 0;
}

uint16_t dosTruncate(DosHandle handle) {
    FaultOutcome injected = injectedFault(operationTruncate);
    if (injected.error != 0) return injected.error;
    if (injected.uncut) return 0;
    off_t here = lseek(handle, 0, SEEK_CUR);
    if (here < 0 || ftruncate(handle, here) != 0) return dosErrorFromErrno(errno, operationTruncate);
    return 0;
}

uint16_t dosClose(DosHandle handle) {
    if (uint16_t injected = injectedError(operationClose)) return injected;
    // Linux frees the descriptor even when close reports an error.
    if (close(handle) != 0 && errno != EINTR) return dosErrorFromErrno(errno, operationClose);
    return 0;
}

namespace {

// fsync, where the file system can: a pipe, a terminal or a file system
// without it has nothing to bring to a disk. A disk that fails the writes
// then, or has no room for data it took without placing it (ext4's delayed
// allocation), is a write fault.
uint16_t syncHost(int descriptor) {
#ifdef PLATFORM_NO_COMMIT
    (void)descriptor;
    return 0;  // the control build of the power-cut tests: nothing asked of the disk
#else
    if (fsync(descriptor) == 0 || errno == EINVAL || errno == ENOSYS || errno == EROFS) return 0;
    return errno == EIO || errno == ENOSPC || errno == EDQUOT ? dosWriteFault : dosErrorFromErrno(errno, operationCommit);
#endif
}

}  // namespace

uint16_t dosCommit(DosHandle handle, const char* name, size_t nameLength) {
    if (uint16_t injected = injectedError(operationCommit)) return injected;
    if (uint16_t error = syncHost(handle)) return error;
    std::string path;
    bool device;
    if (hostPath(name, nameLength, &path, &device) != 0 || device) return 0;
    int directory = open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return dosErrorFromErrno(errno, operationCommit);
    uint16_t error = syncHost(directory);
    (void)close(directory);  // only read: the sync's answer is the one that counts
    return error;
}

namespace {

// What an operation on a file that must exist starts with: an injected
// fault, the name's host path and what lstat tells of it. A device is no
// such file.
uint16_t startOnExistingFile(FileOperation kind, const char* name, size_t nameLength, std::string* path,
                             struct stat* info) {
    bool device;
    uint16_t error = startNameOperation(kind, name, nameLength, path, &device);
    if (error != 0) return error;
    if (device) return dosAccessDenied;
    if (lstat(path->c_str(), info) != 0) return errno == ENOENT ? missingError(*path) : dosErrorFromErrno(errno, kind);
    return 0;
}

}  // namespace

uint16_t dosDelete(const char* name, size_t nameLength) {
    std::string path;
    struct stat info;
    uint16_t error = startOnExistingFile(operationDelete, name, nameLength, &path, &info);
    if (error != 0) return error;
    if (S_ISDIR(info.st_mode) || isReadOnly(info)) return dosAccessDenied;
    if (unlink(path.c_str()) != 0) return dosErrorFromErrno(errno, operationDelete);
    return 0;
}

// The lock is flock's: it belongs to the open file, so other descriptors
// of the same file, closed or truncated meanwhile, leave it in place, and
// the system drops it when the process ends.
namespace {

// flock's answer as DOS gives it: a file system without locks is DOS
// without SHARE.
uint16_t flockResult(int result, FileOperation operation) {
    if (result == 0) return 0;
    if (errno == EWOULDBLOCK) return dosLockViolation;
    if (errno == EOPNOTSUPP || errno == ENOLCK) return dosInvalidFunction;
    return dosErrorFromErrno(errno, operation);
}

}  // namespace

uint16_t dosLock(DosHandle handle) {
    FaultOutcome fault = injectedFault(operationLock);
    if (fault.error != 0) return fault.error;
    if (fault.lockHeld) return dosLockViolation;
    return flockResult(flock(handle, LOCK_EX | LOCK_NB), operationLock);
}

uint16_t dosUnlock(DosHandle handle) {
    if (uint16_t injected = injectedError(operationUnlock)) return injected;
    return flockResult(flock(handle, LOCK_UN), operationUnlock);
}

void dosWaitBriefly() {
    if (injectedWaitsTakeNoTime()) return;
    struct timespec tick = {0, 5 * 1000 * 1000};
    while (nanosleep(&tick, &tick) != 0 && errno == EINTR) {
    }
}

bool dosSameFile(const char* first, size_t firstLength, const char* second, size_t secondLength) {
    if (firstLength == 0 || secondLength == 0) return false;  // the empty name names no file
    std::string paths[2];
    bool device[2];
    if (hostPath(first, firstLength, &paths[0], &device[0]) != 0) return false;
    if (hostPath(second, secondLength, &paths[1], &device[1]) != 0) return false;
    if (device[0] || device[1]) return false;
    struct stat info[2];
    bool exists[2] = {stat(paths[0].c_str(), &info[0]) == 0, stat(paths[1].c_str(), &info[1]) == 0};
    if (exists[0] && exists[1]) return info[0].st_dev == info[1].st_dev && info[0].st_ino == info[1].st_ino;
    if (exists[0] || exists[1]) return false;
    // Neither exists: one file once either is created, if they lie in one
    // directory under names that match without regard to case.
    std::string directory = realPath(parentOf(paths[0]));
    size_t slash[2] = {paths[0].find_last_of('/'), paths[1].find_last_of('/')};
    return !directory.empty() && directory == realPath(parentOf(paths[1])) &&
           strcasecmp(paths[0].c_str() + slash[0] + 1, paths[1].c_str() + slash[1] + 1) == 0;
}

bool dosOwnName(const char* name, size_t nameLength, char* own, size_t capacity, size_t* ownLength) {
    std::string path;
    bool device;
    std::string dosName(name, nameLength);
    struct stat info;
    if (hostPath(name, nameLength, &path, &device) == 0 && !device && stat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode) && info.st_nlink > 1) return false;
        std::string real = realPath(path);
        std::string resolved = real != path ? dosNameOf(real) : std::string();
        if (!resolved.empty() && resolved.size() <= capacity) dosName = resolved;
    }
    *ownLength = dosName.size() < capacity ? dosName.size() : capacity;
    memcpy(own, dosName.data(), *ownLength);
    return true;
}

bool dosFileStamp(DosHandle handle, DosFileStamp* stamp) {
    struct stat info;
    if (fstat(handle, &info) != 0) return false;
    stamp->size = static_cast<FileOffset>(info.st_size);
    stamp->written = static_cast<uint32_t>(info.st_mtim.tv_sec) * 1000003u ^ static_cast<uint32_t>(info.st_mtim.tv_nsec);
    return true;
}

uint16_t dosIsDevice(DosHandle handle, bool* isDevice) {
    *isDevice = false;
    if (uint16_t injected = injectedError(operationDevice)) return injected;
    struct stat info;
    if (fstat(handle, &info) != 0) return dosErrorFromErrno(errno, operationDevice);
    *isDevice = S_ISCHR(info.st_mode);
    return 0;
}

size_t dosCommandTail(char* tail, size_t capacity) {
    const size_t tailLimit = 126;
    if (capacity > tailLimit) capacity = tailLimit;
    size_t length = 0;
    for (int i = 1; i < processArgc; ++i) {
        if (length < capacity) tail[length++] = ' ';
        for (const char* c = processArgv[i]; *c != '\0' && length < capacity; ++c) tail[length++] = *c;
    }
    return length;
}

// The file dosMarkIncomplete names, for the end of the program (also from
// the SIGINT handler: close and unlink may be called there, and so
// dosDropIncomplete may).
namespace {
volatile sig_atomic_t incompleteHandle = -1;
char incompletePath[4096];
}  // namespace

void dosMarkIncomplete(const char* name, size_t nameLength, DosHandle handle) {
    std::string path;
    bool device;
    if (hostPath(name, nameLength, &path, &device) != 0 || device || path.size() >= sizeof incompletePath) return;
    memcpy(incompletePath, path.c_str(), path.size() + 1);
    incompleteHandle = handle;
}

void dosMarkComplete() { incompleteHandle = -1; }

void dosDropIncomplete() {
    if (incompleteHandle < 0) return;
    (void)close(incompleteHandle);  // the file goes whatever its close says
    (void)unlink(incompletePath);   // nothing is left to tell a failure to
    incompleteHandle = -1;
}

// The directory dosTakeDirectory took, as host paths (given back from the
// SIGINT handler too: unlink, rmdir, open and close may be called there).
namespace {
volatile sig_atomic_t directoryHeld;
int directoryLock = -1;   // the directory that holds it, locked
char heldPaths[4][4096];  // the directory, its mark, the claim, a DOS node's mark

bool keepPath(char* kept, const std::string& path) {
    if (path.size() >= sizeof heldPaths[0]) return false;
    memcpy(kept, path.c_str(), path.size() + 1);
    return true;
}

// The lock of the directory that holds path, waited for up to a minute;
// none on a file system without locks.
uint16_t lockDirectoryOf(const std::string& path, bool* locked) {
    int descriptor = open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT ? dosPathNotFound : dosErrorFromErrno(errno, operationDirectory);
    uint16_t error = 0;
    *locked = true;
    for (uint16_t attempt = 1; flock(descriptor, LOCK_EX | LOCK_NB) != 0; ++attempt) {
        if (errno == EOPNOTSUPP || errno == ENOLCK) {
            *locked = false;
        } else if (errno != EWOULDBLOCK) {
            error = dosErrorFromErrno(errno, operationDirectory);
        } else if (attempt >= platformWaitsPerMinute) {
            error = dosLockViolation;
        } else {
            dosWaitBriefly();
            continue;
        }
        break;
    }
    if (error != 0) {
        (void)close(descriptor);  // only held for its lock: the error above is the answer
        return error;
    }
    directoryLock = descriptor;
    return 0;
}

// Takes the directory at heldPaths[0], its parent locked or not.
uint16_t takeDirectoryAt(bool locked) {
    if (mkdir(heldPaths[0], 0777) == 0) return 0;
    if (errno != EEXIST) return errno == ENOENT ? dosPathNotFound : dosErrorFromErrno(errno, operationDirectory);
    struct stat info;
    if (lstat(heldPaths[0], &info) != 0 || !S_ISDIR(info.st_mode)) return dosAccessDenied;  // a file of that name
    bool ended = locked && access(heldPaths[1], F_OK) == 0;  // a host program's, and it has ended
    // A claim goes in either case: the directory would not be removed over it.
    return unlink(heldPaths[2]) == 0 || ended ? 0 : dosFileExists;
}

}  // namespace

uint16_t dosTakeDirectory(const char* name, size_t nameLength, const DosDirectoryFiles& files, const char*, size_t) {
    const std::string directory(name, nameLength);
    const std::string names[4] = {directory, directory + "\\" + files.hostMark, directory + "\\" + files.claim,
                                  directory + "\\" + files.nodeMark};
    if (uint16_t injected = injectedError(operationDirectory)) return injected;
    for (int i = 0; i < 4; ++i) {
        std::string path;
        bool device;
        uint16_t error = hostPath(names[i].data(), names[i].size(), &path, &device);
        if (error != 0) return error;
        if (device || !keepPath(heldPaths[i], path)) return dosAccessDenied;
    }
    bool locked = false;
    uint16_t error = lockDirectoryOf(heldPaths[0], &locked);
    if (error != 0) return error;
    error = takeDirectoryAt(locked);
    if (error != 0) {
        (void)close(directoryLock);  // the lock goes with it: the error above is the answer
        directoryLock = -1;
        return error;
    }
    directoryHeld = 1;  // from here on, a mark that cannot be made ends the program, which gives it back
    (void)unlink(heldPaths[3]);  // a DOS node's mark, of a program that has ended: none, mostly
    if (uint16_t injected = injectedError(operationCreate)) return injected;  // the mark's create, a point of its own
    int mark = open(heldPaths[1], O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (mark < 0 || close(mark) != 0) return dosErrorFromErrno(errno, operationCreate);
    return 0;
}

uint16_t dosGiveDirectory() {
    if (uint16_t injected = injectedError(operationDirectory)) return injected;
    (void)unlink(heldPaths[1]);  // the mark: the removal below tells whether anything stays
    if (rmdir(heldPaths[0]) != 0) {
        return errno == ENOTEMPTY || errno == EEXIST ? dosAccessDenied : dosErrorFromErrno(errno, operationDirectory);
    }
    directoryHeld = 0;
    if (directoryLock >= 0) (void)close(directoryLock);  // only held for its lock
    directoryLock = -1;
    return 0;
}

void posixGiveDirectoryBack() {
    if (!directoryHeld) return;
    directoryHeld = 0;
    (void)unlink(heldPaths[1]);  // the end: nothing is left to tell a failure to
    if (rmdir(heldPaths[0]) == 0) return;
    int claim = open(heldPaths[2], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim >= 0) (void)close(claim);  // an empty file: made is all it needs
}

bool dosEnvironmentEntry(size_t index, char* entry, size_t capacity, size_t* length) {
    for (size_t i = 0; i < index; ++i) {
        if (environ[i] == nullptr) return false;
    }
    const char* text = environ[index];
    if (text == nullptr) return false;
    size_t n = 0;
    while (text[n] != '\0' && n < capacity) {
        entry[n] = text[n];
        ++n;
    }
    *length = n;
    return true;
}

void dosRawPutChar(char c) {
    ssize_t ignored = write(dosStandardOutput, &c, 1);
    (void)ignored;
}
