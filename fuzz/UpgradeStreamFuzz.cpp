// The upgrade server's receive side: a peer's byte stream, cut into random
// pieces, decoded over a temporary install-folder pair. Whatever arrives,
// nothing may land outside the target folder: neither through a planted link
// nor in the running folder.

#include "Quorvane/system/FileTransferServer.h"
#include "Quorvane/system/TransferSession.h"
#include "common/runtime/DevicePlatform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class AcceptingHook : public Quorvane::upgrade_core::IPostProcess {
public:
    PostProcessResult& Process(const std::string&, const std::string&) override {
        result_.success = true;
        return result_;
    }
    void SetUpgradeVersion(const std::string&) override {}
};

struct Folders {
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "quorvane-upgrade-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        fs::create_directories(root + "/app1");
        fs::create_directories(root + "/app2");
        fs::create_directories(root + "/outside");
        fs::create_directory_symlink(root + "/outside", root + "/app2/link");
        // Reboot and sync only counted, never run.
        Quorvane::platform::DevicePlatform::SetSystemCommandHandler(
            [](const std::string&, const std::string&) { return 0; });
        // The session reports every packet on standard output.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            std::abort();
        }
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;
};

// A file of the link's own name may replace the link (the rename swaps the
// entry, not its target); the link is then planted again for the next input.
void CheckNothingEscaped(const Folders& folders) {
    if (!fs::is_empty(folders.root + "/outside") || !fs::is_empty(folders.root + "/app1")) {
        std::abort();
    }
    const std::string link = folders.root + "/app2/link";
    if (!fs::is_symlink(link)) {
        fs::remove_all(link);
        fs::create_directory_symlink(folders.root + "/outside", link);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folders folders;
    if (size == 0) {
        return 0;
    }
    AcceptingHook hook;
    Quorvane::upgrade_core::TransferSession session(folders.root + "/app1", folders.root + "/app2", hook,
                                                    [](Quorvane::upgrade_core::ServerMsg) { return true; });
    session.Reset();
    // The first byte chooses how the stream is cut into receives.
    std::uint32_t state = data[0] * 2654435761u + 1;
    std::size_t at = 1;
    while (at < size) {
        state = state * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + (state >> 16) % 1500);
        if (!session.Feed(data + at, piece)) {
            break;
        }
        at += piece;
    }
    session.EndConnection();
    CheckNothingEscaped(folders);
    return 0;
}
