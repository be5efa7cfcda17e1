/*
 * Implements the engine's effect calls: it loads effects through the resource manager and hands
 * playing, stopping, grouping and drawing to the KepEffectManager singleton. The int methods
 * return 0 for success and 1 for failure, while PreloadEffect returns a bool. An effect has to be
 * created before it can be played, and UpdateAndRenderEffects moves and draws what is playing.
 */
#include "engine/scene/KepEngine.h"

#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/KepExports.h"
#include "engine/scene/effects/KepEffect.h"
#include "engine/scene/effects/KepEffectFile.h"
#include "engine/scene/effects/KepEffectManager.h"
#include "engine/scene/effects/KepTrailEffObj.h"
#include "engine/scene/textures/KepFileLoader.h"

#include <new>

int KepEngine::CreateKepEffect(const char* effectFile, IKepEffect** effect)
{
    // On failure *effect is left as it was: callers go by the result.
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (manager == nullptr || effectFile == nullptr || effect == nullptr)
        return 1;
    // Another kind's resource under the same entry would be taken for an effect.
    if (manager->FindLoader(effectFile) != &KepLoadEffect)
    {
        KepTraceA("KepEngine::CreateKepEffect: %s is not an effect file\n", effectFile);
        return 1;
    }
    KepResourceEntry* entry = manager->AcquireResource(effectFile, false);
    if (entry == nullptr)
    {
        KepTraceA("KepEngine::CreateKepEffect: %s did not load\n", effectFile);
        return 1;
    }
    KepEffect* made = static_cast<KepEffect*>(entry->m_resource);
    // Play looks the entry up again by this name to take its own reference, so it has to be the
    // name used for loading.
    made->SetName(effectFile);
    made->m_mesh.ResolveTextures(entry->m_directory);
    *effect = made;
    // Each successful call adds an entry to the list, also when the manager hands out an effect it
    // already had.
    m_effects.push_back(made);
    return 0;
}

bool KepEngine::PreloadEffect(const char* file)
{
    char path[PathSize];
    if (file == nullptr || !KepJoinPath(path, sizeof(path), m_workDirectory, file))
        return false;
    KepEffect* effect = nullptr;
    if (!KepFileLoader::GetInstance()->ReadEffectHeaderFile(path, m_workDirectory, &effect))
        return false;
    m_effects.push_back(effect);
    effect->Release();
    return true;
}

int KepEngine::PlayEffect(IKepEffect* effect, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                          const D3DXMATRIX* follow, int* id, int group)
{
    if (effect == nullptr)
    {
        // Ids start at 1, so 0 tells the caller that nothing plays.
        if (id != nullptr)
            *id = 0;
        return 1;
    }
    KepEffectManager::GetInstance()->Play(static_cast<KepEffect*>(effect), scale, position, direction, follow, id,
                                          group);
    return 0;
}

int KepEngine::StopEffect(int id)
{
    KepEffectManager::GetInstance()->Stop(id);
    return 0;
}

int KepEngine::StopAllEffects()
{
    KepEffectManager::GetInstance()->StopAll();
    return 0;
}

int KepEngine::UpdateAndRenderEffects()
{
    KepEffectManager* manager = KepEffectManager::GetInstance();
    // Milliseconds become seconds, slowed by the effect speed: a 16 ms frame at speed 0.5 advances
    // effects by 0.008 s.
    manager->UpdateAll(GetFrameTime() * 0.001f * m_effectSpeed);
    manager->RenderAll();
    return 0;
}

int KepEngine::SetEffectSpeed(float speed)
{
    // Effects can be slowed or frozen at 0, but not sped up or reversed: 2.5 becomes 1.
    m_effectSpeed = KepClampF(speed, 0.0f, 1.0f);
    return 0;
}

int KepEngine::SetEffectGroupRunning(int group, bool running)
{
    KepEffectManager::GetInstance()->SetGroupRunning(group, running);
    return 0;
}

int KepEngine::CreateKepTrail(int, IKepEffTrailObj** trail)
{
    if (trail == nullptr)
        return 1;
    *trail = new (std::nothrow) KepTrailEffObj(m_render);
    // The allocation does not throw, so running out of memory shows up as null and result 1.
    return *trail != nullptr ? 0 : 1;
}
