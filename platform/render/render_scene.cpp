// Scene pass: each camera's view of the meshes (culled, sorted, instanced), its lamps and
// headlights, its weather and its sky.
#include "platform/render/renderer_parts.h"
#include "platform/render/shaders.h"

namespace pf {

// ------------------------------------------------------------------------------------------ passes

void Renderer::drawCamera(const CameraView& cam, unsigned target, int tw, int th) {
  Gpu& g = *gpu_;
  int vx = static_cast<int>(std::lround(cam.viewport.x * tw)),
      vy = static_cast<int>(std::lround(cam.viewport.y * th));
  int vw = static_cast<int>(std::lround(cam.viewport.w * tw)),
      vh = static_cast<int>(std::lround(cam.viewport.h * th));
  if (vw <= 0 || vh <= 0) return;
  const float drawDistance = std::max(quality_.drawDistance, 1.0f);
  const float farZ = std::max(std::min(cam.farZ, drawDistance), 1.0f);
  const float nearZ = std::clamp(cam.nearZ, 0.01f, farZ * 0.5f);
  Mat4 proj = Mat4::perspective(std::clamp(cam.fov, 1.0f, 179.0f), static_cast<float>(vw) / vh,
                                nearZ, farZ);
  Mat4 viewProj = proj * cam.view();
  auto planes = frustumPlanes(viewProj);

  std::vector<Visible> opaque, transparent;
  for (const DrawItem& it : items_) {
    if (it.mesh.value >= g.meshes.size()) continue;
    const GpuMesh& m = g.meshes[it.mesh.value];
    Vec3 c = it.model.transformPoint(m.centre);
    float r = m.radius * maxScale(it.model);
    float d = distance(c, cam.position);
    if (d - r > farZ || !sphereVisible(planes, c, r)) {
      ++stats_.culled;
      continue;
    }
    uint32_t mesh = it.mesh.value;
    if (m.farMesh && d - r > quality_.lodDistance)
      mesh =
          m.distantMesh && d - r > quality_.lodDistance * kDistantLod ? m.distantMesh : m.farMesh;
    (it.material.transparent ? transparent : opaque).push_back({&it, d, mesh});
  }

  Mat4 lightViewProj;
  bool shadows = false;
  if (quality_.shadows && env_.sunIntensity > 0.01f) {
    // The shadow pass counts as its own stage: its time leaves the scene's, which encloses it.
    double before = stats_.shadowMs;
    {
      PassTimer shadowTimer(stats_.shadowMs, exactPasses_);
      shadows = shadowPass(cam, lightViewProj);
    }
    stats_.sceneMs -= stats_.shadowMs - before;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(vx, vy, vw, vh);
  // A camera on part of the window clears only its part.
  if (vx == 0 && vy == 0 && vw == tw && vh == th) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
  }
  glDepthMask(GL_TRUE);
  if (cam.clear == CameraClear::Sky) {
    auto tinted = [&](float v, float add) { return std::clamp(v, 0.0f, 1.0f) * tint_.a + add; };
    glClearColor(tinted(env_.skyHorizon.r, tint_.r), tinted(env_.skyHorizon.g, tint_.g),
                 tinted(env_.skyHorizon.b, tint_.b), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clear == CameraClear::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Fog always ends before the draw distance, so objects fade out rather than pop.
  float fogEnd = std::min(env_.fogEnd, farZ * 0.97f),
        fogStart = std::min(env_.fogStart, fogEnd * 0.7f);
  int taps = !shadows ? 0 : (quality_.shadowMapSize > 1024 ? 2 : 1);  // 2 taps above 1024
  const bool baked = updateLampMap();
  const int lightCount = pickLights(cam, viewProj, farZ);
  if (lightCount > 0 || baked) {
    assignLights(opaque);
    assignLights(transparent);
  }
  float shadowRadius = std::max(quality_.shadowDistance, 5.0f) * 0.5f * 1.25f;  // the map's reach
  Vec3 toSun = (-env_.sunDirection).normalized();
  const bool tinted = tint_.a < 1;
  auto setUp = [&](GLuint p) {
    if (!p) return;
    glUseProgram(p);
    if (lightCount > 0) setLightUniforms(p, lightCount);
    if (baked) setLampMapUniforms(p);
    setMat4(p, "uViewProj", viewProj);
    setMat4(p, "uLightViewProj", lightViewProj);
    glUniform1f(glGetUniformLocation(p, "uShadowTexel"), 0.75f / std::max(g.shadowSize, 1));
    glUniform1f(glGetUniformLocation(p, "uShadowNormalOffset"),
                2 * shadowRadius / std::max(g.shadowSize, 1) * 1.5f);
    setVec3(p, "uSunDir", toSun);
    setVec3(p, "uSunColor", toLinear(env_.sunColor, env_.sunIntensity));
    setVec3(p, "uAmbSky", toLinear(env_.ambientSky, env_.ambientIntensity));
    setVec3(p, "uAmbGround", toLinear(env_.ambientGround, env_.ambientIntensity));
    setVec3(p, "uCamPos", cam.position);
    setVec3(p, "uCamForward", cam.rotation.forward());
    setVec3(p, "uFogColor", toLinear(env_.fogColor));
    glUniform2f(glGetUniformLocation(p, "uFog"), fogStart,
                1.0f / std::max(fogEnd - fogStart, 1e-3f));
    glUniform1f(glGetUniformLocation(p, "uEmission"), env_.emissionStrength);
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
    glUniform1i(glGetUniformLocation(p, "uLampMap"), 2);
    if (tinted) glUniform4f(glGetUniformLocation(p, "uTint"), tint_.r, tint_.g, tint_.b, tint_.a);
  };
  // Untextured batches (most props) skip the texture fetch, the dearest part of their pixels.
  // Things no lamp reaches are drawn without the lamps' code at all; variants are made as used.
  // Untextured things at a lighter level with no shadow or lamp on them are lit at their corners.
  auto programs = [&](bool alpha, std::vector<Visible>& list) {
    Programs ps;
    for (Visible& v : list) {
      uint32_t t = v.item->material.texture.value;
      bool lights = v.lights != 0, tex = t && t < g.textures.size() && g.textures[t].id;
      v.far = !tex && !lights && !v.baked && taps == 0 && v.mesh != v.item->mesh.value;
      int kind = v.far ? 2 : tex;
      unsigned& p = ps.p[lights][v.baked][kind];
      if (!p) setUp(p = meshProgram(taps, env_.fog, alpha, lights, v.baked, kind, tinted));
    }
    return ps;
  };
  Programs p = programs(false, opaque);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.shadowTex);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, baked ? g.lampTex : 0);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our meshes: cross(b - a, c - a) points out of the front face
  glDisable(GL_BLEND);

  // Opaque: by sorting order, then grouped by mesh and texture so each group is one instanced call.
  std::sort(opaque.begin(), opaque.end(), [](const Visible& a, const Visible& b) {
    const DrawItem &x = *a.item, &y = *b.item;
    if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (x.material.texture.value != y.material.texture.value)
      return x.material.texture.value < y.material.texture.value;
    return a.distance < b.distance;
  });
  drawList(opaque, p, true);

  if (cam.clear == CameraClear::Sky) drawSky(proj, cam);

  // Transparent: by sorting order, then far to near.
  if (!transparent.empty()) {
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Visible& a, const Visible& b) {
                       if (a.item->sortingOrder != b.item->sortingOrder)
                         return a.item->sortingOrder < b.item->sortingOrder;
                       return a.distance > b.distance;
                     });
    Programs pa = programs(true, transparent);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawList(transparent, pa, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  if (weather_.kind != Weather::Kind::None && weather_.density > 0) drawWeather(viewProj, cam);
  glDisable(GL_SCISSOR_TEST);
}

// ------------------------------------------------------------------------------ lamps and
// headlights Only where the sky leaves room for them (Environment::localLights: none by day), the
// lights that reach into the view, nearest first, at most kMaxLights: each costs every lit pixel a
// little.
int Renderer::pickLights(const CameraView& cam, const Mat4& viewProj, float farZ) {
  picked_.clear();
  twins_.clear();
  if (env_.localLights <= 0 || lights_.empty()) return 0;
  auto planes = frustumPlanes(viewProj);
  // A vehicle's two headlights, a metre apart and pointing the same way, light as one from
  // between them with both their light: their pools overlap all but in the first metres, which the
  // vehicle itself mostly hides, and every lit pixel then runs one light instead of two.
  std::vector<bool> taken(lights_.size(), false);
  twins_.reserve(lights_.size());
  for (size_t i = 0; i < lights_.size(); ++i) {
    const LightSource& l = lights_[i];
    if (l.still || taken[i]) continue;  // still: in the lamp map
    const LightSource* use = &l;
    for (size_t j = i + 1; j < lights_.size(); ++j)
      if (!taken[j] && twinLights(l, lights_[j])) {
        LightSource both = l;
        both.position = (l.position + lights_[j].position) * 0.5f;
        both.intensity = l.intensity + lights_[j].intensity;
        twins_.push_back(both);
        use = &twins_.back();
        taken[j] = true;
        break;
      }
    float d = distance(use->position, cam.position);
    if (d - use->range > farZ || !sphereVisible(planes, use->position, use->range)) continue;
    picked_.push_back({use, d});
  }
  std::sort(picked_.begin(), picked_.end(),
            [](const PickedLight& a, const PickedLight& b) { return a.distance < b.distance; });
  if (picked_.size() > kMaxLights) picked_.resize(kMaxLights);
  stats_.lights = std::max(stats_.lights, static_cast<int>(picked_.size()));
  return static_cast<int>(picked_.size());
}

bool twinLights(const LightSource& a, const LightSource& b) {
  constexpr float kApart = 1.5f;  // metres
  if (a.still != b.still || a.range != b.range || a.spotAngle != b.spotAngle) return false;
  if (a.color.r != b.color.r || a.color.g != b.color.g || a.color.b != b.color.b) return false;
  if ((a.position - b.position).lengthSq() > kApart * kApart) return false;
  float la = a.direction.lengthSq(), lb = b.direction.lengthSq();
  if (la < 1e-8f || lb < 1e-8f) return la < 1e-8f && lb < 1e-8f;
  return dot(a.direction, b.direction) >= 0.999f * std::sqrt(la * lb);  // within 2.5 degrees
}

bool lightReaches(const LightSource& l, Vec3 c, Vec3 h) {
  // The box's nearest point to the light, within range?
  Vec3 d = l.position - c;
  auto out = [](float v, float e) { return std::max(std::fabs(v) - e, 0.0f); };
  Vec3 gap{out(d.x, h.x), out(d.y, h.y), out(d.z, h.z)};
  if (gap.lengthSq() >= l.range * l.range) return false;
  if (l.spotAngle <= 0 || l.spotAngle >= 180 || l.direction.lengthSq() < 1e-8f) return true;
  // A spot light: the box's bounding sphere against the cone (a narrower cone than 180 degrees).
  float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
  Vec3 axis = l.direction.normalized();
  Vec3 v = c - l.position;
  float r = h.length();
  float along = dot(v, axis);
  if (along < -r) return false;  // wholly behind the lamp
  float across = std::sqrt(std::max(v.lengthSq() - along * along, 0.0f));
  return std::cos(half) * across - std::sin(half) * along <= r;
}

// Each item's own short list of the picked lights, packed into one float that the instance carries
// to its pixels: the count in the low four bits, then each light's index in four bits (20 bits at
// most, exact in a float). Bounds are the mesh's box carried into world axes.
void Renderer::assignLights(std::vector<Visible>& list) const {
  static_assert(kMaxLights <= 4, "four 4-bit indices and a count must fit a float's 24 bits");
  const Gpu& g = *gpu_;
  for (Visible& v : list) {
    const DrawItem& it = *v.item;
    v.lights = 0;
    v.baked = false;
    if (it.material.unlit) continue;  // so the lit programs only ever draw lit things
    const GpuMesh& m = g.meshes[v.mesh];
    const float* M = it.model.m;
    Vec3 c = it.model.transformPoint(m.centre), e = (m.bmax - m.bmin) * 0.5f;
    Vec3 h{std::fabs(M[0]) * e.x + std::fabs(M[4]) * e.y + std::fabs(M[8]) * e.z,
           std::fabs(M[1]) * e.x + std::fabs(M[5]) * e.y + std::fabs(M[9]) * e.z,
           std::fabs(M[2]) * e.x + std::fabs(M[6]) * e.y + std::fabs(M[10]) * e.z};
    uint32_t packed = 0, count = 0;
    for (size_t i = 0; i < picked_.size(); ++i)
      if (lightReaches(*picked_[i].light, c, h))
        packed |= static_cast<uint32_t>(i) << (4 + 4 * count++);
    v.lights = static_cast<float>(packed | count);
    v.baked = lampMap_.key != 0 && lampMapReaches(c, h);
  }
}

void Renderer::setLightUniforms(unsigned p, int count) {
  float pos[kMaxLights * 4], col[kMaxLights * 4], dir[kMaxLights * 4];
  for (int i = 0; i < count; ++i) {
    const LightSource& l = *picked_[i].light;
    Vec3 c = toLinear(l.color, l.intensity * env_.localLights);
    Vec3 d = l.direction.lengthSq() > 1e-8f ? l.direction.normalized() : Vec3{0, -1, 0};
    // The cone softens from its edge a third of the way in; an all-round light's "edge" lies where
    // no direction reaches, so every direction is fully lit.
    float cosEdge =
        l.spotAngle > 0 ? std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad) : -3.0f;
    float softWidth = l.spotAngle > 0 ? (1.0f - cosEdge) * 0.35f : 1.0f;
    float* pp = pos + i * 4;
    pp[0] = l.position.x, pp[1] = l.position.y, pp[2] = l.position.z, pp[3] = 1.0f / l.range;
    float* cc = col + i * 4;
    cc[0] = c.x, cc[1] = c.y, cc[2] = c.z, cc[3] = 1.0f / std::max(softWidth, 1e-6f);
    float* dd = dir + i * 4;
    dd[0] = d.x, dd[1] = d.y, dd[2] = d.z, dd[3] = cosEdge;
  }
  glUniform4fv(glGetUniformLocation(p, "uLightPos"), count, pos);
  glUniform4fv(glGetUniformLocation(p, "uLightColor"), count, col);
  glUniform4fv(glGetUniformLocation(p, "uLightDir"), count, dir);
}

