// Canvas pass: the UI's quads over the frame, grouped by how each is filled.
#include "platform/render/renderer_parts.h"

namespace pf {

// Draws the UI over the finished frame in the default framebuffer. Pending atlas pieces are
// uploaded first, then the canvas's vertices and indices go up in one go, and its batches are
// drawn in their given order. Program, sampler and texture are rebound just when they change, and
// the state set here is switched off again at the end.
void Renderer::drawCanvas() {
  Gpu& g = *gpu_;
  stats_.quads2D = static_cast<int>(canvas_.quadCount());
  if (canvas_.indices().empty()) return;
  UiAtlas& atlas = UiAtlas::shared();
  glActiveTexture(GL_TEXTURE0);
  // A page of a new height is a new texture, so this has to come before the pieces are sent into
  // it.
  if (g.glyphHeight != atlas.height()) {
    glDeleteTextures(1, &g.glyphTex);
    g.glyphTex = makeAtlasPage(true, g.glyphHeight = atlas.height());
  }
  // Each piece is whole blocks of the smallest level's texels: its part of the two smaller
  // levels comes from its own texels. Rebuilding the whole chain of a 2048 texture would cost a
  // software rasteriser several milliseconds each time a glyph is added.
  GLuint bound = 0;
  for (const UiAtlas::Piece& piece : atlas.takePieces()) {
    GLuint page = piece.glyphs ? g.glyphTex : g.atlasTex;
    if (page != bound) glBindTexture(GL_TEXTURE_2D, bound = page);
    sendAtlasPiece(piece);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, frameW_, frameH_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.75, where the colour
  // factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!g.canvasUniformsSet) {
    for (GLuint p : g.canvasPrograms) {
      glUseProgram(p);
      glUniform1i(glGetUniformLocation(p, "uAtlas"), 0);
    }
    g.canvasUniformsSet = true;
  }
  for (GLuint p : g.canvasPrograms) {
    glUseProgram(p);
    glUniform2f(glGetUniformLocation(p, "uScreen"), static_cast<float>(canvas_.pixelWidth()),
                static_cast<float>(canvas_.pixelHeight()));
  }
  glBindVertexArray(g.canvasVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.canvasVbo);
  glBufferData(GL_ARRAY_BUFFER, canvas_.vertices().size() * sizeof(Vertex2D),
               canvas_.vertices().data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.canvasEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, canvas_.indices().size() * 4, canvas_.indices().data(),
               GL_STREAM_DRAW);
  // Clip rectangles are in canvas pixels, the scissor in frame pixels: a 1920-wide frame over a
  // 1280-wide canvas gives 1.5. clipY is not flipped, so it counts from the bottom as glScissor
  // does.
  float kx = static_cast<float>(frameW_) / canvas_.pixelWidth(),
        ky = static_cast<float>(frameH_) / canvas_.pixelHeight();
  int program = -1, sampler = -1;
  for (const Canvas2D::Batch& b : canvas_.batches()) {
    if (b.indexCount == 0) continue;
    using Fill = Canvas2D::Fill;
    int p = b.fill == Fill::Flat ? 0 : b.fill == Fill::Shaped ? 2 : 1;
    int s = b.fill == Fill::Nearest ? 0 : b.fill == Fill::Linear ? 1 : 2;
    if (p != program) glUseProgram(g.canvasPrograms[program = p]);
    // Flat fills skip the sampler and the page, so a flat batch between two textured ones costs no
    // rebinding.
    if (p != 0 && s != sampler) glBindSampler(0, g.canvasSamplers[sampler = s]);
    if (GLuint page = b.glyphs ? g.glyphTex : g.atlasTex; p != 0 && page != bound)
      glBindTexture(GL_TEXTURE_2D, bound = page);
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(b.clipX * kx), static_cast<GLint>(b.clipY * ky),
                static_cast<GLsizei>(b.clipW * kx), static_cast<GLsizei>(b.clipH * ky));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * 4));
    ++stats_.drawCalls;
  }
  // A bound sampler overrides the texture's own filtering on unit 0 and would affect later passes.
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace pf
