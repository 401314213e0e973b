// The garage's stat meter: a bar, a two-layer bar or a row of point marks for a value 0..100.
// It keeps no value of its own; each SetValue draws from the value given.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace pf {
class Text;
}

class iDetail : public pf::Behaviour {
 public:
  enum class DetailType {
    SingleBar = 0,
    DoubbleBar = 1,
    SingleBarWithText = 2,
    DoubbleBarWithText = 3,
    OnlyText = 4,
    PointBar = 5,
    PointBarWithText = 6,
  };

  DetailType detailType = DetailType::SingleBar;
  pf::Ref<pf::SceneObject> barOne;
  pf::Ref<pf::SceneObject> barTwo;
  pf::Ref<pf::Text> textMesh;
  std::vector<pf::Ref<pf::SceneObject>> points;
  float animationSpeed = 1.5f;

  void SetValue(float mValue);
  void Setvalue(const std::string& textValue);
  // Each mark stands for 10 points: round(v) / 10 marks, capped at the number of marks.
  void setPointBar(float mValue);

  void onCreate() override;
  static void describe(pf::ClassBuilder<iDetail>& c);
};
