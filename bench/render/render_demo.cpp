// Writes screenshots of the demo level under each weather and quality: render_demo OUT_DIR
#include <cstdio>
#include <string>

#include "demo_scene.h"
#include "platform/misc/log.h"
#include "platform/render/window.h"

using namespace pf;

// Draws six views of the level, then two of a row of vehicles, and saves each as a PNG under the
// output directory. The exit code is 1 if the window or the renderer can't be set up.
int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : ".";
  Window window;
  WindowDesc wd;
  wd.hidden = true;
  wd.vsync = false;
  if (!window.open(wd)) return 1;
  // Declared after the window so that it is destroyed first, while the window still exists. init
  // comes after open because GL calls need a current context.
  Renderer r;
  if (!r.init()) return 1;
  demo::Level level = demo::buildLevel(r);
  struct Shot {
    const char* name;
    Environment env;
    int quality;
    // Rows that leave this field out get no weather.
    Weather::Kind weather = Weather::Kind::None;
  };
  // The number is an index into defaultQualityLevels; the benchmark labels 3 as high and 1 as low.
  Shot shots[] = {{"day", Environment::day(), 3},
                  {"night", Environment::night(), 3},
                  {"rain", Environment::overcast(), 3, Weather::Kind::Rain},
                  {"snow", Environment::snow(), 3, Weather::Kind::Snow},
                  {"dusk", Environment::dusk(), 3},
                  {"day-low", Environment::day(), 1}};
  for (const Shot& s : shots) {
    r.setEnvironment(s.env);
    r.setQuality(defaultQualityLevels()[s.quality]);
    window.pumpEvents();
    r.beginFrame(window.drawableWidth(), window.drawableHeight());
    demo::submitLevel(r, level);
    r.setWeather({s.weather, 1, 3});
    // Fixed times for the camera and the HUD keep the pictures comparable: the timer reads 1:22 in
    // each.
    r.addCamera(demo::chaseCamera(0));
    demo::drawHud(r.canvas(), 3);
    r.endFrame();
    std::string path = out + "/demo-" + s.name + ".png";
    // Saved after endFrame but before swap, as a back buffer's contents are undefined once it has
    // been swapped.
    r.saveScreenshot(path);
    std::printf("%s: %d objects, %d draw calls, %d instances, %d triangles, %d culled\n",
                path.c_str(), level.objectCount(), r.stats().drawCalls, r.stats().instances,
                r.stats().triangles, r.stats().culled);
    window.swap();
  }
  // Vehicle gallery: every body kind with baked wheels, from the front quarter and the rear
  // quarter.
  r.setEnvironment(Environment::day());
  r.setQuality(defaultQualityLevels()[3]);
  // Both tables are read with the same index and need the 8 entries that the loop below expects.
  // Weather isn't set for the gallery, so it follows the last shot above, which has none.
  const MeshKind kinds[] = {MeshKind::Hatchback, MeshKind::Car,  MeshKind::SportsCar,
                            MeshKind::Pickup,    MeshKind::Van,  MeshKind::Forklift,
                            MeshKind::Bus,       MeshKind::Truck};
  const Color paints[] = {{0.1f, 0.45f, 0.8f}, {0.8f, 0.1f, 0.1f},    {0.95f, 0.8f, 0.1f},
                          {0.25f, 0.3f, 0.3f}, {0.95f, 0.95f, 0.95f}, {0.98f, 0.7f, 0.05f},
                          {0.95f, 0.6f, 0.1f}, {0.2f, 0.35f, 0.7f}};
  for (int view = 0; view < 2; ++view) {
    r.beginFrame(window.drawableWidth(), window.drawableHeight());
    DrawItem ground;
    ground.mesh = r.mesh({MeshKind::Plane, {200, 0, 200}});
    ground.material.texture = r.texture(TextureKind::Concrete);
    ground.material.tiling = {0.25f, 0.25f};
    ground.material.worldMapped = true;
    r.submit(ground);
    float x = -16;
    for (int i = 0; i < 8; ++i) {
      Vec3 n = naturalSize(kinds[i]);
      DrawItem it;
      it.mesh = r.mesh({kinds[i], {}, 0, 0, true});
      it.material.color = paints[i];
      // x is a cursor along the row: half the width plus 0.6 before the vehicle's centre and the
      // same after it. A body 2 metres wide starting at -16 is centred at -14.4 and leaves the
      // cursor at -12.8.
      x += n.x / 2 + 0.6f;
      it.model = Mat4::trs({x, 0, 0}, Quat::euler(0, 20.0f, 0), {1, 1, 1});
      x += n.x / 2 + 0.6f;
      // One more metre between the forklift and the bus; a long body turned by 20 degrees takes up
      // more of the row than its own width.
      if (i == 5) x += 1;
      r.submit(it);
    }
    CameraView cam;
    cam.position = view ? Vec3{6, 4.5f, -13} : Vec3{-2, 4.5f, 12};
    cam.rotation = Quat::lookRotation(Vec3{-2, 1.2f, 0} - cam.position);
    cam.fov = 55;
    r.addCamera(cam);
    r.endFrame();
    std::string path = out + (view ? "/gallery-rear.png" : "/gallery-front.png");
    r.saveScreenshot(path);
    std::printf("%s\n", path.c_str());
    window.swap();
  }
  return 0;
}
