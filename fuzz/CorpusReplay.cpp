// Stands in for libFuzzer's main where the build has no libFuzzer (GCC, or a
// sanitizer build): feeds each named file to the target once, so a target's
// corpus, past crashes included, is replayed in every build. Arguments that
// start with '-' are libFuzzer's options and are passed over, so the replay
// test's command line is the same with either driver.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        if (path.empty() || path[0] == '-') {
            continue;
        }
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A copy of its own, as libFuzzer gives, so a read past the end is not hidden by the string's slack.
        const auto bytes = std::make_unique<std::uint8_t[]>(input.size());
        std::copy(input.begin(), input.end(), bytes.get());
        LLVMFuzzerTestOneInput(bytes.get(), input.size());
        ++replayed;
    }
    std::printf("replay: %d inputs ran\n", replayed);
    return 0;
}
