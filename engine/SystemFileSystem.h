#pragma once
// The system folders of this platform: pseudo file systems whose files are the kernel's
// live state (proc, sysfs, the device nodes, cgroup, debugfs and the like). Their files
// may never end (/proc/kmsg), block, or change on reading, and hold no one's addresses,
// so walks never enter them and reads refuse their files.
//
// Decided by the file system's type; the device nodes' file system shares its type with
// ordinary tmpfs, so there it is recognised as the file system mounted on /dev.

#include <string>

namespace tallistro {

// True when the open descriptor's file lives on a system file system.
bool IsOnSystemFileSystem(int fd);

// True when the path (links followed) lives on a system file system; false when it cannot
// be examined.
bool IsSystemFileSystemPath(const std::string& path);

}  // namespace tallistro