void Renderer::drawWeather(const Mat4& viewProj, const CameraView& cam) {
  Gpu& g = *gpu_;
  bool snow = weather_.kind == Weather::Kind::Snow;
  float density = std::clamp(weather_.density, 0.0f, 1.0f);
  // Made on first use: most levels have no weather.
  if (!g.weatherProgram && !g.weatherFailed) {
    g.weatherProgram = program(shaders::kWeatherVertex, shaders::kWeatherFragment, "weather");
    g.weatherFailed = !g.weatherProgram;  // logged once by program()
    ++resourcesMade_;
  }
  GLuint p = g.weatherProgram;
  if (!p) return;
  glUseProgram(p);
  setMat4(p, "uViewProj", viewProj);
  setVec3(p, "uCamPos", cam.position);
  setVec3(p, "uCentre", weather_.centred ? weather_.centre : cam.position);
  glUniform1f(glGetUniformLocation(p, "uTime"), weather_.time);
  glUniform3f(glGetUniformLocation(p, "uBox"), 36, 18, 36);
  glUniform1f(glGetUniformLocation(p, "uGround"), weather_.groundHeight);
  GLint mode = glGetUniformLocation(p, "uMode"), color = glGetUniformLocation(p, "uColor");
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.weatherVao);
  auto draw = [&](int m, Color c, int count) {
    if (count <= 0) return;
    glUniform1i(mode, m);
    // Blended over the scene, so it takes the scene's tint in full.
    glUniform4f(color, c.r * tint_.a + tint_.r, c.g * tint_.a + tint_.g, c.b * tint_.a + tint_.b,
                c.a);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    ++stats_.drawCalls;
  };
  if (snow) {
    draw(1, {1, 1, 1, 0.9f}, static_cast<int>(2200 * density));
  } else {
    draw(0, {0.72f, 0.78f, 0.88f, 0.42f}, static_cast<int>(2600 * density));
    draw(2, {0.85f, 0.9f, 0.97f, 0.55f}, static_cast<int>(400 * density * weather_.splashes));
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

void Renderer::drawList(std::vector<Visible>& list, Programs progs, bool opaque) {
  if (list.empty()) return;
  Gpu& g = *gpu_;
  struct Batch {
    uint32_t mesh, texture;
    size_t first, count;
    int order;
    float size;
    bool lit, baked, far;
  };
  std::vector<Batch> batches;
  g.staging.resize(list.size());
  bool depthOnly = g.depthProgram && progs.p[0][0][1] == g.depthProgram;
  for (size_t i = 0; i < list.size(); ++i) {
    const DrawItem& it = *list[i].item;
    uint32_t mesh = list[i].mesh;
    fillInstance(g.staging[i], it);
    g.staging[i].params[3] = list[i].lights;
    uint32_t tex = depthOnly ? 0 : it.material.texture.value;
    bool lit = list[i].lights != 0, baked = list[i].baked, far = list[i].far;
    if (batches.empty() || batches.back().mesh != mesh || batches.back().texture != tex ||
        batches.back().order != it.sortingOrder || batches.back().lit != lit ||
        batches.back().baked != baked || batches.back().far != far)
      batches.push_back({mesh, tex, i, 0, it.sortingOrder, 0, lit, baked, far});
    Batch& b = batches.back();
    ++b.count;
    b.size = std::max(b.size, g.meshes[mesh].radius * maxScale(it.model));
  }
  // Within a sorting order, opaque batches go small to large: the ground and other big pieces come
  // last, so the depth test rejects their hidden pixels before shading them. Transparent lists keep
  // their far-to-near order.
  if (opaque)
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
      return a.order != b.order ? a.order < b.order : a.size < b.size;
    });
  // Orphan and refill: the driver keeps the old storage alive for draws already queued.
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, list.size() * sizeof(Instance), g.staging.data(), GL_STREAM_DRAW);
  GLuint current = 0;
  for (const Batch& b : batches) {
    const GpuMesh& m = g.meshes[b.mesh];
    GLuint tex = b.texture && b.texture < g.textures.size() ? g.textures[b.texture].id : 0;
    GLuint prog = progs.p[b.lit][b.baked][b.far ? 2 : tex != 0];
    if (!prog) continue;  // its program did not compile (logged)
    if (prog != current) glUseProgram(current = prog);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    const GLsizei st = sizeof(Instance);
    size_t base = b.first * sizeof(Instance);
    for (int k = 0; k < 4; ++k)
      glVertexAttribPointer(5 + k, 4, GL_FLOAT, GL_FALSE, st,
                            reinterpret_cast<void*>(base + offsetof(Instance, model) + k * 16));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, st,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, st,
                          reinterpret_cast<void*>(base + offsetof(Instance, uv)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, st,
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
    if (!depthOnly && tex) glBindTexture(GL_TEXTURE_2D, tex);
    // A higher sorting order wins the depth test against what lies in the same plane (paint on
    // the ground), a few depth steps per order; the shadow map keeps true depths.
    if (!depthOnly && b.order > 0) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -2.0f * float(std::min(b.order, 8)));
    }
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.count));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(b.count);
    stats_.triangles += m.indexCount / 3 * static_cast<int>(b.count);
  }
  glBindVertexArray(0);
}

