#include "SystemFileSystem.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tallistro {

namespace {

// Types from linux/magic.h, with literals for those the header does not name.
constexpr std::array<std::uint64_t, 20> kSystemTypes = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,    DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,    TRACEFS_MAGIC,  SECURITYFS_MAGIC,   BPF_FS_MAGIC,       PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,   BINFMTFS_MAGIC, SELINUX_MAGIC,      SMACK_MAGIC,        NSFS_MAGIC,
    0x62656570,  // configfs
    0x19800202,  // mqueue
    0x65735543,  // fusectl
    0x07655821,  // resctrl
    0x00001373,  // devfs of old kernels
};

bool IsSystemType(std::uint64_t type) {
    return std::find(kSystemTypes.begin(), kSystemTypes.end(), type) != kSystemTypes.end();
}

// The device of the file system on /dev, when it is one of its own (not the root's).
dev_t DeviceFolderDevice() {
    static const dev_t device = [] {
        struct stat devInfo {};
        struct stat rootInfo {};
        if (::stat("/dev", &devInfo) != 0 || ::stat("/", &rootInfo) != 0 ||
            devInfo.st_dev == rootInfo.st_dev) {
            return dev_t{0};
        }
        return devInfo.st_dev;
    }();
    return device;
}

bool IsSystem(const struct statfs& fsInfo, const struct stat& info) {
    if (IsSystemType(static_cast<std::uint64_t>(fsInfo.f_type))) {
        return true;
    }
    const dev_t devices = DeviceFolderDevice();
    return devices != 0 && info.st_dev == devices;
}

}  // namespace

bool IsOnSystemFileSystem(int fd, const struct stat& info) {
    const dev_t devices = DeviceFolderDevice();
    if (devices != 0 && info.st_dev == devices) {
        return true;
    }
    // The kernel's pseudo file systems have no disk behind them and so always carry an
    // anonymous device number (major 0). A file on a block device's file system is never
    // one of them, which spares an fstatfs per file on the command's hot path.
    if (major(info.st_dev) != 0) {
        return false;
    }
    struct statfs fsInfo {};
    return ::fstatfs(fd, &fsInfo) == 0 && IsSystem(fsInfo, info);
}

bool IsSystemFileSystemPath(const std::string& path) {
    struct statfs fsInfo {};
    struct stat info {};
    return ::statfs(path.c_str(), &fsInfo) == 0 && ::stat(path.c_str(), &info) == 0 &&
           IsSystem(fsInfo, info);
}

}  // namespace tallistro
