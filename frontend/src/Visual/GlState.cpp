#include <GL/glew.h>

#include "Visual/GlState.h"

namespace Quorvane::visual::gl {

bool InitGlew() {
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // Without a GLX display (EGL) GLEW still loads the core entry points.
    return status == GLEW_OK || status == GLEW_ERROR_NO_GLX_DISPLAY;
}

void BindFramebuffer(unsigned int framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

void EnableDepthAndCulling() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

SavedSwitches SetImguiState() {
    const SavedSwitches saved{glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, glIsEnabled(GL_CULL_FACE) == GL_TRUE,
                              glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE};
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return saved;
}

void Restore(const SavedSwitches& saved) {
    const auto set = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_SCISSOR_TEST, saved.scissor);
    set(GL_CULL_FACE, saved.cull);
    set(GL_DEPTH_TEST, saved.depth);
    set(GL_BLEND, saved.blend);
}

}  // namespace Quorvane::visual::gl
