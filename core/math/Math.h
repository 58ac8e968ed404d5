#pragma once
// All shared value types and the plane geometry.
#include "core/math/Color.h"
#include "core/math/Geometry.h"
#include "core/math/MathUtil.h"
#include "core/math/Matrix.h"
#include "core/math/Parse.h"
#include "core/math/Quad.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
