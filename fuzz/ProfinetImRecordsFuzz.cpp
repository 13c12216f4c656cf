// The reader of the PROFINET device's kept I&M1 to I&M3 records (the file
// in the data folder) and of one record as a controller writes it: what
// either takes must come out again as the same bytes.

#include "CommonLib/protocol/PnetRpc.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace pnio = Quorvane::outpro::pnio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pnio::Im123 kept;
    if (pnio::ParseImRecords(data, size, kept)) {
        const pnio::Bytes again = pnio::ImRecords(kept);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
            std::abort();
        }
    }
    for (const std::uint16_t index : {pnio::kIndexIm1, pnio::kIndexIm2, pnio::kIndexIm3, pnio::kIndexIm0}) {
        pnio::Im123 written;
        if (pnio::ParseImRecord(data, size, index, written)) {
            const pnio::Bytes again = pnio::ImRecord(written, index);
            if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
                std::abort();
            }
        }
    }
    return 0;
}
