#include "Quorvane/system/UpgradeTargetFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace Quorvane::upgrade_core {
namespace {

constexpr const char* kTemporarySuffix = ".upgrade-part";
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void Explain(std::string* why, const std::string& text, int number) {
    if (why != nullptr) {
        *why = number != 0 ? text + ": " + std::strerror(number) : text;
    }
}

// The line the operators know, the system's reason on a line of its own.
void ExplainOnOwnLine(std::string* why, const std::string& text, int number) {
    if (why != nullptr) {
        *why = number != 0 ? text + "\n" + std::strerror(number) : text;
    }
}

void CloseDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

std::vector<std::string> Components(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= name.size()) {
        const std::size_t end = name.find('/', start);
        parts.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

// Opens (creating it with 0755 when missing) one folder below a folder,
// never through a link.
int OpenOrCreateFolderAt(int parent, const std::string& name, const std::string& shownPath,
                         std::string* why) {
    bool created = false;
    if (::mkdirat(parent, name.c_str(), 0755) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        Explain(why, "mkdir(" + shownPath + ") failed(" + std::strerror(errno) + ")", 0);
        return -1;
    }
    const int folder = ::openat(parent, name.c_str(), kFolderFlags);
    if (folder < 0) {
        Explain(why, "cannot enter the folder " + name, errno);
        return -1;
    }
    if (created) {
        ::fchmod(folder, 0755);
    }
    return folder;
}

// Deletes the files and folders below an open folder; links and other
// kinds of entries stay where they are and are never entered.
bool DeleteContents(int folder, const std::string& shownPath, std::string* why) {
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* stream = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (stream == nullptr) {
        Explain(why, "cannot list " + shownPath, errno);
        if (listing >= 0) {
            ::close(listing);
        }
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(stream);
    for (const std::string& name : names) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // gone meanwhile
        }
        if (S_ISREG(status.st_mode)) {
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
                Explain(why, "cannot delete " + shownPath + "/" + name, errno);
                return false;
            }
        } else if (S_ISDIR(status.st_mode)) {
            int inner = ::openat(folder, name.c_str(), kFolderFlags);
            if (inner < 0) {
                Explain(why, "cannot enter " + shownPath + "/" + name, errno);
                return false;
            }
            const bool emptied = DeleteContents(inner, shownPath + "/" + name, why);
            CloseDescriptor(inner);
            if (!emptied) {
                return false;
            }
            // A folder that still holds a link stays; that is no failure.
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        }
    }
    return true;
}

}  // namespace

bool UpgradeTargetFolder::IsSafeName(const std::string& name) {
    if (name.size() < 2 || name.front() != '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    for (const std::string& part : Components(name)) {
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
    }
    return true;
}

bool UpgradeTargetFolder::Empty(std::string* why) {
    AbortFile();
    if (::mkdir(folder_.c_str(), 0755) != 0 && errno != EEXIST) {
        Explain(why, "cannot create " + folder_, errno);
        return false;
    }
    int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        Explain(why, "cannot open " + folder_, errno);
        return false;
    }
    const bool emptied = DeleteContents(folder, folder_, why);
    CloseDescriptor(folder);
    return emptied;
}

bool UpgradeTargetFolder::OpenFile(const std::string& name, std::uint64_t size, std::string* why) {
    AbortFile();
    if (!IsSafeName(name)) {
        Explain(why, "the name \"" + name + "\" does not stay below the install folder", 0);
        return false;
    }
    int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        Explain(why, "cannot open " + folder_, errno);
        return false;
    }
    const std::vector<std::string> parts = Components(name);
    std::string shownPath = folder_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        shownPath += "/" + parts[i];
        const int inner = OpenOrCreateFolderAt(folder, parts[i], shownPath, why);
        CloseDescriptor(folder);
        if (inner < 0) {
            return false;
        }
        folder = inner;
    }
    struct statvfs space {};
    if (::fstatvfs(folder, &space) == 0) {
        const unsigned __int128 available =
            static_cast<unsigned __int128>(space.f_bavail) * static_cast<unsigned __int128>(space.f_frsize);
        if (static_cast<unsigned __int128>(size) > available) {
            Explain(why, "the file " + name + " of " + std::to_string(size) + " bytes exceeds the free space",
                    0);
            CloseDescriptor(folder);
            return false;
        }
    }
    const std::string leaf = parts.back();
    const std::string temporary = leaf + kTemporarySuffix;
    ::unlinkat(folder, temporary.c_str(), 0);
    const int file =
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        Explain(why, "cannot create " + name, errno);
        CloseDescriptor(folder);
        return false;
    }
    folder_descriptor_ = folder;
    file_descriptor_ = file;
    name_ = name;
    leaf_ = leaf;
    temporary_leaf_ = temporary;
    expected_ = size;
    written_ = 0;
    return true;
}

bool UpgradeTargetFolder::Write(const std::uint8_t* bytes, std::size_t count, std::size_t* writtenNow,
                                std::string* why) {
    *writtenNow = 0;
    if (!IsFileOpen()) {
        Explain(why, "file data arrived with no file open", 0);
        return false;
    }
    if (count > expected_ - written_) {
        Explain(why, "the file " + name_ + " gets more than its " + std::to_string(expected_) + " bytes", 0);
        return false;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file_descriptor_, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Explain(why, "cannot write " + name_, errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
        *writtenNow = done;
    }
    written_ += count;
    return true;
}

bool UpgradeTargetFolder::FinishFile(std::string* why) {
    if (!IsFileOpen() || !FileComplete()) {
        Explain(why, "no complete file to finish", 0);
        return false;
    }
    const std::string path = folder_ + name_;
    if (::fsync(file_descriptor_) != 0) {
        ExplainOnOwnLine(why, "File: " + path + " sync failed!", errno);
        return false;
    }
    if (::fchmod(file_descriptor_, 0777) != 0) {
        std::fprintf(stderr, "chmod error: %s\n", std::strerror(errno));
        Explain(why, "File: " + path + " chmod failed!", 0);
        return false;
    }
    const int closing = std::exchange(file_descriptor_, -1);
    if (::close(closing) != 0) {
        ExplainOnOwnLine(why, "File: " + path + " close failed!", errno);
        ::unlinkat(folder_descriptor_, temporary_leaf_.c_str(), 0);
        CloseDescriptor(folder_descriptor_);
        return false;
    }
    if (::renameat(folder_descriptor_, temporary_leaf_.c_str(), folder_descriptor_, leaf_.c_str()) != 0) {
        Explain(why, "cannot put " + name_ + " in place", errno);
        ::unlinkat(folder_descriptor_, temporary_leaf_.c_str(), 0);
        CloseDescriptor(folder_descriptor_);
        return false;
    }
    // The renames reach storage with the "sync" before the reboot.
    CloseDescriptor(folder_descriptor_);
    return true;
}

void UpgradeTargetFolder::AbortFile() {
    if (file_descriptor_ >= 0) {
        CloseDescriptor(file_descriptor_);
        ::unlinkat(folder_descriptor_, temporary_leaf_.c_str(), 0);
    }
    CloseDescriptor(folder_descriptor_);
    expected_ = 0;
    written_ = 0;
}

}  // namespace Quorvane::upgrade_core
