#include "client/Tennis/referee/CCourtZones.h"

namespace
{

CCourtZones::Rect g_zones[CCourtZones::kZoneCount][2];

CCourtZones::Rect MakeRect(float minX, float minZ, float maxX, float maxZ)
{
    return { D3DXVECTOR3(minX, 0.0f, minZ), D3DXVECTOR3(maxX, 0.0f, maxZ) };
}

bool Contains(const CCourtZones::Rect& rect, const D3DXVECTOR3& point)
{
    return rect.min.x <= point.x && point.x <= rect.max.x && rect.min.z <= point.z && point.z <= rect.max.z;
}

}

void CCourtZones::Init()
{
    // Kept exactly: the 0.001 differences at the singles sidelines and the 0.319 overlap of the
    // service boxes decide edge landings.
    g_zones[0][0] = MakeRect(-60.66f, -120.62f, -46.139f, 0.0f);
    g_zones[0][1] = MakeRect(46.139f, 0.0f, 60.66f, 120.62f);
    g_zones[1][0] = MakeRect(46.138f, -120.62f, 60.66f, 0.0f);
    g_zones[1][1] = MakeRect(-60.66f, 0.0f, -46.139f, 120.62f);
    g_zones[2][0] = MakeRect(-46.138f, -63.5f, 0.319f, 0.0f);
    g_zones[2][1] = MakeRect(-0.319f, 0.0f, 46.138f, 63.5f);
    g_zones[3][0] = MakeRect(-0.319f, -63.5f, 46.139f, 0.0f);
    g_zones[3][1] = MakeRect(-46.138f, 0.0f, 0.319f, 63.5f);
    g_zones[4][0] = MakeRect(-46.138f, -120.62f, 46.138f, -63.5f);
    g_zones[4][1] = MakeRect(-46.138f, 63.5f, 46.138f, 120.62f);
}

int CCourtZones::FindZone(const D3DXVECTOR3& point)
{
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        if (Contains(g_zones[zone][0], point) || Contains(g_zones[zone][1], point))
            return zone;
    }
    return -1;
}

bool CCourtZones::IsOut(const D3DXVECTOR3& point, bool doubles)
{
    const int zone = FindZone(point);
    if (doubles)
        return zone == -1;
    return zone == -1 || zone == 0 || zone == 1;
}

void CCourtZones::GetLineUpPosition(int side, int slot, D3DXVECTOR3* out, bool singles)
{
    if (out == nullptr)
        return;
    const float left = singles ? -kSinglesSideline : -kDoublesSideline;
    const float right = singles ? kSinglesSideline : kDoublesSideline;
    const float width = right - left;
    // Kept: seven steps over the width and 10 in from the two outer slots, so the slots are not
    // symmetric.
    float x = left + static_cast<float>(slot) * (width / 7.0f);
    if (slot == 0)
        x += 10.0f;
    else if (slot == 6)
        x -= 10.0f;
    const float z = side == 1 ? -kBaseline - 25.0f : kBaseline + 25.0f;
    *out = D3DXVECTOR3(x, 0.0f, z);
}

const CCourtZones::Rect& CCourtZones::GetRect(int zone, int half)
{
    if (zone < 0 || zone >= kZoneCount)
        zone = 0;
    return g_zones[zone][half == 1 ? 1 : 0];
}

namespace
{
// The table holds its values before the first referee is made (the AI reads the bounds too).
const bool g_zonesWritten = (CCourtZones::Init(), true);
}
