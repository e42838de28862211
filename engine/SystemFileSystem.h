#pragma once
// The system folders of this platform: pseudo file systems whose files are the kernel's
// live state (proc, sysfs, the device nodes, cgroup, debugfs and the like). Their files
// may never end (/proc/kmsg), block, or change on reading, and hold no one's addresses,
// so walks never enter them and reads refuse their files.
//
// Decided by the file system's type; the device nodes' file system shares its type with
// ordinary tmpfs, so there it is recognised as the file system mounted on /dev.

#include <sys/stat.h>

#include <string>

namespace tallistro {

// True when the open descriptor's file, whose fstat is `info`, lives on a system file
// system. Costs no system call for a file on a disk's file system (the common case).
bool IsOnSystemFileSystem(int fd, const struct stat& info);

// True when the path (links followed) lives on a system file system; false when it cannot
// be examined.
bool IsSystemFileSystemPath(const std::string& path);

}  // namespace tallistro
