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
// Reads into the memory last handed to ReuseForNextRead on this thread, if any.
std::string ReadFileBytes(const std::string& path);

// Hands a string that is no longer needed (a file's text once it is scanned) to this
// thread's next ReadFileBytes, which reads into its memory instead of fresh memory. For many
// files in a row, fresh pages and the zeros written into them before each read cost more
// than the read itself. Strings larger than a file is likely to be are not kept.
void ReuseForNextRead(std::string&& finished) noexcept;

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
