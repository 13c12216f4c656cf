// The desktop program's "language.json", as the program reads it at start.

#include "shell/QuorvaMeterApp.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto language = Quorvane::ui::QuorvaMeterApp::ParseStoredLanguage(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    if (language && *language != "en_us" && *language != "zh_CN") {
        __builtin_trap();
    }
    return 0;
}