// -------------------------------------------------------------------------------------------- sky

void Renderer::buildSkyGeometry() {
  Gpu& g = *gpu_;
  // Dome rings from straight down to straight up, denser near the horizon where the gradient bends.
  std::vector<float> v;
  std::vector<uint32_t> idx;
  const int segs = 32;
  const float rings[] = {-90, -40, -15, -5, 0, 3, 8, 15, 25, 40, 60, 90};
  const int ringCount = static_cast<int>(std::size(rings));
  for (int r = 0; r < ringCount; ++r)
    for (int s = 0; s <= segs; ++s) {
      float el = rings[r] * kDeg2Rad, az = 2 * kPi * s / segs;
      v.insert(v.end(), {std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az)});
    }
  for (int r = 0; r + 1 < ringCount; ++r)
    for (int s = 0; s < segs; ++s) {
      uint32_t a = r * (segs + 1) + s, b = a + segs + 1;
      idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  g.skyIndexCount = static_cast<GLsizei>(idx.size());
  // Sun disc corners.
  g.skySunFirst = static_cast<GLsizei>(v.size() / 3);
  v.insert(v.end(), {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0});
  // Stars: a fixed scatter over the upper half.
  g.skyStarsFirst = static_cast<GLsizei>(v.size() / 3);
  uint32_t seed = 7;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / float(1 << 24);
  };
  for (int i = 0; i < 700; ++i) {
    float y = rnd(), az = rnd() * 2 * kPi, rr = std::sqrt(std::max(0.0f, 1 - y * y));
    v.insert(v.end(), {rr * std::cos(az), y, rr * std::sin(az)});
  }
  g.skyStarsCount = 700;
  glGenVertexArrays(1, &g.skyVao);
  glGenBuffers(1, &g.skyVbo);
  glGenBuffers(1, &g.skyEbo);
  glBindVertexArray(g.skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.skyVbo);
  glBufferData(GL_ARRAY_BUFFER, v.size() * 4, v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.skyEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * 4, idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glBindVertexArray(0);
}

