// The one place that includes the OpenGL entry points (libepoxy resolves them for GLX and EGL).
#pragma once

#include <epoxy/gl.h>
