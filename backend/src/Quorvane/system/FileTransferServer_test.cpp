#include "Quorvane/system/FileTransferServer.h"

#include "Quorvane/parameter/StringTable.h"
#include "Quorvane/system/MD5Calculator.h"
#include "Quorvane/system/StringTableManager.h"
#include "Quorvane/system/UpgradeClientTestSupport.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::upgrade_core {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ClientMsgPacket;
using testing::PackageFile;
using testing::UpgradeTestClient;
using Msg = ClientMsgType;

// A hook that remembers what it was asked and succeeds unless told otherwise.
class RecordingHook : public IPostProcess {
public:
    explicit RecordingHook(bool succeed = true, std::vector<std::string>* calls = nullptr)
        : succeed_(succeed), calls_(calls) {}
    PostProcessResult& Process(const std::string& running, const std::string& target) override {
        if (calls_ != nullptr) {
            calls_->push_back("process " + version_ + " " + running + " -> " + target);
        }
        result_.success = succeed_;
        result_.message = succeed_ ? "" : "refused by the test";
        return result_;
    }
    void SetUpgradeVersion(const std::string& version) override { version_ = version; }

private:
    bool succeed_;
    std::vector<std::string>* calls_;
    std::string version_;
};

// Whether a TCP connection to the local port is accepted.
bool Connects(int port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return connected;
}

std::string ReadAll(const std::string& path) {
    std::string content;
    utility::filesystem::ReadTextFile(path, content);
    return content;
}

void WriteAll(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(utility::filesystem::WriteFileAtomically(path, content));
}

// Every regular file below a folder, by path relative to it.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->symlink_status().type() == fs::file_type::regular) {
            files.push_back(it->path().string().substr(folder.size()));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The device's install folders below a private root, the system commands
// recorded instead of run; the server module is shut down and everything
// given back at the end.
class FileTransferServerTest : public ::testing::Test {
public:
    FileTransferServerTest() : previous_root_(platform::DevicePlatform::GetDeviceRoot()) {
        platform::DevicePlatform::SetDeviceRoot(root_.Path());
        platform::DevicePlatform::SetSystemCommandHandler(
            [this](const std::string& command, const std::string&) {
                std::lock_guard<std::mutex> lock(commands_mutex_);
                commands_.push_back(command);
                return 0;
            });
        FileTransferServer::StartUp();
    }
    ~FileTransferServerTest() override {
        FileTransferServer::ShutDown();
        platform::DevicePlatform::ResetSystemCommandHandler();
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
    }
    std::string App(const char* name) const { return root_.Path() + name; }

    // A server running from "/app2" for the desktop program at the address; its port.
    int StartServer(const std::string& clientAddress = "127.0.0.1", bool hookSucceeds = true) {
        auto* server = FileTransferServer::InstancePtr();
        EXPECT_TRUE(
            server->Init(App("/app2"), DeviceType::Sensor, SensorType::Assist, "SENSOR-IDENTIFIER-LONG",
                         std::make_unique<RecordingHook>(hookSucceeds, &hook_calls_), 0, clientAddress));
        EXPECT_TRUE(server->Start());
        return server->GetListeningPort();
    }
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(commands_mutex_);
        return commands_;
    }

    testing::TestFolder root_;
    std::string previous_root_;
    std::mutex commands_mutex_;
    std::vector<std::string> commands_;    // guarded by commands_mutex_
    std::vector<std::string> hook_calls_;  // written by the worker; read after a reply
};

TEST_F(FileTransferServerTest, InitTakesOnlyAnInstallFolderAHookAndATcpPort) {
    struct Case {
        const char* what;
        std::string folder;
        bool hook;
        int port;
        bool accepted;
    };
    const Case cases[] = {
        {"the first install folder", App("/app1"), true, 8989, true},
        {"the second, written with a trailing separator", App("/app2/"), true, 0, true},
        {"no hook", App("/app1"), false, 8989, false},
        {"the data folder", App("/data"), true, 8989, false},
        {"the folder outside the device root", "/app1x", true, 8989, false},
        {"a port beyond 16 bits", App("/app1"), true, 65536, false},
        {"a negative port", App("/app1"), true, -1, false},
    };
    for (const Case& c : cases) {
        auto* server = FileTransferServer::InstancePtr();
        ASSERT_NE(server, nullptr);
        std::unique_ptr<IPostProcess> hook;
        if (c.hook) {
            hook = std::make_unique<RecordingHook>();
        }
        EXPECT_EQ(
            server->Init(c.folder, DeviceType::Sensor, SensorType::Main, "DEVICE", std::move(hook), c.port),
            c.accepted)
            << c.what;
        server->UnInit();
    }
    auto* server = FileTransferServer::InstancePtr();
    ASSERT_TRUE(server->Init(App("/app2"), DeviceType::Sensor, SensorType::Assist, "DEVICE",
                             std::make_unique<RecordingHook>(), 0));
    EXPECT_EQ(server->GetTargetFolder(), App("/app1"));
}

