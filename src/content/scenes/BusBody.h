#pragma once
// The bus body modeller: a side profile (rounded nose and tail, a raked and curved
// windscreen, rounded roof corners, wheel arches cut round the axles) extruded across the
// width with rounded edges, and the window panes laid on its sides. Every surface carries
// livery coordinates (LiveryTexture.h), so the body and glass materials take a picture.
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <vector>

namespace lj::content {

struct BusShape {
    float width = 2.5f;
    float bottom = 0.35f, top = 3.35f;   // skirt's lower edge and roof
    float front = 6.2f, rear = -5.8f;
    float noseRadius = 0.2f, tailRadius = 0.15f;          // lower corners in the side profile
    float roofFrontRadius = 0.3f, roofRearRadius = 0.25f; // upper corners in the side profile
    float roofRadius = 0.15f;   // the roof's edges across the width
    float bevel = 0.05f;        // every other edge
    float rake = 0.3f;          // how far the windscreen's top lies behind its foot
    float bulge = 0.05f;        // the windscreen's forward curve at its middle
    float rearRake = 0.05f;
    float windscreenLo = 1.6f;  // the windscreen's foot
    float windscreenHi = 3.0f;  // its top edge; above it the destination board
    float rearGlassLo = 2.f, rearGlassHi = 3.f;  // the rear window (none when lo >= hi)
    // The wheel arches: axles' z, their centre height and the cut's radius.
    std::vector<float> axles;
    float wheelCentre = 0.5f, archRadius = 0.6f;
};

// One side window: from `zFront` back to `zRear` between two heights; its top follows
// the windscreen's rake where the profile is lower.
struct WindowPane {
    int side = -1;
    float zFront = 0.f, zRear = 0.f, lo = 0.f, hi = 0.f;
};

class BusBody {
public:
    explicit BusBody(const BusShape& s, int detail = 2);
    // Sub-meshes: 0 the painted shell, 1 the windscreen and rear window, 2 the dark arches
    // and underside.
    std::shared_ptr<Mesh> shell(const char* name) const;
    // The side windows as one mesh (the glass material's).
    std::shared_ptr<Mesh> panes(const char* name, const std::vector<WindowPane>& list) const;
    // A slab lying on a side and cut to the body's outline, so that it never stands out
    // beyond the roof's edge, the windscreen's rake or a wheel arch: a door leaf, its
    // window, the dark doorway behind it. Its outer face lies at x = side × (width/2 +
    // out) and it is `thick` deep toward the body; it spans z0..z1 and y0..y1, its top kept
    // `topGap` below the outline; `band` > 0 keeps only the top `band` of it (the rail
    // over a door's window, following a sloping edge). Vertices are moved by -origin so
    // that it can hang on a pivot there. `outerOnly`: just the outer face (glass, clear
    // from inside). Null when nothing of it is left inside the outline.
    struct Slab {
        int side = -1;
        float z0 = 0.f, z1 = 0.f, y0 = 0.f, y1 = 0.f;
        float out = 0.03f, thick = 0.03f;
        float topGap = 0.04f, band = 0.f;
        bool outerOnly = false;
    };
    std::shared_ptr<Mesh> slab(const char* name, const Slab& s, const Vector3& origin) const;
    // The profile's top at z, on the sides' faces (inset by the edges' rounding).
    float sideTop(float z) const;
    // Its bottom at z: the skirt, or the arch where a wheel is.
    float sideBottom(float z) const;
    // The profile's front at height y: how far forward the body reaches there.
    float frontAt(float y) const;
    const BusShape& shape() const { return s_; }
    Vector2 sideUv(int side, float z, float y) const;

private:
    struct Pt {
        float z, y;
        bool arch = false;
    };
    BusShape s_;
    int detail_;
    std::vector<Pt> outline_;        // counter-clockwise with z to the right, y up
    std::vector<Vector2> normals_;   // outward, per point (z, y)
    std::vector<float> radius_;      // each point's edge rounding
    std::vector<Vector2> inset_;     // the side face's outline
};

}  // namespace lj::content
