/*
 * Steps the object's Image through a list of sprites; both operations move selectedImage and leave
 * the drawing to show().
 */
#include "game/ui/ChangeImageOnClick.h"

#include "platform/engine/registry_fields.h"
#include "platform/ui/controls.h"

void ChangeImageOnClick::ChangeImage() {
  if (Images.empty()) return;
  // With three sprites last is 2, so the index runs 0, 1, 2, 0.
  int last = int(Images.size()) - 1;
  // An index authored beyond the last one also lands on the first.
  selectedImage = selectedImage < last ? selectedImage + 1 : 0;
  show();
}

void ChangeImageOnClick::setDefaultImage() {
  selectedImage = 0;
  if (!Images.empty()) show();
}

void ChangeImageOnClick::show() {
  // Indexes without a check, so callers first rule out an empty list and bring the index into
  // range.
  if (auto* img = get<pf::Image>()) img->setSprite(Images[size_t(selectedImage)]);
}

void ChangeImageOnClick::describe(pf::ClassBuilder<ChangeImageOnClick>& c) {
  c.field("Images", &ChangeImageOnClick::Images);
  c.field("selectedImage", &ChangeImageOnClick::selectedImage).atLeast(0);
  c.op("ChangeImage", &ChangeImageOnClick::ChangeImage);
  c.op("setDefaultImage", &ChangeImageOnClick::setDefaultImage);
}
PF_REGISTER(ChangeImageOnClick)
