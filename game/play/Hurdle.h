// An obstacle (cone, barrel, barrier). The first solid contact of anything starts it blinking
// between its warning and normal looks every 0.7 s, for as long as it exists.
#pragma once

#include "platform/engine/engine.h"

class Hurdle : public pf::Behaviour {
 public:
  pf::Color redMaterial{0.9f, 0.12f, 0.1f, 1};
  pf::Color whiteMaterial{0.95f, 0.95f, 0.95f, 1};
  bool switchMat = false;
  bool blink = false;

  // The look the mesh shows now; the normal one until the first blink step.
  pf::Color material() const { return material_; }

  void Blink();
  void onCreate() override;
  void onCollision(pf::SceneObject& other) override;
  static void describe(pf::ClassBuilder<Hurdle>& c);

 private:
  void setMaterial(const pf::Color& m);
  pf::Color material_{0.95f, 0.95f, 0.95f, 1};
};
