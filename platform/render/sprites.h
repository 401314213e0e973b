// UI sprites drawn in code: shapes for buttons and panels, a steering wheel, arrows and icons.
//
// Most sprites are white with soft edges so a UI image's colour tints them; the coin, gold and star
// carry their own colours. Sprites with a border (9-slice) stretch without blurring their corners.
#pragma once

#include <optional>
#include <string_view>

#include "platform/render/image.h"

namespace pf {

enum class Sprite {
  White,
  Circle,
  Ring,
  RoundedRect,
  Button,
  Panel,
  SteeringWheel,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  Pause,
  Play,
  Coin,
  Gold,
  Lock,
  Star,
  Check,
  Cross,
  Home,
  Restart,
  Settings,
  SoundOn,
  SoundOff,
  Pedal,
  Brake,
  Clock,
  Heart,
  Camera,
  StarOutline,
  Count
};

struct SpriteInfo {
  std::string_view name;
  int size;    // square, in pixels
  int border;  // 9-slice border in pixels, 0 = plain stretch
};

const SpriteInfo& spriteInfo(Sprite s);
std::optional<Sprite> spriteFromName(std::string_view name);
Pixmap generateSprite(Sprite s);

}  // namespace pf
