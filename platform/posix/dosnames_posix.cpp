// DOS names on a POSIX host: the rules are in dosnames_posix.h.
#include "dosnames_posix.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

#include "../dosservices.h"

namespace {

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// ENOENT is "file not found" when the directory exists, else "path not found".
uint16_t missingError(const std::string& path) {
    return isDirectory(parentOf(path)) ? dosFileNotFound : dosPathNotFound;
}

std::string realPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string result(resolved);
    free(resolved);
    return result;
}

namespace {

bool holds(const std::string& directory, const std::string& path) {
    if (directory.empty()) return false;
    if (directory == "/") return true;
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

const char* driveDirectory(char drive) {
    char variable[] = "DOSDRIVE_X";
    variable[9] = drive;
    const char* value = getenv(variable);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The directory of the mapped drive that holds the working directory.
std::string currentDriveDirectory() {
    std::string workingDirectory = realPath(".");
    std::string best;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        const char* directory = driveDirectory(drive);
        if (directory == nullptr) continue;
        std::string real = realPath(directory);
        if (holds(real, workingDirectory) && real.size() > best.size()) best = real;
    }
    return best.empty() ? std::string("/") : best;
}

// Whether a part of a name is the device NUL or CON, with any extension.
bool isHostDeviceName(const std::string& component, const char* device) {
    size_t stem = component.find('.');
    if (stem == std::string::npos) stem = component.size();
    return stem == strlen(device) && strncasecmp(component.c_str(), device, stem) == 0;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// What DOS makes of one part of a name: 8 characters, and 3 after the dot,
// each without trailing blanks ("RESCUE.LOG " is RESCUE.LOG, CONFKRV.1234
// is CONFKRV.123).
std::string dosForm(const std::string& part) {
    if (part == "." || part == "..") return part;
    size_t dot = part.find('.');
    auto trimmed = [](std::string text, size_t limit) {
        if (text.size() > limit) text.resize(limit);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    std::string form = trimmed(part.substr(0, dot), 8);
    if (dot != std::string::npos) {
        std::string extension = trimmed(part.substr(dot + 1), 3);
        if (!extension.empty()) form += "." + extension;
    }
    return form;
}

// The existing entry of directory that matches name, exactly or else
// without regard to case; empty when there is none.
std::string findEntry(const std::string& directory, const std::string& name) {
    struct stat info;
    if (lstat(joinPath(directory, name).c_str(), &info) == 0) return name;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return std::string();
    std::string found;
    while (struct dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

// The entry of directory that a part of a DOS name reaches: a host file
// spelled out in full, else the file DOS would reach by the part's DOS form,
// which is also the name a new file gets.
std::string matchEntry(const std::string& directory, const std::string& part) {
    std::string found = findEntry(directory, part);
    if (!found.empty()) return found;
    std::string form = dosForm(part);
    if (form != part) found = findEntry(directory, form);
    return found.empty() ? form : found;
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t position = 0;
    while (position <= path.size()) {
        size_t slash = path.find('/', position);
        if (slash == std::string::npos) slash = path.size();
        if (slash > position) parts.push_back(path.substr(position, slash - position));
        position = slash + 1;
    }
    return parts;
}

// The directories of the working directory below root, when it lies there.
std::vector<std::string> workingDirectoryBelow(const std::string& root) {
    std::string workingDirectory = realPath(".");
    if (!holds(root, workingDirectory)) return {};
    return splitPath(workingDirectory.substr(root == "/" ? 0 : root.size()));
}

// The host directory of the drive a DOS name starts with, and the rest of
// the name after the drive; 3 for a drive that is not mapped.
uint16_t driveRoot(const std::string& dosName, std::string* root, std::string* rest) {
    if (dosName.size() < 2 || dosName[1] != ':') {
        *root = currentDriveDirectory();
        *rest = dosName;
        return 0;
    }
    char drive = dosName[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    const char* directory = drive >= 'A' && drive <= 'Z' ? driveDirectory(drive) : nullptr;
    if (directory == nullptr) return dosPathNotFound;
    *root = realPath(directory);
    if (root->empty()) return dosPathNotFound;
    *rest = dosName.substr(2);
    return 0;
}

std::string joinParts(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const auto& part : parts) path = joinPath(path, part);
    return path;
}

}  // namespace

// The path is the drive's root directory and the parts below it.
uint16_t hostPath(const char* name, size_t nameLength, std::string* path, bool* device) {
    if (nameLength == 0) return dosFileNotFound;
    if (nameLength > dosNameLimit) return dosPathNotFound;  // cut short, it would be another file
    std::string dosName(name, nameLength);
    for (char& c : dosName) {
        if (dosNameForbids(c)) return dosPathNotFound;
        if (c == '\\') c = '/';
    }
    std::string root;
    std::string rest;
    if (uint16_t error = driveRoot(dosName, &root, &rest)) return error;
    std::vector<std::string> parts;
    if (rest.empty() || rest[0] != '/') parts = workingDirectoryBelow(root);

    std::vector<std::string> restParts = splitPath(rest);
    *device = false;
    for (size_t i = 0; i < restParts.size(); ++i) {
        const std::string& part = restParts[i];
        std::string form = dosForm(part);
        if (i + 1 == restParts.size() && (isHostDeviceName(form, "NUL") || isHostDeviceName(form, "CON"))) {
            if (!isDirectory(joinParts(root, parts))) return dosPathNotFound;
            *path = isHostDeviceName(form, "NUL") ? "/dev/null" : "/dev/tty";
            *device = true;
            return 0;
        }
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();  // at the drive's root it stays there
            continue;
        }
        parts.push_back(matchEntry(joinParts(root, parts), part));
    }
    *path = joinParts(root, parts);
    return 0;
}

std::string dosNameOf(const std::string& path) {
    std::string prefix;
    std::string best;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        const char* directory = driveDirectory(drive);
        std::string real = directory != nullptr ? realPath(directory) : std::string();
        if (holds(real, path) && real.size() > best.size()) {
            best = real;
            prefix = std::string(1, drive) + ":";
        }
    }
    if (prefix.empty() && currentDriveDirectory() != "/") return std::string();
    std::string rest = path.substr(best == "/" ? 0 : best.size());
    for (char& c : rest) {
        if (c == '/') c = '\\';
    }
    return prefix + rest;
}
