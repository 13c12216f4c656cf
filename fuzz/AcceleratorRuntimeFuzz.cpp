// A run-time message body as the accelerator manager's controller reads it
// from the feed into a fresh model.

#include "accelerator/service/RuntimeInfoModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Accelerator::RuntimeInfoModel model;
    const bool read = model.Json2Model(std::string(reinterpret_cast<const char*>(data), size));
    if (read) {
        for (const auto& [sn, detailed] : model.accelerated) {
            if (!detailed || detailed->s_info.sn != sn) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
