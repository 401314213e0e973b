// The rendering components as the scene data and the game's code use them, without a GL context.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"

using namespace pf;

namespace {

// Loads small JSON scenes into a fresh engine for each test and reads the rendering components
// back as plain data: looks, mesh descriptions, camera views and sky settings. A test writes and
// registers a scene with scene(), opens it through the engine, then fetches components by object
// path with at(). Much of what is checked is reached through static calls, such as the active
// lists, the main camera and the quality level. State that outlasts a scene therefore has to be
// reset: SetUp forgets the named materials, and the quality test puts the stock levels back.
class RenderComponents : public ::testing::Test {
 protected:
  // The running test's name is part of the path, so each test writes its scenes to a folder of its
  // own.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("pf-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::unique_ptr<Engine> engine;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    // Named materials survive a scene reload, so without this a change made by one test could show
    // up in a later test that uses the same name.
    SharedMaterial::forgetNamed();
    engine = std::make_unique<Engine>(EngineOptions{dir.string(), "", true});
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // The name serves both as the scene's name and as its file name, so it must be valid as a file
  // name. Call this before openScene() with the same name.
  void scene(const std::string& name, const std::string& json) {
    std::ofstream(dir / (name + ".json")) << json;
    engine->registerScene(name, {name + ".json", {}});
  }
  template <class T>
  T* at(const char* path) {
    // Gives null both when the path finds no object and when the object lacks the component, so a
    // failed lookup does not tell which of the two is missing.
    SceneObject* o = engine->find(path);
    return o ? o->get<T>() : nullptr;
  }
};

// The looks levels and vehicles author today, plus materials, cameras and skies.
const char* kLookScene = R"({"objects": [
  {"name": "Settings", "components": [{"type": "RenderSettings", "skybox": "/Skies/Night"}]},
  {"name": "Skies", "children": [{"name": "Night",
    "components": [{"type": "SkyMaterial", "preset": "Night", "stars": 0.5}]}]},
  {"name": "Paint", "components": [{"type": "Material", "materialName": "Test Paint", "color": "#ff0000"}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "box", "size": [60, 0.5, 60],
                                     "color": "#5b5f66", "texture": "asphalt"}]},
  {"name": "Car", "components": [{"type": "MeshRenderer", "mesh": "Car", "wheels": true, "material": "/Paint",
                                  "sortingOrder": 3}]},
  {"name": "Bus", "components": [{"type": "VehicleModel", "kind": "bus", "color": "#e67e22"}]},
  {"name": "Eye", "tag": "MainCamera", "position": [0, 2, -10],
   "components": [{"type": "Camera", "fieldOfView": 50, "depth": 1, "clearFlags": "Depth"}]},
  {"name": "Spare", "components": [{"type": "Camera", "depth": 5}]}
]})";

}  // namespace

TEST_F(RenderComponents, SceneDataAuthorsLooksCamerasAndSky) {
  scene("Looks", kLookScene);
  ASSERT_TRUE(engine->openScene("Looks"));

  MeshRenderer* ground = at<MeshRenderer>("Ground");
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->desc().kind, MeshKind::Box);
  EXPECT_EQ(ground->desc().size, Vec3(60, 0.5f, 60));
  EXPECT_EQ(ground->look().texture, "asphalt");
  // The look keeps the texture as the authored text; the kind is worked out from it by name.
  EXPECT_EQ(textureKindByName(ground->look().texture), TextureKind::Asphalt);

  MeshRenderer* car = at<MeshRenderer>("Car");
  EXPECT_EQ(car->look().color, Color(1, 0, 0, 1));  // from the shared material
  EXPECT_EQ(car->sortingOrder, 3);
  EXPECT_TRUE(car->desc().wheels);

  VehicleModel* bus = at<VehicleModel>("Bus");
  EXPECT_EQ(bus->bodyKind(), MeshKind::Bus);
  EXPECT_EQ(bus->wheelLayout().size(), 4u);

  // The tagged camera is the main one even though another has a higher depth.
  Camera* eye = at<Camera>("Eye");
  EXPECT_EQ(Camera::main(), eye);
  // The view combines the component's settings with the object's position, and the authored
  // "Depth" arrives as DepthOnly.
  CameraView v = eye->view();
  EXPECT_FLOAT_EQ(v.fov, 50);
  EXPECT_EQ(v.clear, CameraClear::DepthOnly);
  EXPECT_EQ(v.position, Vec3(0, 2, -10));

  // The skybox was authored as an object path, so this shows that it was resolved to the very
  // component on that object. The authored 0.5 stars then reach the environment.
  EXPECT_EQ(RenderSettings::sky(), at<SkyMaterial>("Skies/Night"));
  EXPECT_FLOAT_EQ(RenderSettings::environment().stars, 0.5f);

  // Ground and Car are the two mesh renderers. The bus is counted only in the vehicle list, and
  // both cameras count although just one is the main camera.
  EXPECT_EQ(MeshRenderer::active().size(), 2u);
  EXPECT_EQ(VehicleModel::active().size(), 1u);
  EXPECT_EQ(Camera::active().size(), 2u);
}

