#pragma once
// Where a text sits in its box; shared by the 2-D text widgets and the 3-D text meshes.
namespace lj {
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
}  // namespace lj
