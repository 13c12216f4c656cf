/*
 * Runs a table of renderer names, with the empty and the null name, through the software renderer
 * check.
 */
#include "common/desktop/SoftwareRendererName.h"

#include <gtest/gtest.h>

namespace Quorvane::ui {
namespace {

TEST(SoftwareRendererName, TellsTheRenderersThatDrawOnTheProcessor) {
    // The match is a case-sensitive search anywhere in the name. The Radeon entry mentions LLVM
    // yet must stay false, since "llvmpipe" is what counts, not the library's name.
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa OffScreen Software Rasterizer", true},
        {"Gallium 0.4 on SWR", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSoftwareRendererName(c.name), c.software) << (c.name != nullptr ? c.name : "(none)");
    }
}

}  // namespace
}  // namespace Quorvane::ui