void Renderer::drawSky(const Mat4& proj, const CameraView& cam) {
  Gpu& g = *gpu_;
  GLuint p = g.skyProgram;
  glUseProgram(p);
  setMat4(p, "uViewProj", proj * Mat4::view({0, 0, 0}, cam.rotation));
  auto rgb = [](Color c) { return Vec3{c.r, c.g, c.b}; };
  setVec3(p, "uTop", rgb(env_.skyTop));
  setVec3(p, "uHorizon", rgb(env_.skyHorizon));
  setVec3(p, "uGround", rgb(env_.skyGround));
  setVec3(p, "uSunDir", (-env_.sunDirection).normalized());
  setVec3(p, "uSunColor", rgb(env_.sunColor) * std::min(env_.sunIntensity * 1.6f, 1.6f));
  glUniform1f(glGetUniformLocation(p, "uSunDisc"), env_.sunDisc);
  glUniform1f(glGetUniformLocation(p, "uStars"), env_.stars);
  glUniform4f(glGetUniformLocation(p, "uTint"), tint_.r, tint_.g, tint_.b, tint_.a);
  GLint mode = glGetUniformLocation(p, "uMode");
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.skyVao);
  glUniform1i(mode, 0);
  glDrawElements(GL_TRIANGLES, g.skyIndexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (env_.stars > 0) {
    glEnable(GL_PROGRAM_POINT_SIZE);
    glUniform1i(mode, 2);
    glDrawArrays(GL_POINTS, g.skyStarsFirst, g.skyStarsCount);
    glDisable(GL_PROGRAM_POINT_SIZE);
    ++stats_.drawCalls;
  }
  if (env_.sunDisc > 0 && env_.sunDirection.y < 0) {
    glUniform1i(mode, 1);
    glDrawArrays(GL_TRIANGLES, g.skySunFirst, 6);
    ++stats_.drawCalls;
  }
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

}  // namespace pf
