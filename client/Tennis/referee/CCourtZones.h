#pragma once

#include <d3dx9math.h>

// The court's zones against which a landing is judged: two alleys, two service boxes and the
// back court, each a rectangle on either half (the z > 0 one the half turn of the z < 0 one).
// One table for the process, written again by every referee made.
class CCourtZones
{
public:
    static constexpr int kZoneCount = 5;
    static constexpr float kSinglesSideline = 46.138f;
    static constexpr float kDoublesSideline = 60.66f;
    static constexpr float kBaseline = 120.62f;
    static constexpr float kServiceLine = 63.5f;

    CCourtZones() { Init(); }

    static void Init();
    // The first zone (0 to 4) holding the point's x and z, bounds included; -1 in none. Zones 0
    // and 1 come first, so the 0.001 overlap of alley and service box is the alley's.
    static int FindZone(const D3DXVECTOR3& point);
    // Out in no zone; in singles the alleys (zones 0 and 1) are out too.
    static bool IsOut(const D3DXVECTOR3& point, bool doubles);
    // Slot 0 to 6 along a court end: side 1 the z < 0 end, any other the z > 0 end.
    static void GetLineUpPosition(int side, int slot, D3DXVECTOR3* out, bool singles);

    struct Rect
    {
        D3DXVECTOR3 min;
        D3DXVECTOR3 max;
    };
    // Rectangle 0 on the z < 0 half, 1 on the z > 0 half.
    static const Rect& GetRect(int zone, int half);
};
