#pragma once
// Everything of the engine core in one include.
#include "platform/core/Engine.h"
#include "platform/math/Math.h"
