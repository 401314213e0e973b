// The scene's target and its presentation: at a resolution scale under 1 the scene is drawn into
// a smaller buffer of its own and scaled up into the window before the canvas goes on top, so the
// UI keeps the window's full resolution.
#include "platform/render/renderer_parts.h"

namespace pf {

Renderer::SceneTarget Renderer::beginScene() {
  Gpu& g = *gpu_;
  SceneTarget t;
  t.scale = std::clamp(quality_.resolutionScale, 0.25f, 1.0f);
  t.w = frameW_, t.h = frameH_;
  if (t.scale < 0.999f) {
    t.w = std::max(1, static_cast<int>(std::lround(frameW_ * t.scale)));
    t.h = std::max(1, static_cast<int>(std::lround(frameH_ * t.scale)));
    if (g.sceneW != t.w || g.sceneH != t.h || !g.sceneFbo) {
      if (!g.sceneFbo) {
        glGenFramebuffers(1, &g.sceneFbo);
        glGenRenderbuffers(1, &g.sceneColor);
        glGenRenderbuffers(1, &g.sceneDepth);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, g.sceneColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, t.w, t.h);
      glBindRenderbuffer(GL_RENDERBUFFER, g.sceneDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.w, t.h);
      glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                g.sceneColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.sceneDepth);
      g.sceneW = t.w, g.sceneH = t.h;
    }
    t.fbo = g.sceneFbo;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glViewport(0, 0, t.w, t.h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(tint_.r, tint_.g, tint_.b, 1);  // black, under the scene's tint
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return t;
}

void Renderer::presentScene(const SceneTarget& t) {
  if (!t.fbo) return;  // drawn straight into the window
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // At exactly half size each scene pixel becomes a clean 2 x 2 block, and the cheaper filter
  // saves the software rasteriser a few milliseconds at the lowest quality.
  GLenum filter = t.scale <= 0.5001f ? GL_NEAREST : GL_LINEAR;
  glBlitFramebuffer(0, 0, t.w, t.h, 0, 0, frameW_, frameH_, GL_COLOR_BUFFER_BIT, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace pf
