// Headers nearly every test includes, compiled once for all test programs (see CMakeLists.txt).
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