TEST_F(RenderComponents, NamesAreForgivingAndUnknownOnesFallBack) {
  struct Row {
    const char* name;
    std::optional<MeshKind> kind;
  };
  // Spaces and letter case do not matter, and some kinds answer to a second name: "smallCar" gives
  // Hatchback and "sedan" gives Car. An unknown name gives no value, not a default.
  const Row rows[] = {{"box", MeshKind::Box},
                      {"Sports Car", MeshKind::SportsCar},
                      {"smallCar", MeshKind::Hatchback},
                      {"sedan", MeshKind::Car},
                      {"FORKLIFT", MeshKind::Forklift},
                      {"spaceship", std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(meshKindByName(r.name), r.kind) << r.name;
  EXPECT_EQ(textureKindByName("Parking Bays"), TextureKind::ParkingBays);
  EXPECT_FALSE(textureKindByName("marble"));
  // These components belong to no object; setting the name field is enough for the lookup. Here
  // the component fills in the fallback that the bare lookup leaves out: Box for a mesh, Car for a
  // vehicle, None for weather.
  MeshRenderer r;
  r.mesh = "spaceship";
  EXPECT_EQ(r.desc().kind, MeshKind::Box);
  VehicleModel v;
  v.kind = "hovercraft";
  EXPECT_EQ(v.bodyKind(), MeshKind::Car);
  WeatherParticles w;
  for (auto [kind, expect] :
       {std::pair{"Snow", Weather::Kind::Snow}, std::pair{"raining", Weather::Kind::Rain},
        std::pair{"hail", Weather::Kind::None}}) {
    w.kind = kind;
    EXPECT_EQ(w.weatherKind(), expect) << kind;
  }
}

// Only renderers and cameras that are enabled on objects active in the hierarchy are drawn.
TEST_F(RenderComponents, ActiveListsFollowActivationEnablingAndUnload) {
  scene("Looks", kLookScene);
  scene("Empty", R"({"objects": [{"name": "Nothing"}]})");
  ASSERT_TRUE(engine->openScene("Looks"));
  MeshRenderer* ground = at<MeshRenderer>("Ground");
  // Reads the list anew on each call and compares only pointers, so it also works for a renderer
  // that has just left the list.
  auto drawn = [&](MeshRenderer* r) {
    auto& a = MeshRenderer::active();
    return std::find(a.begin(), a.end(), r) != a.end();
  };
  ground->setEnabled(false);
  EXPECT_FALSE(drawn(ground));
  ground->setEnabled(true);
  EXPECT_TRUE(drawn(ground));
  engine->find("Ground")->setActive(false);
  EXPECT_FALSE(drawn(ground));
  engine->find("Ground")->setActive(true);
  // Ground is active again, so removing Car takes the list from two to one. No frame is stepped
  // before the check: the entry must be gone as soon as destroy() returns.
  engine->destroy(engine->find("Car"));
  EXPECT_EQ(MeshRenderer::active().size(), 1u);
  // Opening this scene unloads the first one, so the ground pointer must not be used from here on.
  ASSERT_TRUE(engine->openScene("Empty"));
  EXPECT_TRUE(MeshRenderer::active().empty());
  EXPECT_TRUE(VehicleModel::active().empty());
  EXPECT_TRUE(Camera::active().empty());
}

// A shared material's change shows on every renderer using it and lasts for the run; a renderer's
// own colour change swaps only that renderer's look.
TEST_F(RenderComponents, SharedMaterialsChangeEveryUserAndLastTheRun) {
  scene("Road", R"({"objects": [
    {"name": "Road Material",
     "components": [{"type": "Material", "materialName": "Road", "texture": "Asphalt"}]},
    {"name": "A", "components": [{"type": "MeshRenderer", "material": "/Road Material"}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "material": "/Road Material"}]}
  ]})");
  ASSERT_TRUE(engine->openScene("Road"));
  // The way the game reaches it: the operation by name with a colour, as the garage recolours.
  Behaviour* material = at<SharedMaterial>("Road Material");
  // The operation is looked up by its string name, so renaming it would compile and fail only when
  // run.
  material->classInfo().op("SetTexture")->call(*material, Arg::ofString("Snow"));
  EXPECT_EQ(at<MeshRenderer>("A")->look().texture, "Snow");
  EXPECT_EQ(at<MeshRenderer>("B")->look().texture, "Snow");

  MeshRenderer* a = at<MeshRenderer>("A");
  a->classInfo().op("SetColor")->call(*a, Arg::ofColor({0, 0, 1, 1}));
  EXPECT_EQ(a->look().color, Color(0, 0, 1, 1));
  EXPECT_EQ(a->look().texture, "Snow");  // kept what it showed
  EXPECT_EQ(at<MeshRenderer>("B")->look().color, Color::white());

  ASSERT_TRUE(engine->openScene("Road"));  // a reload: fresh objects, the same named material
  EXPECT_EQ(at<MeshRenderer>("A")->look().texture, "Snow");
  // The blue belonged to the old renderer and went with it, while the texture set on the shared
  // material stayed. Components are fetched again after the reload because the earlier pointers
  // refer to the previous objects.
  EXPECT_EQ(at<MeshRenderer>("A")->look().color, Color::white());
}

