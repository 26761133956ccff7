// FAT disk images for the emulator tiers, made and read with mkfs.fat and
// mtools: a job's directory onto an image, and the image's files back.
#pragma once
#include <string>

// The partition of a hard-disk image as mtools reaches it: from sector 63.
const std::string hardDiskPartition = "@@32256";

// Copies the files of directory onto a formatted image.
bool copyOntoImage(const std::string& image, const std::string& directory);

// A hard disk of cylinders x 16 heads x 63 sectors, one active FAT16
// partition from sector 63 to the end (what FreeDOS and DOSBox's imgmount
// take), holding the files of directory.
bool makeHardDiskImage(const std::string& image, const std::string& directory, long cylinders);

// A 1.44 MB FAT12 floppy, as mkfs.fat -C makes it, holding the files of
// directory.
bool makeFloppyImage(const std::string& image, const std::string& directory);

// Files the host holds read-only get the read-only attribute on the image
// (image: with its partition, for a hard disk).
void markReadOnly(const std::string& image, const std::string& directory);

// The file name (a DOS path below the root) gets the hidden attribute.
void markHidden(const std::string& image, const std::string& name);

// One filler file leaves freeBytes free (a multiple of the cluster size).
bool fillImage(const std::string& image, long freeBytes);

// Puts the files of an image back into directory, in place of what it held.
void copyBack(const std::string& image, const std::string& directory);

// fsck.fat -n on a file system (hard disk: its partition, copied out):
// true when it finds nothing wrong; what it said in *report.
bool imageIsConsistent(const std::string& image, bool hardDisk, std::string* report);
