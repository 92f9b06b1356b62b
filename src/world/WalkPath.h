#pragma once
// Parallel traffic lanes laid along a road's control points. Cars read the lanes only
// through getNextPoint, getStartPoint and getPointsTotal.
#include "platform/core/Core.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace lj {

class WalkPath : public Behaviour {
public:
    enum class EnumDir : int32_t { JalurKiri = 0, JalurKanan = 1, Maju = 2, Mundur = 3 };
    static std::string_view DirName(EnumDir d);
    // The travel rule for lane `lane`: true when it runs toward higher point indices.
    static bool LaneForward(EnumDir d, int lane);

    int32_t numberOfWays = 2;
    float lineSpacing = 7.f;
    bool loopPath = false;
    EnumDir direction = EnumDir::JalurKiri;
    std::vector<Vector3> pathPoint;
    std::vector<Ref<GameObject>> pathPointTransform;
    std::vector<int32_t> pointLength = std::vector<int32_t>(2, 0);
    std::vector<bool> _forward;
    std::vector<std::vector<Vector3>> points;  // [lane][point], world space

    // Index 0 and the last index copy their neighbours; cars travel 1 .. length - 2.
    Vector3 getNextPoint(int w, int index) const;
    Vector3 getStartPoint(int w) const { return getNextPoint(w, 1); }
    int32_t getPointsTotal(int w) const;
    void DrawCurved(bool withDraw);

    unsigned callbacks() const override { return 0; }
    void Awake() override;

private:
    mutable bool warnedIndex_ = false;
};

}  // namespace lj
