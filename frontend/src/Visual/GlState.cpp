/*
 * Wraps the OpenGL calls of the 2-D views behind plain types, so callers need no GL header. Every
 * function acts on the context that is current, and InitGlew has to succeed there before the
 * others are used. SetImguiState and Restore work as a pair around ImGui's drawing.
 */
#include <GL/glew.h>

#include "Visual/GlState.h"

#include "common/desktop/SoftwareRendererName.h"

#include <string>

namespace Quorvane::visual::gl {

bool InitGlew() {
    // This must precede glewInit, which reads it when deciding which entry points to load.
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // Without a GLX display (EGL) GLEW still loads the core entry points.
    return status == GLEW_OK || status == GLEW_ERROR_NO_GLX_DISPLAY;
}

void BindFramebuffer(unsigned int framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The viewport belongs to the context, not to the framebuffer, so it is set again with each
    // bind.
    glViewport(0, 0, width, height);
}

void EnableDepthAndCulling() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

SavedSwitches SetImguiState() {
    // Only these four switches are saved; the blend equation and function set below stay in force
    // after Restore.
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

bool IsSoftwareRenderer() {
    return ui::IsSoftwareRendererName(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void ClearRect(int x, int y, int width, int height, int framebufferHeight, const float (&rgba)[4]) {
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the scissor box, which limits it to the rectangle. GL counts rows from the
    // bottom: in a framebuffer 100 high, y 10 with height 20 starts at 100 - 30 = 70. The box and
    // the clear colour stay changed afterwards.
    glScissor(x, framebufferHeight - (y + height), width, height);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Restore(const SavedSwitches& saved) {
    const auto set = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_SCISSOR_TEST, saved.scissor);
    set(GL_CULL_FACE, saved.cull);
    set(GL_DEPTH_TEST, saved.depth);
    set(GL_BLEND, saved.blend);
}

}  // namespace Quorvane::visual::gl

namespace Quorvane::visual::gl {

unsigned int CreateNearestTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is ever uploaded; the default minifying filter expects mipmaps and would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void UploadRgbTexture(unsigned int texture, int width, int height, const float* rgb) {
    glBindTexture(GL_TEXTURE_2D, texture);
    // A row takes 12 bytes per pixel, a multiple of 4, so this alignment adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_FLOAT, rgb);
}

void DeleteTexture(unsigned int texture) {
    const GLuint id = texture;
    glDeleteTextures(1, &id);
}

}  // namespace Quorvane::visual::gl
