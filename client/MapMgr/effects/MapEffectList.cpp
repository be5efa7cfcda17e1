/*
 * Loads effect files through the display engine and plays them by index. Load fills m_effects, and
 * Play takes an index into it. When the caller asks for the id of the running instance, Play also
 * records it in m_keptIds. Release gives the effects back and stops the recorded instances, and
 * Load begins with it, so loading twice does not pile up effects.
 */
#include "client/MapMgr/effects/MapEffectList.h"

#include "client/config/ClientLinks.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepExports.h"

#include <cstdio>

namespace
{

const char kEffectFolder[] = "Res/Effect/";
// The order must follow the enum in the header, as the position here becomes the index in
// m_effects.
const char* const kEffectNames[MapEffectList::EffectCount] = {
    "EftD/EF_Sword_Hit.Eft",
    "EftD/EF_Attack_Mark.Eft",
    "EftC/EF_Move_Mark.Eft",
};

}

MapEffectList* MapEffectList::GetInstance()
{
    static MapEffectList instance;
    return &instance;
}

const char* MapEffectList::GetEffectName(int index)
{
    return index >= 0 && index < EffectCount ? kEffectNames[index] : nullptr;
}

bool MapEffectList::Load()
{
    Release();
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr)
    {
        KepTraceA("The map's effects were asked for before the engine was handed down: none loaded.\n");
        return false;
    }
    for (const char* name : kEffectNames)
    {
        char path[260];
        std::snprintf(path, sizeof(path), "%s%s", kEffectFolder, name);
        IKepEffect* effect = nullptr;
        // Ending here keeps the indices true, as going on would move later effects down by one. If
        // the second file fails, only index 0 can be played.
        if (engine->CreateKepEffect(path, &effect) != 0 || effect == nullptr)
        {
            KepTraceA("The map effect \"%s\" did not load: the ones after it are not loaded either.\n", path);
            return false;
        }
        m_effects.push_back(effect);
    }
    return true;
}

bool MapEffectList::Play(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                         const D3DXMATRIX* follow, int* keptId)
{
    if (index < 0 || index >= GetLoadedCount())
        return false;
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr)
        return false;
    int id = 0;
    // A caller that passes no keptId leaves the id unrecorded, so Release does not stop that
    // instance.
    engine->PlayEffect(m_effects[static_cast<size_t>(index)], scale, position, direction, follow, &id, 0);
    if (keptId != nullptr)
    {
        *keptId = id;
        if (id != 0)
            m_keptIds.push_back(id);
    }
    return true;
}

void MapEffectList::Release()
{
    for (IKepEffect* effect : m_effects)
        effect->Release();
    m_effects.clear();
    IKepEngine* engine = GetDisplayEngine();
    if (engine != nullptr)
    {
        for (int id : m_keptIds)
            engine->StopEffect(id);
    }
    m_keptIds.clear();
}
