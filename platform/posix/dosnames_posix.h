// DOS names on a POSIX host: the host path that a DOS name reaches.
//
// The rules, as DOS has them:
// - "\" and "/" both separate directories; a name of over 79 characters,
//   and one that holds a character no DOS name may hold (dosNameForbids),
//   is path not found.
// - A drive "X:" is the host directory in the environment variable
//   DOSDRIVE_X; "X:\REST" lies under it, "X:REST" under the drive's current
//   directory (the working directory when it lies inside the drive, else
//   the drive's directory). A name that starts with "\" starts at the drive
//   that holds the working directory, or at "/". Other names are relative
//   to the working directory.
// - ".." never climbs above the drive's directory ("C:\.." is "C:\").
// - Each part of a name is cut as DOS cuts it: 8 characters, and 3 after the
//   dot, each without trailing blanks. A host entry spelled out in full, or
//   matching without regard to case, is found first; a new file gets the
//   DOS form.
// - NUL and CON as the last part (any extension, in an existing directory)
//   are /dev/null and /dev/tty; the other DOS device names are ordinary file
//   names here.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

// Translates a DOS name into a host path: 0, or the DOS error of a name that
// reaches no place (2 for the empty name, 3 for a forbidden character or an
// unmapped drive). *device tells NUL or CON.
uint16_t hostPath(const char* name, size_t nameLength, std::string* path, bool* device);

// The error of a host path that does not exist: "file not found" when its
// directory exists, else "path not found".
uint16_t missingError(const std::string& path);

// The directory part of a host path, and a path with its links resolved
// (empty when it does not exist).
std::string parentOf(const std::string& path);
std::string realPath(const std::string& path);

// The DOS name of an existing host path (one with its links resolved):
// through the mapped drive whose directory holds it, or from "\" where no
// drive holds the working directory; empty when no DOS name reaches it.
std::string dosNameOf(const std::string& path);