TEST_F(FileTransferServerTest, ListensBetweenStartAndStop) {
    auto* server = FileTransferServer::InstancePtr();
    EXPECT_FALSE(server->Start()) << "not initialised";
    ASSERT_TRUE(server->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                             std::make_unique<RecordingHook>(), 0));
    ASSERT_TRUE(server->Start());
    const int port = server->GetListeningPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(Connects(port));
    EXPECT_TRUE(Connects(port)) << "a closed connection leaves the server listening";
    server->Stop();
    EXPECT_FALSE(server->IsListening());
    EXPECT_FALSE(Connects(port));

    // Started again on the same port, then released with the module.
    ASSERT_TRUE(server->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                             std::make_unique<RecordingHook>(), port));
    ASSERT_TRUE(server->Start());
    EXPECT_TRUE(Connects(port));
    FileTransferServer::ShutDown();
    EXPECT_FALSE(FileTransferServer::IsStartUp());
    EXPECT_FALSE(Connects(port));
}

TEST_F(FileTransferServerTest, TheUpgradeStringTableLivesWithTheServerModule) {
    ASSERT_TRUE(StringTableManager::IsStartedUp());
    EXPECT_EQ(StringTableManager::Instance().GetActiveLanguage(), StringTableManager::DEFAULT_LANGUAGE);
    EXPECT_EQ(StringTableManager::Instance().GetTable(0)->GetString("Upgrading...",
                                                                    StringTableManager::DEFAULT_LANGUAGE),
              "\xE5\x8D\x87\xE7\xBA\xA7...");
    FileTransferServer::StartUp();
    EXPECT_TRUE(StringTableManager::IsStartedUp()) << "a second start-up keeps the module";
    FileTransferServer::ShutDown();
    EXPECT_FALSE(StringTableManager::IsStartedUp());
    FileTransferServer::ShutDown();
    EXPECT_FALSE(FileTransferServer::IsStartUp()) << "a second shut-down changes nothing";
    FileTransferServer::StartUp();
    EXPECT_TRUE(StringTableManager::IsStartedUp());
}

TEST_F(FileTransferServerTest, APortInUseFailsToStartAndLeavesNoListener) {
    auto* first = FileTransferServer::InstancePtr();
    ASSERT_TRUE(first->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                            std::make_unique<RecordingHook>(), 0));
    ASSERT_TRUE(first->Start());
    const int port = first->GetListeningPort();

    // A second listener on the same port, as a server left behind by another program.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    first->Stop();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);

    ASSERT_TRUE(first->Init(App("/app1"), DeviceType::Sensor, SensorType::Main, "DEVICE",
                            std::make_unique<RecordingHook>(), port));
    EXPECT_FALSE(first->Start());
    EXPECT_FALSE(first->IsListening());
    EXPECT_EQ(first->GetListeningPort(), 0);
    ::close(taken);
    EXPECT_FALSE(Connects(port));
}

