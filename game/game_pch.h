// Headers nearly every game behaviour includes, compiled once for the whole game library.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/controls.h"
