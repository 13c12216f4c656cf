#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Path helpers, the working folder and whole-file reads. Both "/" and "\"
// count as separators.
namespace Quorvane::utility::filesystem {

std::string GetFileNameWithoutExtension(const std::string& path);
std::string GetFileNameWithoutDirectory(const std::string& path);
std::string GetFileParentDirectory(const std::string& path);
std::string GetRegularizedDirectoryName(const std::string& path);
std::string GetFileExtensionInLowerCase(const std::string& path);
std::vector<std::string> GetPathComponents(const std::string& path);

// Set once at start-up, before other threads read it.
void SetWorkingDirectory(const std::string& path);
std::string GetWorkingDirectory();
bool ChangeWorkingDirectory(const std::string& path);
std::string GetBenchmarkandUnitTestDataDir();

bool DirectoryExists(const std::string& path);
bool MakeDirectory(const std::string& path);
bool MakeDirectoryHierarchy(const std::string& path);
bool DeleteDirectory(const std::string& path);

bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path);
std::FILE* FOpen(const std::string& path, const std::string& mode);
// Reads a whole regular file of at most maxBytes; a directory, FIFO, device
// or longer file is refused with the reason in error, before anything larger
// is allocated, and a FIFO never blocks the caller.
bool FReadToBuffer(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error = nullptr,
                   std::size_t maxBytes = SIZE_MAX);
std::string GetIOErrorString(int number);

// Whole-file save that never leaves a torn file: the content goes to a
// temporary file beside the target, is flushed and synced, then renamed over
// it. On failure the old file is intact and the error text says why.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr);
bool ReadTextFile(const std::string& path, std::string& content, std::string* error = nullptr,
                  std::size_t maxBytes = SIZE_MAX);

bool ListDirectory(const std::string& directory, std::vector<std::string>& subdirectories,
                   std::vector<std::string>& files);
bool ListFilesInDirectory(const std::string& directory, std::vector<std::string>& files);
bool ListFilesInDirectoryWithExtension(const std::string& directory, const std::string& extension,
                                       std::vector<std::string>& files);
void ListFiles(const std::string& directory, std::vector<std::string>& entries);

// Thin wrapper over a C stream; misuse and stream errors are raised through
// LogError.
class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool Open(const std::string& path, const std::string& mode);
    void Close();
    std::int64_t CurPos();
    std::size_t ReadData(void* buffer, std::size_t elementSize, std::size_t count);
    std::int64_t GetFileSize();
    // The line with its line end; none at end of file.
    std::optional<std::string> ReadLine();
    std::string GetError() const;

private:
    std::FILE* file_ = nullptr;
    int last_error_ = 0;
    std::vector<char> line_buffer_;
};

}  // namespace Quorvane::utility::filesystem
