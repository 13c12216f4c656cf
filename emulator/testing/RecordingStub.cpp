// A stand-in program for the launcher's tests: installed under the name of
// a backend, master or desktop program, it appends "start <name> <cwd>
// <arguments...>" to $QUORVANE_STUB_LOG, runs until SIGTERM and then appends
// "stop <name> <cwd>" (the folder tells the assists apart). Named in
// $QUORVANE_STUB_SANITIZER_REPORT, it writes a sanitizer's report where its
// sanitizer options' log_path says, as a sanitized program would.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t g_stop = 0;

void OnTerminate(int) {
    g_stop = 1;
}

void Append(const std::string& line) {
    const char* log = std::getenv("QUORVANE_STUB_LOG");
    if (log == nullptr) {
        return;
    }
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

// The log_path of the sanitizer options in the environment, empty when none.
std::string SanitizerLogPath() {
    for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* options = std::getenv(name);
        if (options == nullptr) {
            continue;
        }
        const std::string text = options;
        const auto at = text.rfind("log_path=");
        if (at != std::string::npos) {
            const auto from = at + std::strlen("log_path=");
            return text.substr(from, text.find(':', from) - from);
        }
    }
    return {};
}

void WriteSanitizerReport() {
    const std::string path = SanitizerLogPath();
    if (path.empty()) {
        return;
    }
    const std::string file = path + "." + std::to_string(::getpid());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string text = "ERROR: AddressSanitizer: heap-use-after-free (stand-in report)\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = argv[0];
    name = name.substr(name.rfind('/') + 1);
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    ::sigaction(SIGTERM, &action, nullptr);
    char cwd[4096] = {};
    const std::string folder = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?";
    std::string line = "start " + name + " " + folder;
    for (int i = 1; i < argc; ++i) {
        line += " ";
        line += argv[i];
    }
    // Before the start line, which the tests wait for.
    if (const char* reporting = std::getenv("QUORVANE_STUB_SANITIZER_REPORT");
        reporting != nullptr && name == reporting) {
        WriteSanitizerReport();
    }
    Append(line);
    if (std::getenv("QUORVANE_STUB_IGNORE_TERM") != nullptr &&
        name == std::getenv("QUORVANE_STUB_IGNORE_TERM")) {
        action.sa_handler = SIG_IGN;
        ::sigaction(SIGTERM, &action, nullptr);
    }
    while (g_stop == 0) {
        ::usleep(10000);
    }
    Append("stop " + name + " " + folder);
    return 0;
}