TEST_F(RenderComponents, TheSkyBelongsToTheScene) {
  scene("Night", kLookScene);
  scene(
      "Plain",
      R"({"objects": [{"name": "Day", "components": [{"type": "SkyMaterial", "preset": "Dusk"}]}]})");
  ASSERT_TRUE(engine->openScene("Night"));
  EXPECT_GT(RenderSettings::environment().stars, 0);
  // This scene does contain a SkyMaterial, but nothing selects it, so its Dusk preset must stay
  // unused until setSky() is called. The night sky must not carry over either.
  ASSERT_TRUE(engine->openScene("Plain"));
  EXPECT_EQ(RenderSettings::sky(), nullptr);  // no RenderSettings here: the day sky
  EXPECT_EQ(RenderSettings::environment().skyTop, Environment::day().skyTop);
  RenderSettings::setSky(at<SkyMaterial>("Day"));  // the weather changes it
  EXPECT_EQ(RenderSettings::environment().skyHorizon, Environment::dusk().skyHorizon);
}

TEST_F(RenderComponents, QualityLevelsClampAndCanBeAuthored) {
  const int stock = static_cast<int>(defaultQualityLevels().size());
  EXPECT_EQ(QualitySettings::level(), QualitySettings::kDefaultLevel);
  // Out-of-range levels are clamped, not refused: 99 becomes the last index and -3 becomes 0.
  QualitySettings::setLevel(99);
  EXPECT_EQ(QualitySettings::level(), stock - 1);
  QualitySettings::setLevel(-3);
  EXPECT_EQ(QualitySettings::level(), 0);
  // A level above 1 is also needed for the next step, where a list of two entries must pull it
  // down to 1.
  QualitySettings::setLevel(3);
  EXPECT_TRUE(QualitySettings::current().shadows);
  auto level = [](const char* name, bool shadows) {
    QualityLevel q;
    q.name = name;
    q.shadows = shadows;
    return q;
  };
  QualitySettings::setLevels({level("Off", false), level("On", true)});
  EXPECT_EQ(QualitySettings::level(), 1);  // kept within the shorter list
  EXPECT_EQ(QualitySettings::current().name, "On");
  // An empty list would leave no valid index for the current level, so the two authored levels
  // stay in place.
  QualitySettings::setLevels({});  // refused
  EXPECT_EQ(QualitySettings::levels().size(), 2u);
  // The levels are static and would leak into later tests. The list goes back before the level,
  // because setLevel() clamps to the list in force and the two-entry one would cap it at 1.
  QualitySettings::setLevels(defaultQualityLevels());
  QualitySettings::setLevel(QualitySettings::kDefaultLevel);
}

