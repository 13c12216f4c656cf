#include "common/desktop/scene/SceneArchive.h"

#include <Poco/Exception.h>
#include <Poco/Zip/SkipCallback.h>
#include <Poco/Zip/ZipLocalFileHeader.h>
#include <Poco/Zip/ZipStream.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <set>
#include <system_error>

namespace Quorvane::emulator {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDataPrefix = "Data/";

// Every part a plain name: no ".", "..", empty part, back slash or NUL.
bool SafeRelativeName(const std::string& name, bool directory) {
    std::string_view rest(name);
    if (directory && !rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    if (rest.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t slash = std::min(rest.find('/', start), rest.size());
        const std::string_view part = rest.substr(start, slash - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

std::string WithoutTrailingSlash(std::string name) {
    if (!name.empty() && name.back() == '/') {
        name.pop_back();
    }
    return name;
}

fs::path ScratchFolder(const fs::path& base, const char* purpose) {
    static std::atomic<unsigned> counter{0};
    return base / (std::string(kWorkFolderPrefix) + purpose + "-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++));
}

// Central directories of scenes stay far below this.
constexpr std::size_t kMaxDirectoryBytes = 64 * 1024 * 1024;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCentralHeaderBytes = 46;

unsigned Get16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    return Get16(bytes, at) | (static_cast<std::uint32_t>(Get16(bytes, at + 2)) << 16);
}

bool ReadAt(std::istream& in, std::uint64_t offset, std::size_t length, std::string& bytes) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    bytes.assign(length, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    return static_cast<std::size_t>(in.gcount()) == length;
}

}  // namespace

std::optional<ExtractionPlan> PlanExtraction(const std::vector<ArchiveEntry>& entries, std::string& error) {
    if (entries.size() > kMaxArchiveEntries) {
        error = "The scene archive has more than " + std::to_string(kMaxArchiveEntries) + " entries.";
        return std::nullopt;
    }
    ExtractionPlan plan;
    std::set<std::string> names;
    for (const ArchiveEntry& entry : entries) {
        if (entry.kind == ArchiveEntry::Kind::Link || entry.kind == ArchiveEntry::Kind::Special) {
            error = "The scene archive holds a link or device file: " + entry.name;
            return std::nullopt;
        }
        if (!entry.name.empty() && entry.name.front() == '/') {
            error = "The scene archive holds an absolute path: " + entry.name;
            return std::nullopt;
        }
        const bool directory = entry.kind == ArchiveEntry::Kind::Directory;
        if (!SafeRelativeName(entry.name, directory)) {
            error = "The scene archive holds a path that leaves its folder: " + entry.name;
            return std::nullopt;
        }
        const std::string name = WithoutTrailingSlash(entry.name);
        if (name != "Data" && name.rfind(kDataPrefix, 0) != 0) {
            error = "The scene archive holds an entry outside \"Data/\": " + entry.name;
            return std::nullopt;
        }
        if (!names.insert(name).second) {
            error = "The scene archive holds an entry twice: " + entry.name;
            return std::nullopt;
        }
        if (directory) {
            plan.directories.push_back(name);
            continue;
        }
        if (name == "Data") {
            error = "The scene archive's \"Data\" is no folder.";
            return std::nullopt;
        }
        if (entry.size > kMaxUnpackedBytes - plan.total_bytes) {
            error = "The scene archive unpacks to more than 4 GiB.";
            return std::nullopt;
        }
        plan.total_bytes += entry.size;
        plan.files.push_back(entry);
        plan.files.back().name = name;
    }
    if (plan.files.empty() && plan.directories.empty()) {
        error = "The scene archive is empty.";
        return std::nullopt;
    }
    return plan;
}

std::optional<std::vector<ArchiveEntry>> ReadArchiveEntries(std::istream& archive, std::string& error) {
    archive.clear();
    archive.seekg(0, std::ios::end);
    const std::streamoff end = archive.tellg();
    if (end < static_cast<std::streamoff>(kEndRecordBytes)) {
        error = "The scene archive is damaged: it is too short.";
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(end);
    // The end record lies within the last 64 KiB (its comment) and 22 bytes.
    const std::size_t tailLength =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, 65535 + kEndRecordBytes));
    std::string tail;
    if (!ReadAt(archive, size - tailLength, tailLength, tail)) {
        error = "The scene archive cannot be read.";
        return std::nullopt;
    }
    std::size_t record = std::string::npos;
    for (std::size_t at = tailLength - kEndRecordBytes + 1; at-- > 0;) {
        if (tail.compare(at, 4, "PK\x05\x06") == 0) {
            record = at;
            break;
        }
    }
    if (record == std::string::npos) {
        error = "The scene archive is damaged: it has no directory.";
        return std::nullopt;
    }
    const unsigned count = Get16(tail, record + 10);
    const std::uint32_t directorySize = Get32(tail, record + 12);
    const std::uint32_t directoryOffset = Get32(tail, record + 16);
    const std::uint64_t recordOffset = size - tailLength + record;
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFFu || directorySize == 0xFFFFFFFFu) {
        error = "The scene archive is a zip64 archive, which scenes never are.";
        return std::nullopt;
    }
    if (count > kMaxArchiveEntries) {
        error = "The scene archive has more than " + std::to_string(kMaxArchiveEntries) + " entries.";
        return std::nullopt;
    }
    if (directorySize > kMaxDirectoryBytes || std::uint64_t{directoryOffset} + directorySize > recordOffset) {
        error = "The scene archive is damaged: its directory lies outside the archive.";
        return std::nullopt;
    }
    std::string directory;
    if (!ReadAt(archive, directoryOffset, directorySize, directory)) {
        error = "The scene archive cannot be read.";
        return std::nullopt;
    }
    std::vector<ArchiveEntry> entries;
    std::size_t at = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (at + kCentralHeaderBytes > directory.size() || directory.compare(at, 4, "PK\x01\x02") != 0) {
            error = "The scene archive is damaged: its directory is cut.";
            return std::nullopt;
        }
        const unsigned host = static_cast<unsigned char>(directory[at + 5]);
        const unsigned flags = Get16(directory, at + 8);
        const unsigned method = Get16(directory, at + 10);
        const std::uint32_t compressed = Get32(directory, at + 20);
        const std::uint32_t uncompressed = Get32(directory, at + 24);
        const unsigned nameLength = Get16(directory, at + 28);
        const std::size_t next =
            at + kCentralHeaderBytes + nameLength + Get16(directory, at + 30) + Get16(directory, at + 32);
        if (next > directory.size()) {
            error = "The scene archive is damaged: its directory is cut.";
            return std::nullopt;
        }
        ArchiveEntry entry;
        entry.name = directory.substr(at + kCentralHeaderBytes, nameLength);
        entry.size = uncompressed;
        entry.local_offset = Get32(directory, at + 42);
        if ((flags & 1u) != 0 || (method != 0 && method != 8)) {
            error = "The scene archive holds an encrypted or unknown entry: " + entry.name;
            return std::nullopt;
        }
        if (compressed == 0xFFFFFFFFu || uncompressed == 0xFFFFFFFFu || entry.local_offset == 0xFFFFFFFFu ||
            entry.local_offset + compressed > recordOffset) {
            error = "The scene archive is damaged: " + entry.name + " lies outside the archive.";
            return std::nullopt;
        }
        entry.kind = !entry.name.empty() && entry.name.back() == '/' ? ArchiveEntry::Kind::Directory
                                                                     : ArchiveEntry::Kind::File;
        if (host == 3) {  // made on Unix: the mode is in the attributes' high half
            const unsigned mode = Get32(directory, at + 38) >> 16;
            const unsigned type = mode & S_IFMT;
            if (type == S_IFLNK) {
                entry.kind = ArchiveEntry::Kind::Link;
            } else if (type == S_IFDIR) {
                entry.kind = ArchiveEntry::Kind::Directory;
            } else if (type != 0 && type != S_IFREG) {
                entry.kind = ArchiveEntry::Kind::Special;
            }
            entry.mode = mode & 0777;
        }
        entries.push_back(std::move(entry));
        at = next;
    }
    return entries;
}

namespace {

bool ExtractFile(std::istream& archive, const ArchiveEntry& entry, const fs::path& target,
                 const std::atomic<bool>* cancel, std::uint64_t& done, std::uint64_t total,
                 const std::function<void(int)>& progress, UnpackResult& result) {
    archive.clear();
    archive.seekg(static_cast<std::streamoff>(entry.local_offset));
    Poco::Zip::SkipCallback skip;
    const Poco::Zip::ZipLocalFileHeader header(archive, false, skip);
    if (header.getFileName() != entry.name) {
        result.message = "The scene archive is damaged: " + entry.name + " has no data.";
        return false;
    }
    archive.clear();
    Poco::Zip::ZipInputStream in(archive, header, true);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        result.message = "Cannot write " + target.string();
        return false;
    }
    std::array<char, 64 * 1024> block;
    std::uint64_t written = 0;
    while (in) {
        if (cancel != nullptr && cancel->load()) {
            result.cancelled = true;
            result.message = "The unpacking was cancelled.";
            return false;
        }
        in.read(block.data(), block.size());
        const auto count = static_cast<std::uint64_t>(in.gcount());
        if (count == 0) {
            break;
        }
        // The directory's size claim bounds what is written, whatever the data says.
        if (count > entry.size - written) {
            result.message = "The scene archive is damaged: " + entry.name + " is longer than it claims.";
            return false;
        }
        out.write(block.data(), static_cast<std::streamsize>(count));
        written += count;
        done += count;
        if (progress && total > 0) {
            progress(static_cast<int>(done * 1000 / total));
        }
    }
    if (in.bad() || written != entry.size || !in.crcValid() || !out.flush()) {
        result.message = "The scene archive is damaged: " + entry.name + " is cut or corrupt.";
        return false;
    }
    if ((entry.mode & 0111) != 0 || entry.name == "Data/master/Master") {
        // The master program is run from here; a scene written elsewhere carries no mode bits.
        std::error_code ignored;
        fs::permissions(target, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add,
                        ignored);
    }
    return true;
}

}  // namespace

