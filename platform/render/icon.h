// The game's icon, drawn in code: a blue parking sign with a white P on a rounded square. The
// window shows it, and the build writes it as the installed icon (tools/make-icon).
#pragma once

#include "platform/render/image.h"

namespace pf {

// A square icon `size` pixels wide (16 and up), anti-aliased, transparent outside the sign.
Pixmap drawGameIcon(int size);

}  // namespace pf
