/*
 * Builds FAT images from host directories by running mkfs.fat and mtools, then marks, fills,
 * checks and unpacks them. A hard disk gets a partition table written here, a floppy is a bare
 * file system, and both are filled by copyOntoImage. Marking and filling come after that copy,
 * since mattrib needs the files there and the filler is sized from the space left. For a hard disk
 * the mtools functions take the image path with hardDiskPartition appended, while
 * imageIsConsistent takes the plain path and cuts the partition out itself.
 */
#include "fatimage.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "run.h"

namespace {

const int diskHeads = 16, diskSectors = 63;

bool shell(const std::string& command) { return system(command.c_str()) == 0; }

// Packs a sector number as head, sector and cylinder, with sectors counted from 1. The cylinder
// has ten bits, the top two stored above the sector, so it must stay below 1024. Sector 63 gives
// head 1, sector 1, cylinder 0; sector 131039, the last of 130 cylinders, gives 15, 63, 129.
void putChs(std::string& mbr, size_t at, long lba) {
    long cylinder = lba / (diskHeads * diskSectors);
    long head = lba / diskSectors % diskHeads;
    long sector = lba % diskSectors + 1;
    mbr[at] = static_cast<char>(head);
    mbr[at + 1] = static_cast<char>(((cylinder >> 2) & 0xC0) | sector);
    mbr[at + 2] = static_cast<char>(cylinder & 0xFF);
}

// Lowest byte first: 63 is stored as 3F 00 00 00.
void putLong(std::string& mbr, size_t at, long value) {
    for (int i = 0; i < 4; ++i) mbr[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes free on an image, as mdir tells them.
long freeBytesOn(const std::string& image) {
    std::string listing = image + ".dir";
    shell("mdir -i " + shellQuoted(image) + " :: > " + shellQuoted(listing) + " 2>&1");
    std::string text = readFile(listing);
    std::remove(listing.c_str());
    size_t end = text.rfind(" bytes free");
    if (end == std::string::npos) return 0;
    size_t start = text.rfind('\n', end) + 1;
    std::string digits;
    for (size_t i = start; i < end; ++i) {
        // Keeping only digits drops the spaces mdir groups them with: "1 457 664" becomes 1457664.
        if (isdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
    }
    return digits.empty() ? 0 : std::stol(digits);
}

}  // namespace

bool copyOntoImage(const std::string& image, const std::string& directory) {
    // In an empty directory the shell would pass * on literally and mcopy would fail, so the copy
    // is left out.
    return shell("cd " + shellQuoted(directory) + " && if [ -n \"$(ls -A)\" ]; then mcopy -s -Q -i " +
                 shellQuoted(image) + " * ::/; fi");
}

bool makeHardDiskImage(const std::string& image, const std::string& directory, long cylinders) {
    const long total = cylinders * diskHeads * diskSectors, start = 63;
    std::string mbr(512, '\0');
    mbr[446] = static_cast<char>(0x80);
    putChs(mbr, 447, start);
    mbr[450] = 0x06;
    putChs(mbr, 451, total - 1);
    putLong(mbr, 454, start);
    putLong(mbr, 458, total - start);
    mbr[510] = 0x55;
    mbr[511] = static_cast<char>(0xAA);
    writeFile(image, mbr);
    if (truncate(image.c_str(), total * 512) != 0) return false;
    // The offset counts sectors and must equal start; 63 * 512 is the 32256 in hardDiskPartition.
    if (!shell("mkfs.fat -F 16 --offset 63 -h 63 -g 16/63 " + shellQuoted(image) + " > /dev/null")) return false;
    return copyOntoImage(image + hardDiskPartition, directory);
}

bool makeFloppyImage(const std::string& image, const std::string& directory) {
    // mkfs.fat -C refuses a file that already exists.
    std::remove(image.c_str());
    return shell("mkfs.fat -C " + shellQuoted(image) + " 1440 > /dev/null") && copyOntoImage(image, directory);
}

void markReadOnly(const std::string& image, const std::string& directory) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        struct stat info;
        // The mode bits are read because root could write the file whatever they say.
        if (stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR)) continue;
        std::string name = std::filesystem::relative(entry.path(), directory).string();
        shell("mattrib -i " + shellQuoted(image) + " +r " + shellQuoted("::/" + name));
    }
}

void markHidden(const std::string& image, const std::string& name) {
    shell("mattrib -i " + shellQuoted(image) + " +h " + shellQuoted("::/" + name));
}

bool fillImage(const std::string& image, long freeBytes) {
    // With 1457664 bytes free and 1024 wanted, the filler takes 1456640; an image already at or
    // below the target is left as it is.
    long size = freeBytesOn(image) - freeBytes;
    if (size <= 0) return true;
    std::string filler = image + ".fill";
    writeFile(filler, std::string(static_cast<size_t>(size), 'F'));
    bool filled = shell("mcopy -i " + shellQuoted(image) + " " + shellQuoted(filler) + " ::/FILLER.DAT");
    std::remove(filler.c_str());
    return filled;
}

void copyBack(const std::string& image, const std::string& directory) {
    std::error_code ignored;
    // Emptied first, so that a file deleted on the image does not survive on the host.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(entry.path(), ignored);
    }
    shell("mcopy -s -n -i " + shellQuoted(image) + " '::/*' " + shellQuoted(directory) + " > /dev/null 2>&1");
}

bool imageIsConsistent(const std::string& image, bool hardDisk, std::string* report) {
    std::string fileSystem = image, said = image + ".fsck";
    if (hardDisk) {
        // fsck.fat expects the file system at the start of its file, so the 63 sectors before the
        // partition are dropped.
        fileSystem = image + ".part";
        if (!shell("dd if=" + shellQuoted(image) + " of=" + shellQuoted(fileSystem) + " bs=512 skip=63 status=none")) {
            *report = "the partition could not be copied out";
            return false;
        }
    }
    bool consistent = shell("fsck.fat -n " + shellQuoted(fileSystem) + " > " + shellQuoted(said) + " 2>&1");
    *report = readFile(said);
    std::remove(said.c_str());
    if (hardDisk) std::remove(fileSystem.c_str());
    return consistent;
}