// Waits until the recorded system commands are the expected ones.
template <class Fixture>
bool CommandsBecome(Fixture& fixture, const std::vector<std::string>& expected) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (fixture.Commands() == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string Pattern(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

mode_t Mode(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST_F(FileTransferServerTest, APackageLandsByteExactIsMarkedAndRebootsOnlyAfterTheWholeSequence) {
    // The running installation with its markers, and leftovers of an earlier attempt in the target.
    WriteAll(App("/app2/Vek"), "running program");
    WriteAll(App("/app2/md5Check"), "old digest");
    WriteAll(App("/app2/updateInfo"), "version=2.6.0.1");
    WriteAll(App("/app1/stale/partial.bin"), "from an unfinished upgrade");
    const int port = StartServer();

    const std::vector<PackageFile> package = {
        {"/Vek", Pattern(5000, 1)},
        {"/Data/Vek/AdditionalInfo.json", "{\"a\": 1}"},
        {"/lib/deep/nested/libpart.so", Pattern(3000, 2)},
        {"/empty", ""},
        {"/Data/Vek/Tools/exact.bin", Pattern(3 * kMaxPayloadBytes, 3)},
    };
    UpgradeTestClient client(port);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartSendData, package.size(), "2.6.1.0")));
    const auto first = client.Read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message, ServerMsg::FirstServerInfo);
    EXPECT_EQ(first->device_type, 1);
    EXPECT_EQ(first->sensor_type, 2);
    EXPECT_EQ(first->identifier, "SENSOR-IDENTIF") << "cut to 14 characters";
    EXPECT_TRUE(FilesBelow(App("/app1")).empty()) << "the target is emptied when the transfer starts";

    Bytes files;
    for (std::size_t i = 0; i < package.size(); ++i) {
        testing::Append(files, testing::FilePackets(package[i], i % 2 == 0 ? kMaxPayloadBytes : 333));
    }
    // Pieces that split headers and payloads alike.
    ASSERT_TRUE(client.Send(files, {1, 7, 300, 1500, 4096, 2}));
    ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::SendFileFinished, package.size())));
    EXPECT_EQ(client.ReadMessage(), ServerMsg::RecvFileSucceed);
    ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartPostProcess, package.size())));
    EXPECT_EQ(client.ReadMessage(), ServerMsg::PostProcessSucceed);
    EXPECT_EQ(hook_calls_,
              std::vector<std::string>{"process 2.6.1.0 " + App("/app2") + " -> " + App("/app1")});
    ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartWriteScript, package.size())));
    EXPECT_EQ(client.ReadMessage(), ServerMsg::WriteScriptSucceed);
    EXPECT_TRUE(Commands().empty()) << "nothing is synced or rebooted before the reboot request";
    EXPECT_EQ(ReadAll(App("/app2/md5Check")), "old digest") << "the running markers stay until the reboot";

    ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartReboot, package.size())));
    EXPECT_TRUE(CommandsBecome(*this, {"sync", "reboot"}));

    for (const PackageFile& file : package) {
        EXPECT_EQ(ReadAll(App("/app1") + file.name), file.content) << file.name;
        EXPECT_EQ(Mode(App("/app1") + file.name), 0777) << file.name;
    }
    for (const char* folder :
         {"/app1/lib", "/app1/lib/deep", "/app1/lib/deep/nested", "/app1/Data/Vek/Tools"}) {
        EXPECT_EQ(Mode(App(folder)), 0755) << folder;
    }
    EXPECT_EQ(ReadAll(App("/app1/updateInfo")), "version=2.6.1.0");
    EXPECT_EQ(ReadAll(App("/app1/md5Check")), MD5Calculator::ComputeStringMd5("version=2.6.1.0"));
    EXPECT_EQ(ReadAll(App("/app1/md5Check")), "31734ed5a6e949a27d54a1e0ab47555b");
    EXPECT_EQ(Mode(App("/app1/md5Check")), 0644);
    EXPECT_EQ(Mode(App("/app1/updateInfo")), 0644);
    EXPECT_EQ(FilesBelow(App("/app1")).size(), package.size() + 2) << "no temporary or stale file";
    EXPECT_EQ(FilesBelow(App("/app2")), std::vector<std::string>{"/Vek"})
        << "the running folder loses only its markers";
}

TEST_F(FileTransferServerTest, ThePackageVersionIsTakenAsSentUpToTheFieldsTwentyNineCharacters) {
    const int port = StartServer();
    struct Case {
        std::string sent;
        std::string taken;
    };
    const Case cases[] = {
        {"../../x", "../../x"},
        {"", ""},
        {std::string(30, '1'), std::string(29, '1')},
    };
    for (const Case& c : cases) {
        hook_calls_.clear();
        UpgradeTestClient client(port);
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartSendData, 0, c.sent)));
        EXPECT_EQ(client.ReadMessage(), ServerMsg::FirstServerInfo) << c.sent;
        ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::SendFileFinished)));
        EXPECT_EQ(client.ReadMessage(), ServerMsg::RecvFileSucceed) << c.sent;
        ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartPostProcess)));
        EXPECT_EQ(client.ReadMessage(), ServerMsg::PostProcessSucceed) << c.sent;
        EXPECT_EQ(hook_calls_, std::vector<std::string>{"process " + c.taken + " " + App("/app2") + " -> " +
                                                        App("/app1")});
        ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartWriteScript)));
        EXPECT_EQ(client.ReadMessage(), ServerMsg::WriteScriptSucceed) << c.sent;
        EXPECT_EQ(ReadAll(App("/app1/updateInfo")), "version=" + c.taken);
    }
    EXPECT_TRUE(Commands().empty());
}

