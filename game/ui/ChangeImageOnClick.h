// Cycles its own Image through a list of sprites; setDefaultImage goes back to the first.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

class ChangeImageOnClick : public pf::Behaviour {
 public:
  std::vector<std::string> Images;
  int selectedImage = 0;  // never negative (the scene loader refuses it)

  void ChangeImage();
  void setDefaultImage();
  static void describe(pf::ClassBuilder<ChangeImageOnClick>& c);

 private:
  void show();
};
