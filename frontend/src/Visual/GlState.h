#pragma once

// The few GL calls of the 2-D views, in a unit of their own: GLEW's header
// and Qt's OpenGL headers cannot meet in one file.

namespace Quorvane::visual::gl {

// GLEW's entry points for the OpenGL context that is current.
bool InitGlew();
void BindFramebuffer(unsigned int framebuffer, int width, int height);
void EnableDepthAndCulling();

// The switches ImGui's drawing changes, saved before and put back after.
struct SavedSwitches {
    bool scissor = false;
    bool cull = false;
    bool depth = false;
    bool blend = false;
};
SavedSwitches SetImguiState();
void Restore(const SavedSwitches& saved);
// Clears a rectangle of the bound framebuffer to one colour; y counts rows
// from the top, as ImGui does.
// Whether the current context draws on the processor (Mesa's llvmpipe or
// softpipe, or another software rasteriser).
bool IsSoftwareRenderer();
void ClearRect(int x, int y, int width, int height, int framebufferHeight, const float (&rgba)[4]);

}  // namespace Quorvane::visual::gl

namespace Quorvane::visual::gl {

// A 2-D texture that keeps single pixels sharp when zoomed.
unsigned int CreateNearestTexture();
// Level 0 from three floats per pixel, rows packed.
void UploadRgbTexture(unsigned int texture, int width, int height, const float* rgb);
void DeleteTexture(unsigned int texture);

}  // namespace Quorvane::visual::gl
