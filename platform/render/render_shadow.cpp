// Shadow pass: the sun's depth map around the camera, the still casters' part kept between frames.
#include "platform/render/renderer_parts.h"
#include "platform/render/shaders.h"

namespace pf {

namespace {

// A depth texture for a shadow map, attached to its framebuffer; false if the GL refuses it.
bool makeDepthTarget(GLuint& fbo, GLuint& tex, int size, bool compare) {
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!tex) glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  GLint filter = compare ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (compare) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// 64-bit FNV-style mixing over whole words: what the kept shadow map was drawn from.
struct KeyHash {
  uint64_t h = 1469598103934665603ull;
  void word(uint64_t w) { h = (h ^ w) * 1099511628211ull; }
  void floats(const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &f[i], 4);
      word(bits);
    }
  }
};

}  // namespace

bool Renderer::shadowPass(const CameraView& cam, Mat4& lightViewProj) {
  Gpu& g = *gpu_;
  // Made on first use: a session at a quality without shadows never holds it.
  if (!g.depthProgram) {
    g.depthProgram = program(shaders::kDepthVertex, shaders::kDepthFragment, "depth");
    ++resourcesMade_;
  }
  if (!g.depthProgram) {
    quality_.shadows = false;  // logged by program()
    return false;
  }
  int size = std::clamp(quality_.shadowMapSize, 256, 4096);
  if (!g.shadowFbo || g.shadowSize != size) {
    if (!makeDepthTarget(g.shadowFbo, g.shadowTex, size, true) ||
        !makeDepthTarget(g.keptFbo, g.keptTex, size, false)) {
      Log::warning("Renderer: shadow map unavailable, drawing without shadows");
      quality_.shadows = false;
      return false;
    }
    g.shadowSize = size;
    g.keptKey = 0;
  }

  // A square around the part of the level in front of the camera. The level's own casters are
  // drawn once into a kept map, so its square moves in steps of a quarter of the shadowed
  // distance (whole texels, so edges do not crawl) and reaches a quarter further on each side: the
  // part in front of the camera stays inside it between steps.
  const float radius = std::max(quality_.shadowDistance, 5.0f) * 0.5f;
  const float reach = radius * 1.25f;
  Vec3 centre = cam.position + cam.rotation.forward() * (radius * 0.8f);
  Vec3 L = env_.sunDirection.normalized();
  Quat rot = Quat::lookRotation(L, std::fabs(L.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
  Mat4 lview = Mat4::view({0, 0, 0}, rot);
  Vec3 cl = lview.transformPoint(centre);
  const float texel = 2 * reach / size;
  const float step = std::max(std::round(radius * 0.25f / texel), 1.0f) * texel;
  cl.x = std::round(cl.x / step) * step;
  cl.y = std::round(cl.y / step) * step;
  cl.z = std::round(cl.z / step) * step;
  Mat4 lproj = Mat4::ortho(cl.x - reach, cl.x + reach, cl.y - reach, cl.y + reach,
                           cl.z - reach - 150, cl.z + reach + 30);
  lightViewProj = lproj * lview;
  auto planes = frustumPlanes(lightViewProj);

  // What the kept map shows: the square and every still caster anywhere (a still piece that
  // appears, goes or starts moving redraws it once).
  KeyHash key;
  key.floats(lightViewProj.m, 16);
  key.word(static_cast<uint64_t>(size));
  std::vector<Visible> still, moving;
  for (const DrawItem& it : items_) {
    if (!it.castShadows || it.material.transparent || it.material.unlit ||
        it.mesh.value >= g.meshes.size())
      continue;
    if (it.still) {
      key.word(it.mesh.value);
      key.floats(it.model.m, 16);
    }
    const GpuMesh& m = g.meshes[it.mesh.value];
    Vec3 c = it.model.transformPoint(m.centre);
    if (sphereVisible(planes, c, m.radius * maxScale(it.model)))
      (it.still ? still : moving).push_back({&it, 0, m.shadowMesh ? m.shadowMesh : it.mesh.value});
  }
  auto byMesh = [](const Visible& a, const Visible& b) { return a.mesh < b.mesh; };

  auto drawCasters = [&](std::vector<Visible>& casters, bool clear) {
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    if (casters.empty()) return;
    std::sort(casters.begin(), casters.end(), byMesh);
    stats_.shadowCasters += static_cast<int>(casters.size());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // planes and thin parts cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(g.depthProgram);
    setMat4(g.depthProgram, "uViewProj", lightViewProj);
    Programs depth;
    for (auto& lights : depth.p)
      for (auto& baked : lights) baked[0] = baked[1] = baked[2] = g.depthProgram;
    drawList(casters, depth, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
  };

  uint64_t k = key.h == 0 ? 1 : key.h;
  if (k != g.keptKey) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.keptFbo);
    drawCasters(still, true);
    g.keptKey = k;
  }
  // This frame's map: the kept one, then what moves on top.
  if (g.copyImage) {
    glCopyImageSubData(g.keptTex, GL_TEXTURE_2D, 0, 0, 0, 0, g.shadowTex, GL_TEXTURE_2D, 0, 0, 0, 0,
                       size, size, 1);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.keptFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.shadowFbo);
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  drawCasters(moving, false);
  return true;
}

}  // namespace pf