TEST_F(FileTransferServerTest, PacketsAroundTheEndOfTheRingAreCutCorrectly) {
    const int port = StartServer();
    // StartSendData, FileSize and FileName take 454 bytes; the first file's
    // data packets then place the next header at the offset.
    constexpr std::size_t kLead = 38 + 12 + 404;
    for (const std::size_t offset : {4092u, 4093u, 4094u, 4095u, 4096u, 4097u}) {
        std::vector<std::size_t> packets;
        for (std::size_t left = offset - kLead; left > 0;) {
            const std::size_t length =
                left >= 1024 + 5 || left <= 1024 ? std::min<std::size_t>(left, 1024) : left - 5;
            packets.push_back(length);
            left -= length;
        }
        std::string first;
        Bytes stream = ClientMsgPacket(Msg::StartSendData, 2);
        testing::Append(stream, testing::FileSizePacket(offset - kLead - 4 * packets.size()));
        testing::Append(stream, testing::FileNamePacket("/first"));
        for (std::size_t i = 0; i < packets.size(); ++i) {
            const std::string data = Pattern(packets[i] - 4, static_cast<unsigned>(offset + i));
            first += data;
            testing::Append(stream, testing::FileDataPacket(data));
        }
        ASSERT_EQ(stream.size(), offset);
        const PackageFile second{"/second", Pattern(4000, static_cast<unsigned>(offset))};
        testing::Append(stream, testing::FilePackets(second));
        testing::Append(stream, ClientMsgPacket(Msg::SendFileFinished, 2));

        UpgradeTestClient client(port);
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(client.Send(stream));
        EXPECT_EQ(client.ReadMessage(), ServerMsg::FirstServerInfo) << offset;
        EXPECT_EQ(client.ReadMessage(), ServerMsg::RecvFileSucceed) << offset;
        const std::string said = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find("cur_proc_relative_pos_ is last byte!\n") != std::string::npos, offset == 4095)
            << offset;
        EXPECT_EQ(ReadAll(App("/app1/first")), first) << offset;
        EXPECT_EQ(ReadAll(App("/app1/second")), second.content) << offset;
    }
}

TEST_F(FileTransferServerTest, FileDataTheFileCannotTakeIsReportedWithTheTransferFigures) {
    const int port = StartServer();
    Bytes stream = ClientMsgPacket(Msg::StartSendData, 1);
    testing::Append(stream, testing::FileSizePacket(10));
    testing::Append(stream, testing::FileNamePacket("/short.bin"));
    testing::Append(stream, testing::FileDataPacket("0123"));
    testing::Append(stream, testing::FileDataPacket(std::string(20, 'x')));
    UpgradeTestClient client(port);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(client.Send(stream));
    EXPECT_EQ(client.ReadMessage(), ServerMsg::FirstServerInfo);
    EXPECT_TRUE(client.ClosedByServer());
    const std::string said = ::testing::internal::GetCapturedStdout();
    // 38 + 12 + 404 + 8 + 24 bytes decoded and received when the last packet is refused.
    EXPECT_NE(said.find("File: " + App("/app1") +
                        "/short.bin write failed, cur write size is 20, fwrite return value is 0 ! cur "
                        "total write size is 4, cur decoded bytes is 486, cur recv bytes is 486!\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Decode packet failed!\nprocess packet error\n"), std::string::npos) << said;
    EXPECT_TRUE(FilesBelow(App("/app1")).empty()) << "the unfinished file is dropped";
}

