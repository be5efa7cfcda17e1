/*
 * Gives the match its view of the maps through a hand-down holder. Until real maps are set, a
 * fallback object answers every question with false, null or zero and ignores every command, so
 * match code can run without a map.
 */
#include "client/Tennis/match/IMatchMaps.h"

#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"

namespace
{

class NoMatchMaps : public IMatchMaps
{
public:
    bool IsInHouse() override { return Trace(), false; }
    bool IsCurrentMapTown() override { return Trace(), false; }
    bool GetTileGridSize(int* width, int* height) override
    {
        // The sizes are written even though the answer is false, so a caller that skips the result
        // reads zeros and not stale values.
        Trace();
        *width = 0;
        *height = 0;
        return false;
    }
    bool GetWorldSize(float* width, float* depth) override
    {
        Trace();
        *width = 0.0f;
        *depth = 0.0f;
        return false;
    }
    void LoadMapResources() override { Trace(); }
    void ClearMapResources() override { Trace(); }
    void ClearFloatingNumbers() override { Trace(); }
    void UpdateFloatingNumbers(float) override { Trace(); }
    void RenderFloatingNumbers() override { Trace(); }
    void AddFloatingNumber(int, float, float, int, bool) override { Trace(); }
    IMatchMapCharacter* GetLocalMapCharacter() override { return Trace(), nullptr; }
    void LoadTalkScripts(const char*) override { Trace(); }
    void ClearTalkScripts() override { Trace(); }

private:
    // One flag serves all the methods, so calls repeated each frame, such as the floating numbers'
    // update, do not flood the trace.
    void Trace()
    {
        if (!m_traced)
            KepTraceA("The match asked the maps before they were handed down: no map.\n");
        m_traced = true;
    }

    bool m_traced = false;
};

NoMatchMaps g_noMaps;
HandedDown<IMatchMaps> g_maps("the match's maps", &g_noMaps);

}

IMatchMaps* GetMatchMaps()
{
    return g_maps.Get();
}

IMatchMaps* SetMatchMaps(IMatchMaps* maps)
{
    return g_maps.Set(maps);
}
