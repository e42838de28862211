#pragma once
// Reading a whole file into memory, with errors that name the path and the system's reason.

#include <stdexcept>
#include <string>

namespace tallistro {

// A file could not be loaded; what() names the path and the reason.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes. Throws LoadError for a missing, unreadable or folder path, for what is
// not a regular file (see SystemFileSystem.h), and for a file too big for the memory available.
std::string ReadFileBytes(const std::string& path);

// Opens a file for reading (close-on-exec) and checks that it is not a folder or another
// kind of special file that reading would hang on. Returns the descriptor, which the
// caller closes. Throws LoadError naming the path and the reason.
int OpenRegularFile(const std::string& path);

// "PATH: reason" from an errno value.
std::string DescribeSystemError(const std::string& path, int error);

// "PATH: not a regular file", for a pipe, device, socket or a file of the kernel's own.
std::string DescribeNotRegularFile(const std::string& path);

// "PATH: not enough memory", for a file whose reading or decoding ran out of memory.
std::string DescribeOutOfMemory(const std::string& path);

}  // namespace tallistro
