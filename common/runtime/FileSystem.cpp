/*
 * Provides path string helpers, file and folder operations on POSIX calls, and a stream wrapper.
 * The path helpers work on text alone, except that GetPathComponents puts the stored working
 * directory before a relative path. Whole-file reads go through FReadToBuffer, which checks the
 * opened descriptor and a size limit; saves go through a temporary file and a rename. The free
 * functions report failure by their return value, some with a text from GetIOErrorString, while
 * CFile keeps the last errno and also reports through LogError.
 */
#include "common/runtime/FileSystem.h"

#include "common/runtime/Logger.h"
#include "common/runtime/StringUtility.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quorvane::utility::filesystem {
namespace {

const char* const kSeparators = "/\\";

// Holds the stored directory without a lock, so it must be set before other threads read it.
std::string& WorkingDirectory() {
    static std::string directory;
    return directory;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Keeps the directory part: "/data/a.txt" gives "/data/a".
std::string GetFileNameWithoutExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetFileNameWithoutDirectory(const std::string& path) {
    const auto separator = path.find_last_of(kSeparators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The trailing separator stays: "/data/a.txt" gives "/data/". A bare file name gives an empty
// string, which WriteFileAtomically reads as the current folder.
std::string GetFileParentDirectory(const std::string& path) {
    const auto separator = path.find_last_of(kSeparators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Lets callers append a name directly. An empty path becomes the root "/", not the current folder.
std::string GetRegularizedDirectoryName(const std::string& path) {
    if (path.empty()) {
        return "/";
    }
    return IsSeparator(path.back()) ? path : path + "/";
}

std::string GetFileExtensionInLowerCase(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) {
        return {};
    }
    // A dot inside a folder name is no extension: "run.d/log" gives an empty string.
    const auto separator = path.find_last_of(kSeparators);
    if (separator != std::string::npos && separator > dot) {
        return {};
    }
    std::string extension = path.substr(dot + 1);
    // The character goes in as unsigned because tolower is undefined for negative values, which
    // bytes of UTF-8 text can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Builds the absolute list of components from the text alone, without looking at the disk, so
// symbolic links are not followed. With the working directory "/data/run", the path
// "logs/../x.txt" gives "/", "data", "run", "x.txt": "logs" is added and the ".." takes it off
// again.
std::vector<std::string> GetPathComponents(const std::string& path) {
    std::vector<std::string> pieces;
    SplitString(pieces, path, kSeparators, true);
    if (pieces.empty() && path != "/") {
        pieces.push_back(".");
    }
    std::vector<std::string> result;
    // A path such as "C:\a" is already absolute; its drive piece leads the list in place of "/".
    const bool drivePath = !path.empty() && std::isalpha(static_cast<unsigned char>(path[0])) &&
                           !pieces.empty() && pieces[0].size() >= 2 && pieces[0][1] == ':';
    if (!drivePath) {
        result.push_back("/");
        if (path.empty() || path[0] != '/') {
            std::vector<std::string> working;
            SplitString(working, GetWorkingDirectory(), kSeparators, true);
            result.insert(result.end(), working.begin(), working.end());
        }
    }
    for (const auto& piece : pieces) {
        if (piece == ".") {
            continue;
        }
        if (piece == "..") {
            if (!result.empty()) {
                result.pop_back();
            }
            continue;
        }
        result.push_back(piece);
    }
    return result;
}

// Stores the text only; the process stays in its current folder. ChangeWorkingDirectory does the
// reverse and leaves the stored text as it was.
void SetWorkingDirectory(const std::string& path) { WorkingDirectory() = path; }

std::string GetWorkingDirectory() { return WorkingDirectory().empty() ? "./" : WorkingDirectory(); }

bool ChangeWorkingDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

// Returns the folder the process runs in, not the stored working directory; empty when getcwd
// fails, for instance because the path does not fit the buffer.
std::string GetBenchmarkandUnitTestDataDir() {
    char buffer[4097] = {};
    if (::getcwd(buffer, sizeof(buffer)) == nullptr) {
        return {};
    }
    return buffer;
}

// stat follows symbolic links, so a link to a folder counts as one.
bool DirectoryExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Gives access to the owner only, and fails when the path already exists.
bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

// Creates the missing folders from the top down: "/data/logs" is tried as "/data/" and then
// "/data/logs/". Folders made before a failure stay in place.
bool MakeDirectoryHierarchy(const std::string& path) {
    const std::string regular = GetRegularizedDirectoryName(path);
    // Starts at 1 to step over a leading "/", which is no folder to create.
    std::size_t position = regular.find_first_of(kSeparators, 1);
    while (position != std::string::npos) {
        const std::string prefix = regular.substr(0, position + 1);
        if (!DirectoryExists(prefix) && !MakeDirectory(prefix)) {
            return false;
        }
        position = regular.find_first_of(kSeparators, position + 1);
    }
    return true;
}

// rmdir removes empty folders only.
bool DeleteDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

// True for whatever stat can reach, folders and devices included.
bool FileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

// The caller owns the stream and has to close it; null on failure.
std::FILE* FOpen(const std::string& path, const std::string& mode) { return std::fopen(path.c_str(), mode.c_str()); }

bool FReadToBuffer(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error,
                   std::size_t maxBytes) {
    bytes.clear();
    if (error != nullptr) {
        error->clear();
    }
    // Common exit for failures. The callers build the errno text as an argument, so it is complete
    // before close can change errno.
    auto fail = [&](int fd, const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        bytes.clear();
        return false;
    };
    // Without blocking, so that a FIFO planted at the path cannot hold the
    // caller; the descriptor, not the path, is checked, so nothing can be
    // swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return fail(-1, GetIOErrorString(errno));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return fail(fd, GetIOErrorString(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(fd, "not a regular file");
    }
    // The size is a first estimate only. Files under /proc announce 0 bytes and still have
    // content, which the loop below picks up.
    const auto announced = static_cast<std::uint64_t>(status.st_size < 0 ? 0 : status.st_size);
    if (announced > maxBytes) {
        return fail(fd, std::to_string(announced) + " bytes, more than the " + std::to_string(maxBytes) +
                            " this file may have");
    }
    bytes.resize(static_cast<std::size_t>(announced));
    std::size_t filled = 0;
    for (;;) {
        // Also reached by a file that has not grown: 100 announced bytes are read, the buffer
        // grows to 4196, the next read returns 0 and the buffer is cut back to 100.
        if (filled == bytes.size()) {
            // The file may have grown since fstat: read on in small steps,
            // still within the limit.
            if (bytes.size() >= maxBytes) {
                // At the limit one more byte tells a file that just fits from one that is too
                // long. With a limit of 10, a file of 10 bytes ends here and an eleventh byte is
                // refused.
                char probe = 0;
                const ssize_t extra = ::read(fd, &probe, 1);
                if (extra == 0) {
                    break;
                }
                if (extra < 0 && errno == EINTR) {
                    continue;
                }
                return fail(fd, extra < 0 ? GetIOErrorString(errno)
                                          : "more than the " + std::to_string(maxBytes) +
                                                " bytes this file may have");
            }
            bytes.resize(std::min<std::size_t>(maxBytes, bytes.size() + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(fd, GetIOErrorString(errno));
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    // Drops the unused tail, also when the file became shorter after fstat.
    bytes.resize(filled);
    ::close(fd);
    return true;
}

// Numbers without a text of their own keep their value: 22 gives "IO error 22 (see sys/errno.h)".
std::string GetIOErrorString(int number) {
    switch (number) {
        case EPERM: return "Operation not permitted";
        case ENOENT: return "No such file or directory";
        case EINTR: return "open() interrupted by a signal";
        case EIO: return "I/O error";
        case EAGAIN: return "Resource unavailable, try again";
        case EACCES: return "Access denied";
        case EFAULT: return "Bad filename pointer";
        case EEXIST: return "File already exists";
        case ENOTDIR: return "Bad path";
        case ENFILE: return "File system table is full";
        case EMFILE: return "Process is out of file descriptors";
        case ENOSPC: return "No space available to create file";
        case EROFS: return "Can't modify file on read-only filesystem";
        case ENAMETOOLONG: return "Filename is too long";
        case ELOOP: return "Too many symlinks, could be a loop";
        case EOVERFLOW: return "File is too big";
        case EDQUOT: return "Over quota";
        default: return "IO error " + std::to_string(number) + " (see sys/errno.h)";
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error) {
    auto fail = [&](const std::string& what, int fd, const std::string& temporary) {
        // Saved first, because close and unlink below may overwrite errno.
        const int number = errno;
        if (error != nullptr) {
            *error = what + ": " + GetIOErrorString(number);
        }
        if (fd >= 0) {
            ::close(fd);
        }
        if (!temporary.empty()) {
            ::unlink(temporary.c_str());
        }
        return false;
    };
    // Lies beside the target because rename cannot cross file systems. mkstemp replaces the six X
    // in place, so the string holds the real name afterwards.
    std::string temporary = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return fail("cannot create a temporary file beside " + path, -1, {});
    }
    std::size_t written = 0;
    // write may take only part of the content, so the loop goes on from the count reached.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("cannot write " + temporary, fd, temporary);
        }
        written += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file for its owner only, hence the wider mode. The sync comes before the
    // rename; otherwise a crash could leave the target's name on content that never reached the
    // disk.
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        return fail("cannot sync " + temporary, fd, temporary);
    }
    // close can still report a write error. The descriptor is not to be closed again after that,
    // so fail gets -1.
    if (::close(fd) != 0) {
        return fail("cannot close " + temporary, -1, temporary);
    }
    // Replaces the target in one step: a reader opens either the old file or the new one. A
    // symbolic link at the path is itself replaced, not the file it points to.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail("cannot replace " + path, -1, temporary);
    }
    // Make the rename itself durable.
    const std::string parent = GetFileParentDirectory(path);
    // The new file is already in place here, so a folder that cannot be opened does not turn the
    // result into a failure.
    const int directory = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}

// Hands over the bytes unconverted; content stays as it was when the read fails.
bool ReadTextFile(const std::string& path, std::string& content, std::string* error, std::size_t maxBytes) {
    std::vector<std::uint8_t> bytes;
    if (!FReadToBuffer(path, bytes, error, maxBytes)) {
        return false;
    }
    content.assign(bytes.begin(), bytes.end());
    return true;
}

// Sorts the entries into folders and regular files, as full paths in the order readdir gives them.
// Found subdirectories are appended to the caller's list, while files starts empty. If the folder
// cannot be opened, both lists stay unchanged.
bool ListDirectory(const std::string& directory, std::vector<std::string>& subdirectories,
                   std::vector<std::string>& files) {
    if (directory.empty()) {
        return false;
    }
    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) {
        return false;
    }
    files.clear();
    const std::string prefix = GetRegularizedDirectoryName(directory);
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        // Skips "." and ".." along with hidden entries.
        if (name.empty() || name[0] == '.') {
            continue;
        }
        const std::string full = prefix + name;
        struct stat status {};
        // Leaves out entries that cannot be examined, such as a link whose target is gone.
        if (::stat(full.c_str(), &status) != 0) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            subdirectories.push_back(full);
        } else if (S_ISREG(status.st_mode)) {
            files.push_back(full);
        }
    }
    ::closedir(handle);
    return true;
}

bool ListFilesInDirectory(const std::string& directory, std::vector<std::string>& files) {
    std::vector<std::string> subdirectories;
    return ListDirectory(directory, subdirectories, files);
}

// Compares without regard to case and expects the extension without its dot: "jpg" finds "A.JPG",
// ".jpg" finds nothing. The list is changed only once the folder has been read.
bool ListFilesInDirectoryWithExtension(const std::string& directory, const std::string& extension,
                                       std::vector<std::string>& files) {
    std::vector<std::string> all;
    if (!ListFilesInDirectory(directory, all)) {
        return false;
    }
    std::string wanted = extension;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    files.clear();
    for (const auto& file : all) {
        if (GetFileExtensionInLowerCase(file) == wanted) {
            files.push_back(file);
        }
    }
    return true;
}

// Unlike ListDirectory it appends every kind of entry, hidden ones and folders included, and
// throws when the folder cannot be opened. A relative path is taken from the process's current
// folder, not the stored one.
void ListFiles(const std::string& directory, std::vector<std::string>& entries) {
    // Paths stay in the file system's own (UTF-8) encoding on Linux; the
    // conversion for other code pages is a Windows concern.
    const auto absolute = std::filesystem::absolute(directory);
    for (const auto& entry : std::filesystem::directory_iterator(absolute)) {
        entries.push_back(entry.path().string());
    }
}

CFile::~CFile() {
    if (file_ != nullptr && std::fclose(file_) != 0) {
        last_error_ = errno;
    }
}

// A stream that is still open is closed first, so one object can serve several files in turn. On
// failure GetError gives the reason.
bool CFile::Open(const std::string& path, const std::string& mode) {
    if (file_ != nullptr) {
        Close();
    }
    file_ = std::fopen(path.c_str(), mode.c_str());
    if (file_ == nullptr) {
        last_error_ = errno;
        return false;
    }
    return true;
}

void CFile::Close() {
    if (file_ == nullptr) {
        return;
    }
    std::FILE* file = file_;
    // Cleared before fclose: the stream is gone even when fclose fails, and the destructor must
    // not close it a second time.
    file_ = nullptr;
    // fclose writes out buffered data, so a failed write may first show up here.
    if (std::fclose(file) != 0) {
        last_error_ = errno;
        LogError("fclose failed: {}", GetError());
    }
}

std::int64_t CFile::CurPos() {
    if (file_ == nullptr) {
        LogError("CFile::CurPos() called on a closed file");
    }
    const long position = std::ftell(file_);
    if (position < 0) {
        last_error_ = errno;
        LogError("ftell failed: {}", GetError());
    }
    return position;
}

// Returns whole elements, not bytes: with 10 bytes left, asking for 3 elements of 4 bytes returns
// 2. A short count at the end of the file is not reported as an error.
std::size_t CFile::ReadData(void* buffer, std::size_t elementSize, std::size_t count) {
    if (file_ == nullptr) {
        LogError("CFile::ReadData() called on a closed file");
    }
    const std::size_t read = std::fread(buffer, elementSize, count, file_);
    if (read < count) {
        if (std::ferror(file_)) {
            last_error_ = errno;
            LogError("CFile::ReadData() ferror encountered");
        }
        if (!std::feof(file_)) {
            LogError("CFile::ReadData() fread short read, ferror not set, feof not set");
        }
    }
    return read;
}

// Measures by seeking to the end, then returns to the saved position so that reading can go on
// where it was.
std::int64_t CFile::GetFileSize() {
    if (file_ == nullptr) {
        LogError("CFile::GetFileSize() called on a closed file");
    }
    std::fpos_t saved;
    if (std::fgetpos(file_, &saved) != 0) {
        last_error_ = errno;
        LogError("fgetpos failed: {}", GetError());
    }
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        last_error_ = errno;
        LogError("fseek failed: {}", GetError());
    }
    const long size = std::ftell(file_);
    if (size < 0) {
        last_error_ = errno;
        LogError("ftell failed: {}", GetError());
    }
    if (std::fsetpos(file_, &saved) != 0) {
        last_error_ = errno;
        LogError("fsetpos failed: {}", GetError());
    }
    return size;
}

std::optional<std::string> CFile::ReadLine() {
    if (file_ == nullptr) {
        LogError("CFile::ReadLine() called on a closed file");
    }
    constexpr std::size_t kBufferSize = 1024;
    // Allocated at the first line and reused for later ones.
    if (line_buffer_.empty()) {
        line_buffer_.resize(kBufferSize);
    }
    if (std::fgets(line_buffer_.data(), static_cast<int>(kBufferSize), file_) == nullptr) {
        if (std::ferror(file_)) {
            last_error_ = errno;
            LogError("CFile::ReadLine() ferror encountered");
        }
        // Only an end of file with nothing read gets here; a last line without a line end is
        // returned as a normal line.
        if (std::feof(file_)) {
            return std::nullopt;
        }
        LogError("CFile::ReadLine() fgets returned NULL, ferror is not set, feof is not set");
    }
    const std::string line(line_buffer_.data());
    // fgets stores at most 1023 characters here, so a full buffer may hold just part of a line.
    // The longest line that passes has 1022 characters, its line end included.
    if (line.size() >= kBufferSize - 1) {
        LogError("CFile::ReadLine() encountered a line longer than {}", kBufferSize - 2);
    }
    return line;
}

// Describes the last failure recorded; a later success does not clear it.
std::string CFile::GetError() const { return GetIOErrorString(last_error_); }

}  // namespace Quorvane::utility::filesystem