// Wheels roll with the distance driven and the front ones steer into the turn.
TEST_F(RenderComponents, VehicleWheelsRollAndSteerWithTheMotion) {
  SceneObject* car = engine->createObject("Car");
  auto* model = car->addBehaviour<VehicleModel>();
  model->kind = "smallCar";
  // The layout depends on the kind, so the radius is read only after the kind is set.
  float r = model->wheelLayout()[0].radius;
  model->update(1 / 60.0f);  // first call only takes the starting pose
  car->transform().setPosition({0, 0, 1});
  model->update(1 / 60.0f);
  // Rolling without slipping turns a wheel by distance over radius, in radians. For one unit
  // driven, a radius of 0.3 would give 3.33 radians, about 191 degrees.
  EXPECT_NEAR(model->spin(), 1 / r * kRad2Deg, 0.01f);
  EXPECT_NEAR(model->steer(), 0, 1e-4f);
  // Turning right while driving forward: yaw grows, the front wheels turn right (positive).
  for (int i = 0; i < 60; ++i) {
    Transform& t = car->transform();
    // Each step turns 1.5 degrees and moves 0.2 units, so the 60 steps make one second of driving
    // at 12 units per second through a quarter turn.
    t.setEulerAngles({0, t.eulerAngles().y + 1.5f, 0});
    // The forward direction is read after the turn, so the car moves along its new heading. Both
    // changes come before update(), which works from the pose it finds.
    t.setPosition(t.position() + t.forward() * 0.2f);
    model->update(1 / 60.0f);
  }
  // The lower bound shows a clear steer to the right, and the upper one holds the wheels to 35
  // degrees at most.
  EXPECT_GT(model->steer(), 5);
  EXPECT_LE(model->steer(), 35);
  // The layout follows the kind even after the model has been updated: the truck has six wheels
  // where the bus above has four.
  model->kind = "truck";
  EXPECT_EQ(model->wheelLayout().size(), 6u);
}

// A camera's field of view is 1..179 degrees; 0, a negative, a half turn or more is refused with
// the scene, not drawn as a projection of NaN.
TEST_F(RenderComponents, FieldOfViewOutsideOneTo179IsRefused) {
  struct Row {
    const char* fov;
    bool loads;
  } rows[] = {{"0", false}, {"-90", false}, {"180", false}, {"1e30", false},
              {"0.5", false}, {"1", true},  {"179", true},  {"60", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fov);
    scene("Fov", std::string(R"({"objects": [{"name": "Eye", "components": [{"type": "Camera",
        "fieldOfView": )") + row.fov + "}]}]}");
    EXPECT_EQ(engine->openScene("Fov"), row.loads);
  }
}

// A lamp that holds its first pose for half a second counts as still (its light goes into the lamp
// map); a light that ever moves, a headlight on a car, never does again, even parked.
TEST_F(RenderComponents, OnlyALightThatNeverMovedCountsAsStill) {
  SceneObject* lamp = engine->createObject("Lamp");
  lamp->transform().setPosition({2, 5, 0});
  auto* lampLight = lamp->addBehaviour<Light>();
  SceneObject* car = engine->createObject("Car");
  SceneObject* head = car->createChild("Headlight");
  head->transform().setLocalPosition({0, 1, 2});
  auto* headLight = head->addBehaviour<Light>();
  auto look = [](Light* l) {
    return l->pose.seen(l->transform().version(), l->transform().position(),
                        l->transform().forward());
  };
  int frame = 0;
  auto frames = [&](int n) {
    bool lampStill = false, headStill = false;
    for (int i = 0; i < n; ++i, ++frame) {
      if (frame == 40) car->transform().setPosition({0, 0, 3});  // drives off once
      if (frame >= 40 && frame < 45) car->transform().setPosition({0, 0, 3.0f + frame});
      lampStill = look(lampLight), headStill = look(headLight);
    }
    return std::pair{lampStill, headStill};
  };
  EXPECT_EQ(frames(29), std::pair(false, false));  // not yet half a second
  EXPECT_EQ(frames(1), std::pair(true, true));     // the car has not moved yet either
  EXPECT_EQ(frames(15), std::pair(true, false));   // it moved
  EXPECT_EQ(frames(100), std::pair(true, false));  // parked again: still per pixel
  // Written to without moving (the same pose set again) is still still.
  lamp->transform().setPosition({2, 5, 0});
  EXPECT_EQ(frames(1), std::pair(true, false));
}