UnpackResult UnpackSceneArchive(const fs::path& archivePath, const fs::path& base,
                                const std::atomic<bool>* cancel, const std::function<void(int)>& progress) {
    UnpackResult result;
    std::error_code error;
    if (!fs::is_regular_file(archivePath, error)) {
        result.message = "The scene archive " + archivePath.string() + " is missing.";
        return result;
    }
    const auto archiveSize = fs::file_size(archivePath, error);
    if (error || archiveSize > kMaxUnpackedBytes) {
        result.message = "The scene archive is larger than 4 GiB.";
        return result;
    }
    std::ifstream archive(archivePath, std::ios::binary);
    if (!archive) {
        result.message = "The scene archive cannot be read.";
        return result;
    }
    std::optional<ExtractionPlan> plan;
    {
        std::string reason;
        const auto entries = ReadArchiveEntries(archive, reason);
        if (entries) {
            plan = PlanExtraction(*entries, reason);
        }
        if (!plan) {
            result.message = reason;
            return result;
        }
    }
    const fs::path scratch = ScratchFolder(base, "unpack");
    auto fail = [&](UnpackResult failed) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        return failed;
    };
    if (!fs::create_directories(scratch / "Data", error)) {
        result.message = "Cannot create " + scratch.string();
        return fail(result);
    }
    for (const std::string& directory : plan->directories) {
        fs::create_directories(scratch / directory, error);
        if (error) {
            result.message = "Cannot create the folder " + directory;
            return fail(result);
        }
    }
    std::uint64_t done = 0;
    try {
        for (const ArchiveEntry& entry : plan->files) {
            const fs::path target = scratch / entry.name;
            fs::create_directories(target.parent_path(), error);
            if (error ||
                !ExtractFile(archive, entry, target, cancel, done, plan->total_bytes, progress, result)) {
                if (result.message.empty()) {
                    result.message = "Cannot unpack " + entry.name;
                }
                return fail(result);
            }
        }
    } catch (const std::exception& e) {
        result.message = std::string("The scene archive is damaged: ") + e.what();
        return fail(result);
    }
    // Swap: the old data goes only once the new data is in place.
    const fs::path data = base / "Data";
    const fs::path old = ScratchFolder(base, "old-data");
    const bool hadData = fs::exists(fs::symlink_status(data, error));
    if (hadData) {
        fs::rename(data, old, error);
        if (error) {
            result.message = "The old data folder cannot be replaced.";
            return fail(result);
        }
    }
    fs::rename(scratch / "Data", data, error);
    if (error) {
        std::error_code ignored;
        if (hadData) {
            fs::rename(old, data, ignored);
        }
        result.message = "The unpacked data cannot be put in place.";
        return fail(result);
    }
    fs::remove_all(old, error);
    fs::remove_all(scratch, error);
    result.ok = true;
    return result;
}

}  // namespace Quorvane::emulator
