/*
 * Sets up, runs, draws and tears down what the map mode's mini-games share: tree and fruit slots,
 * the hit/miss picture, the fishing bar and the rhythm game. Initialize comes first, as Update
 * does nothing until it has set m_active. ShowTreeResult starts the picture, Update fades it, and
 * Render draws it while m_resultState is not kResultNone. Shutdown frees the models and the
 * texture but leaves the manager ready for another Initialize.
 */
#include "client/MapMgr/minigame/fruit/GathererMgr.h"

#include "client/MapMgr/minigame/fruit/IGathererMaps.h"
#include "client/sound/CSoundManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"

GathererMgr* GathererMgr::GetInstance()
{
    static GathererMgr manager;
    return &manager;
}

GathererMgr::GathererMgr()
    : m_active(0), m_maps(GetNoGathererMaps()),
      m_resultTexture(nullptr), m_missRect{ 0, 0, 255, 255 }, m_hitRect{ 256, 0, 511, 255 }, m_resultState(kResultNone),
      m_resultFadeTime(0.0f), m_resultOffset{ -128.0f, -128.0f }
{
}

bool GathererMgr::CreateModels(IKepEngine* engine)
{
    // The first failure ends the work; models made before it stay with their slots, as nothing is
    // released here.
    for (ClientFruitTree& tree : m_trees)
    {
        if (!tree.Create(engine))
        {
            KepTraceA("Client Fruit Tree could not be created... \n");
            return false;
        }
    }
    for (ClientFruit& fruit : m_fruits)
    {
        if (!fruit.Create(engine))
        {
            KepTraceA("Client Fruit objects could not be created... \n");
            return false;
        }
    }
    return true;
}

void GathererMgr::Initialize(IKepEngine* engine, IGathererMaps* maps)
{
    m_maps = maps != nullptr ? maps : GetNoGathererMaps();
    if (!CreateModels(engine))
    {
        m_active = 0;
        return;
    }
    // A texture still held from an earlier set-up is used again; loading over it would lose that
    // reference.
    if (engine != nullptr && m_resultTexture == nullptr)
    {
        IKepTextureHandle* texture = nullptr;
        // 0 is success. On failure the texture stays null and the set-up still goes on to become
        // active.
        if (engine->CreateKepTextureFromFile(kResultTextureFile, 1, 0, D3DFMT_A8R8G8B8, &texture) == 0)
            m_resultTexture = texture;
    }
    m_missRect = RECT{ 0, 0, 255, 255 };
    m_hitRect = RECT{ 256, 0, 511, 255 };
    m_resultImage.SetSize(256.0f, 256.0f);
    m_resultImage.SetScale(0.5f);
    m_resultOffset[0] = -128.0f;
    m_resultOffset[1] = -128.0f;
    m_resultState = kResultNone;
    m_fishingBar.Setup(engine);
    m_taiko.Initialize(engine);
    m_active = 1;
}

void GathererMgr::Shutdown()
{
    for (ClientFruitTree& tree : m_trees)
    {
        tree.Disable();
        tree.Release();
    }
    for (ClientFruit& fruit : m_fruits)
    {
        fruit.SetActive(false);
        fruit.Release();
    }
    m_active = 0;
    if (m_resultTexture != nullptr)
        m_resultTexture->Release();
    m_resultTexture = nullptr;
    m_fishingBar.Release();
    m_taiko.Release();
    m_taiko.ResetPlay();
}

void GathererMgr::ResetForTests()
{
    Shutdown();
    m_fishingBar.Reset();
    m_resultState = kResultNone;
    m_resultFadeTime = 0.0f;
}

void GathererMgr::ShowTreeResult(bool hit)
{
    m_resultState = hit ? kResultHit : kResultMiss;
    m_resultImage.SetAlpha(1.0f);
    CSoundManager::GetInstance()->PlaySound(hit ? kHitSound : kMissSound, FALSE);
    // Restarting the clock gives a result that comes during a fade its own full second.
    m_resultFadeTime = 0.0f;
}

void GathererMgr::SetResultPosition(float x, float y)
{
    // With the offsets at -128, the point (400, 300) puts the image at (272, 72).
    m_resultImage.SetPosition(m_resultOffset[0] + x, m_resultOffset[1] + y - 100.0f);
}

void GathererMgr::Update(float seconds)
{
    if (!m_active)
        return;
    for (ClientFruitTree& tree : m_trees)
        tree.Update(seconds);
    for (ClientFruit& fruit : m_fruits)
        fruit.Update(seconds);
    if (m_resultState != kResultNone)
    {
        m_resultFadeTime += seconds;
        // After 0.25 s the alpha is 0.75. A frame that passes 1 s gives a negative alpha, but the
        // state is cleared in the same call, so Render does not draw it.
        m_resultImage.SetAlpha(1.0f - m_resultFadeTime);
        if (m_resultFadeTime >= 1.0f)
            m_resultState = kResultNone;
    }
    m_fishingBar.Update(seconds);
    m_taiko.Update(seconds);
}

void GathererMgr::Render()
{
    Sprite2DBegin();
    if (m_resultState != kResultNone)
    {
        m_resultImage.SetSourceRect(m_resultState == kResultHit ? m_hitRect : m_missRect);
        m_resultImage.Render(m_resultTexture);
    }
    m_fishingBar.Render();
    m_taiko.Render();
    Sprite2DEnd();
}