TEST_F(FileTransferServerTest, HostileConnectionsWriteNothingOutsideTheTargetAndNeverReboot) {
    fs::create_directories(App("/outside"));
    fs::create_directories(App("/app1"));
    fs::create_directory_symlink(App("/outside"), App("/app1/link"));
    const int port = StartServer();

    const auto start = [](std::uint16_t files = 1) { return ClientMsgPacket(Msg::StartSendData, files); };
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes stream;
        for (const Bytes& part : parts) {
            testing::Append(stream, part);
        }
        return stream;
    };
    const auto header = [](std::uint16_t length, std::uint16_t type, std::size_t payload) {
        Bytes packet(4 + payload, 'x');
        WriteU16(packet.data(), length);
        WriteU16(packet.data() + 2, type);
        return packet;
    };
    const auto named = [&](const std::string& name) {
        return join({start(), testing::FilePackets({name, "data"})});
    };
    using S = ServerMsg;
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<ServerMsg> replies;
        bool starts;  // empties the target
    };
    const Case cases[] = {
        {"length 0", join({start(), header(0, 3, 0)}), {S::FirstServerInfo}, true},
        {"length 3", join({start(), header(3, 3, 0)}), {S::FirstServerInfo}, true},
        {"length 1025", join({start(), header(1025, 3, 1021)}), {S::FirstServerInfo}, true},
        {"an unknown packet type", join({start(), header(8, 7, 4)}), {S::FirstServerInfo}, true},
        {"a client message of the wrong length", join({header(20, 4, 16)}), {}, false},
        {"file data first", testing::FileDataPacket("abc"), {}, false},
        {"a file before the transfer starts", testing::FilePackets({"/x", "abc"}), {}, false},
        {"data past the size",
         join({start(), testing::FileSizePacket(2), testing::FileNamePacket("/a"),
               testing::FileDataPacket("abcd")}),
         {S::FirstServerInfo},
         true},
        {"a name without a leading /", named("x"), {S::FirstServerInfo}, true},
        {"a name with ..", named("/../outside/x"), {S::FirstServerInfo}, true},
        {"a name climbing out further down", named("/a/../../outside/x"), {S::FirstServerInfo}, true},
        {"a name with .", named("/./x"), {S::FirstServerInfo}, true},
        {"a name with //", named("//x"), {S::FirstServerInfo}, true},
        {"a name ending in /", named("/folder/"), {S::FirstServerInfo}, true},
        {"a name without its NUL", named(std::string(kFileNameFieldBytes, 'n')), {S::FirstServerInfo}, true},
        {"a name through a planted link", named("/link/x"), {S::FirstServerInfo}, true},
        {"a name with no size first",
         join({start(), testing::FileNamePacket("/x")}),
         {S::FirstServerInfo},
         true},
        {"a size beyond the free space",
         join({start(), testing::FileSizePacket(1ull << 62), testing::FileNamePacket("/big")}),
         {S::FirstServerInfo},
         true},
        {"a second name while a file is open",
         join({start(2), testing::FileSizePacket(8), testing::FileNamePacket("/a"),
               testing::FileNamePacket("/b")}),
         {S::FirstServerInfo},
         true},
        {"more files than announced",
         join({start(1), testing::FilePackets({"/a", "1"}), testing::FilePackets({"/b", "2"})}),
         {S::FirstServerInfo},
         true},
        {"too few files",
         join({start(2), testing::FilePackets({"/a", "1"}), ClientMsgPacket(Msg::SendFileFinished)}),
         {S::FirstServerInfo, S::RecvFileFailed},
         true},
        {"a file short of its size",
         join({start(1), testing::FileSizePacket(10), testing::FileNamePacket("/a"),
               testing::FileDataPacket("12345"), ClientMsgPacket(Msg::SendFileFinished)}),
         {S::FirstServerInfo, S::RecvFileFailed},
         true},
        {"the client gives up",
         join({start(), ClientMsgPacket(Msg::SendFileNotFinished)}),
         {S::FirstServerInfo},
         true},
        {"post-process without a transfer",
         join({start(), ClientMsgPacket(Msg::StartPostProcess)}),
         {S::FirstServerInfo, S::PostProcessFailed},
         true},
        {"markers without a post-process",
         join({start(), ClientMsgPacket(Msg::StartWriteScript)}),
         {S::FirstServerInfo, S::WriteScriptFailed},
         true},
        {"a reboot without a transfer",
         join({start(), ClientMsgPacket(Msg::StartReboot)}),
         {S::FirstServerInfo},
         true},
        {"a reboot without markers",
         join({start(0), ClientMsgPacket(Msg::SendFileFinished), ClientMsgPacket(Msg::StartPostProcess),
               ClientMsgPacket(Msg::StartReboot)}),
         {S::FirstServerInfo, S::RecvFileSucceed, S::PostProcessSucceed},
         true},
        {"markers without a transfer", ClientMsgPacket(Msg::StartWriteScript), {S::WriteScriptFailed}, false},
        {"an unknown client message",
         join({start(), ClientMsgPacket(static_cast<Msg>(9))}),
         {S::FirstServerInfo},
         true},
    };
    for (const Case& c : cases) {
        WriteAll(App("/app1/keep"), "kept");
        UpgradeTestClient client(port);
        ASSERT_TRUE(client.Connected()) << c.what;
        client.Send(c.stream);
        for (const ServerMsg expected : c.replies) {
            EXPECT_EQ(client.ReadMessage(), expected) << c.what;
        }
        EXPECT_TRUE(client.ClosedByServer()) << c.what;
        EXPECT_TRUE(fs::is_empty(App("/outside"))) << c.what;
        EXPECT_TRUE(fs::is_symlink(App("/app1/link"))) << c.what;
        EXPECT_EQ(fs::exists(App("/app1/keep")), !c.starts) << c.what;
        for (const std::string& file : FilesBelow(App("/app1"))) {
            EXPECT_EQ(file.find(".upgrade-part"), std::string::npos) << c.what << ": " << file;
        }
        EXPECT_FALSE(fs::exists(App("/app1/updateInfo"))) << c.what;
    }
    EXPECT_TRUE(Commands().empty());

    // A bare connection changes nothing, and the server serves the next one.
    WriteAll(App("/app1/keep"), "kept");
    { UpgradeTestClient bare(port); }
    UpgradeTestClient after(port);
    ASSERT_TRUE(after.Send(ClientMsgPacket(Msg::StartReboot)));
    EXPECT_TRUE(after.ClosedByServer());
    EXPECT_TRUE(fs::exists(App("/app1/keep")));

    // A file of the link's own name replaces the link, never its target.
    UpgradeTestClient replacing(port);
    ASSERT_TRUE(replacing.Send(
        join({start(), testing::FilePackets({"/link", "data"}), ClientMsgPacket(Msg::SendFileFinished)})));
    EXPECT_EQ(replacing.ReadMessage(), ServerMsg::FirstServerInfo);
    EXPECT_EQ(replacing.ReadMessage(), ServerMsg::RecvFileSucceed);
    EXPECT_EQ(ReadAll(App("/app1/link")), "data");
    EXPECT_TRUE(fs::is_empty(App("/outside")));
}

