#pragma once

// Whether an OpenGL renderer's name (GL_RENDERER) is one that draws on the
// processor, where anti-aliasing and multisampling cost far more than they
// show.

#include <string>

namespace Quorvane::ui {

inline bool IsSoftwareRendererName(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const std::string renderer(name);
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"}) {
        if (renderer.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace Quorvane::ui
