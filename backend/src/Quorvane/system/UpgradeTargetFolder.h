#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quorvane::upgrade_core {

// The install folder an upgrade is written into, and the one file of it being
// received. Names come from the peer: each must stay below the folder, and no
// link met on the way is followed. A file is written under a temporary name
// and renamed into place only once it has its announced size, so an ended
// transfer leaves no partial file behind.
class UpgradeTargetFolder {
public:
    explicit UpgradeTargetFolder(std::string folder) : folder_(std::move(folder)) {}
    ~UpgradeTargetFolder() { AbortFile(); }
    UpgradeTargetFolder(const UpgradeTargetFolder&) = delete;
    UpgradeTargetFolder& operator=(const UpgradeTargetFolder&) = delete;

    const std::string& Path() const { return folder_; }

    // A name of the form "/a/b/c": no empty, "." or ".." component.
    static bool IsSafeName(const std::string& name);

    // Deletes the files and folders below the folder, creating it when it is
    // missing; links and other kinds of entries stay, unentered.
    bool Empty(std::string* why);

    // Creates the name's folders (0755) and opens its temporary file for a
    // file of the given size.
    bool OpenFile(const std::string& name, std::uint64_t size, std::string* why);
    bool IsFileOpen() const { return file_descriptor_ >= 0; }
    // Appends bytes; refuses any past the announced size. writtenNow: how
    // many of them reached the file, also on failure.
    bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t* writtenNow, std::string* why);
    bool FileComplete() const { return written_ == expected_; }
    std::uint64_t Written() const { return written_; }
    const std::string& FileName() const { return name_; }
    // Syncs the complete file, gives it mode 0777 and renames it into place.
    bool FinishFile(std::string* why);
    // Closes an open file and removes its temporary name.
    void AbortFile();

private:
    std::string folder_;
    int folder_descriptor_ = -1;  // the open file's folder
    int file_descriptor_ = -1;
    std::string name_;
    std::string leaf_;
    std::string temporary_leaf_;
    std::uint64_t expected_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace Quorvane::upgrade_core