TEST_F(FileTransferServerTest, OnlyTheDesktopProgramsAddressIsServedWhenOneIsKnown) {
    struct Case {
        const char* what;
        std::string allowed;
        const char* from;
        bool served;
    };
    const Case cases[] = {
        {"the desktop program", "127.0.0.1", "127.0.0.1", true},
        {"another peer", "127.0.0.1", "127.0.0.2", false},
        {"any peer while no address is known", "", "127.0.0.2", true},
    };
    for (const Case& c : cases) {
        WriteAll(App("/app1/keep"), "kept");
        const int port = StartServer(c.allowed);
        UpgradeTestClient client(port, c.from);
        ASSERT_TRUE(client.Connected()) << c.what;
        client.Send(ClientMsgPacket(Msg::StartSendData, 0));
        if (c.served) {
            EXPECT_EQ(client.ReadMessage(), ServerMsg::FirstServerInfo) << c.what;
        } else {
            EXPECT_TRUE(client.ClosedByServer()) << c.what;
        }
        EXPECT_EQ(fs::exists(App("/app1/keep")), !c.served) << c.what;
        FileTransferServer::InstancePtr()->Stop();
        FileTransferServer::InstancePtr()->UnInit();
    }
}

TEST_F(FileTransferServerTest, StopIsPromptWhileWaitingForAPeerAndWhileServingOne) {
    const auto stopsWithin = [](std::chrono::seconds limit) {
        auto stopping = std::async(std::launch::async, [] { FileTransferServer::InstancePtr()->Stop(); });
        return stopping.wait_for(limit) == std::future_status::ready;
    };
    int port = StartServer();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(stopsWithin(std::chrono::seconds(60))) << "waiting for a connection";
    EXPECT_FALSE(Connects(port));

    port = FileTransferServer::InstancePtr()->Start() ? FileTransferServer::InstancePtr()->GetListeningPort()
                                                      : 0;
    ASSERT_GT(port, 0);
    UpgradeTestClient client(port);
    ASSERT_TRUE(client.Send(ClientMsgPacket(Msg::StartSendData, 1)));
    ASSERT_EQ(client.ReadMessage(), ServerMsg::FirstServerInfo);
    // Half a packet: the worker waits for the rest.
    ASSERT_TRUE(client.Send(Bytes{200, 0}));
    EXPECT_TRUE(stopsWithin(std::chrono::seconds(60))) << "in the middle of a connection";
    EXPECT_TRUE(client.ClosedByServer());
}

}  // namespace
}  // namespace Quorvane::upgrade_core
