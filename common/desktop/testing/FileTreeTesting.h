#pragma once

// Test support of the tests that write folders and compare them: a file's
// bytes, a file written with its folders, and every file below a folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace Quorvane::testing {

// The file's bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes written to the file, its folders made on the way.
inline void WriteFileBytes(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Every file below root, by its relative path with "/" separators, and its bytes.
inline std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(root).generic_string()] = ReadFileBytes(entry.path());
        }
    }
    return files;
}

}  // namespace Quorvane::testing
