/*
 * Plays the opening sequence as a state machine of steps 0 to 7. FrameMove adds the elapsed time
 * to the step timer, lets AdvanceStep move on when the time is up or a fade has ended, then calls
 * Draw, which picks what to show from the same step number. A skip key jumps to step 7 from any
 * earlier step. OnOpen loads the logos and effects and hides the cursor; OnClose releases them and
 * sets the normal cursor again. Without an engine nothing is loaded or drawn.
 */
#include "client/stages/CLogoStage.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/gui/windows/IGuiSystem.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/IKepTextureHandle.h"

#include <cstdio>

namespace
{

const int ScreenWidth = 1024;
const int ScreenHeight = 768;
// These are keyboard scan codes, not Windows virtual-key codes, where Escape would be 0x1B.
const int KeyEscape = 0x01;
const int KeySpace = 0x39;
const int KeyEnter = 0x1C;
// The resting step: AdvanceStep does nothing in it and the skip keys are ignored, so the change of
// stage is not asked for a second time.
const int LastStep = 7;
const int CursorNormal = 0;
const int CursorHidden = 3;
const int PathSize = 260;
const char MakerLogoName[] = "Res/GuiRes/Logo/Brindle/Logo_Brindle";

// Returns null when the texture does not load. PlaceLogo and Draw both test for that, and the
// sequence keeps its timing without the logo.
IKepTextureHandle* LoadLogo(IKepEngine* engine, const char* name)
{
    IKepTextureHandle* texture = nullptr;
    if (engine->CreateKepTextureFromFile(name, 1, 0, D3DFMT_A8R8G8B8, &texture) != 0)
        return nullptr;
    return texture;
}

}

CLogoStage::CLogoStage()
    : m_makerLogo(nullptr), m_publisherLogo(nullptr), m_step(0), m_introTime(0.0f), m_stepTimer(0.0f)
{
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
}

CLogoStage::~CLogoStage()
{
    ReleaseResources();
}

// Clears each pointer and the list after releasing, so OnOpen, OnClose and the destructor can all
// call it without releasing anything twice.
void CLogoStage::ReleaseResources()
{
    if (m_makerLogo != nullptr)
        m_makerLogo->Release();
    m_makerLogo = nullptr;
    if (m_publisherLogo != nullptr)
        m_publisherLogo->Release();
    m_publisherLogo = nullptr;
    for (IKepEffect* effect : m_introEffects)
    {
        if (effect != nullptr)
            effect->Release();
    }
    m_introEffects.clear();
}

void CLogoStage::LoadResources(IKepEngine* engine)
{
    const char* region = g_clientContext.GetRegionFolder(false);
    char path[PathSize];
    m_makerLogo = LoadLogo(engine, MakerLogoName);
    std::snprintf(path, sizeof(path), "Res/GuiRes/Logo/%s/LogoPub_%s", region, region);
    m_publisherLogo = LoadLogo(engine, path);
    // Counts down from 10, so intro10.eft comes first in the list and intro01.eft last; the
    // duration read below relies on that order.
    for (int number = IntroEffectCount; number >= 1; --number)
    {
        std::snprintf(path, sizeof(path), "Res/GuiRes/Title/%s/intro%02d.eft", region, number);
        // The engine leaves the out-parameter alone on failure: a failed effect stays null.
        IKepEffect* effect = nullptr;
        if (engine->CreateKepEffect(path, &effect) != 0)
            effect = nullptr;
        // A failed effect still takes its place as null, so the list is never empty when back() is
        // called; step 4 passes over the nulls.
        m_introEffects.push_back(effect);
    }
    IKepEffect* last = m_introEffects.back();
    // Never read from an effect that failed to load: no intro01, no intro time.
    m_introTime = last != nullptr ? last->GetDuration() * 1000.0f : 0.0f;
}

bool CLogoStage::OnOpen()
{
    ReleaseResources();
    IKepEngine* engine = GetGuiEngine();
    if (engine == nullptr)
        return true;
    LoadResources(engine);
    m_stepTimer = 0.0f;
    m_step = 0;
    m_fade.SetEngine(engine);
    m_fade.SetColor(CStageManager::FadeRed, CStageManager::FadeGreen, CStageManager::FadeBlue);
    engine->ResetFrameTimer();
    m_background.SetSize(static_cast<float>(ScreenWidth), static_cast<float>(ScreenHeight));
    m_background.SetPosition(0.0f, 0.0f);
    m_background.SetSourceRectXYWH(0, 0, ScreenWidth, ScreenHeight);
    m_background.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    PlaceLogo(&m_makerQuad, m_makerLogo);
    PlaceLogo(&m_publisherQuad, m_publisherLogo);
    // With a view angle of 0.698 radians (40 degrees), the visible height at distance 1055 is 2 *
    // 1055 * tan(20 degrees) = 768 units, and 1024 across at 4:3. On the plane z = 0, where the
    // intro effects are played, one unit therefore matches one pixel of the 1024 by 768 screen.
    // Changing the distance or the angle alone would rescale the effects.
    const D3DXVECTOR3 eye(0.0f, 0.0f, -1055.0f);
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&m_projection, 0.6981317f, 1.3333334f, 1.0f, 5000.0f);
    CStageManager::GetInstance()->SetCursorMode(CursorHidden);
    return true;
}

// Centres a logo at its own size: one of 512 by 256 goes to x = (1024 - 512) / 2 = 256 and y =
// (768 - 256) / 2 = 256. Without a texture or a known size the quad stays as it was.
void CLogoStage::PlaceLogo(CSprite2D* quad, IKepTextureHandle* texture)
{
    int width = 0;
    int height = 0;
    if (texture == nullptr || !GetGuiTextureSize(texture, &width, &height))
        return;
    quad->SetSize(static_cast<float>(width), static_cast<float>(height));
    quad->SetPosition(static_cast<float>((ScreenWidth - width) / 2), static_cast<float>((ScreenHeight - height) / 2));
    // Kept: one texel short on the right and bottom, as the logos were drawn for it.
    quad->SetSourceRectXYWH(0, 0, width - 1, height - 1);
}

void CLogoStage::OnClose()
{
    ReleaseResources();
    CStageManager::GetInstance()->SetCursorMode(CursorNormal);
}

bool CLogoStage::FrameMove(float elapsed)
{
    IKepEngine* engine = GetGuiEngine();
    if (engine == nullptr)
        return true;
    engine->EnableFog(false);
    engine->SetTransform(D3DTS_VIEW, &m_view);
    engine->SetTransform(D3DTS_PROJECTION, &m_projection);
    m_stepTimer += elapsed;
    if (IsSkipPressed())
    {
        // The sounds started in steps 2 and 4 may still be playing when the player skips.
        CSoundManager::GetInstance()->StopAllSounds();
        LeaveStage();
        NextStep(LastStep);
    }
    else
    {
        AdvanceStep(engine);
    }
    Draw(engine, elapsed);
    return true;
}

bool CLogoStage::IsSkipPressed() const
{
    IKepInput* input = CStageManager::GetInstance()->GetInput();
    if (input == nullptr || m_step == LastStep)
        return false;
    return input->IsKeyPressed(KeyEscape) || input->IsKeyPressed(KeySpace) || input->IsKeyPressed(KeyEnter);
}

// Restarts the timer with each change, so a wait in AdvanceStep counts from the start of its own
// step.
void CLogoStage::NextStep(int step)
{
    m_step = step;
    m_stepTimer = 0.0f;
}

void CLogoStage::StartFade(float seconds, int mode)
{
    m_fade.SetDuration(seconds);
    m_fade.Start(mode);
}

void CLogoStage::LeaveStage()
{
    ::ChangeStage(g_clientConfig.m_loginScreen != 0 ? CStageManager::StageLogin : CStageManager::StageCharSelect);
}

// Steps 1, 3 and 5 wait for time to pass, steps 2, 4 and 6 for the fade-out started just before
// them. The next picture is set up only once that fade has ended, so the change is not seen.
void CLogoStage::AdvanceStep(IKepEngine* engine)
{
    switch (m_step)
    {
    case 0:
        engine->ResetFrameTimer();
        StartFade(1.0f, CScreenFade::ModeIn);
        NextStep(1);
        break;
    case 1:
        // The 4000 ms include the one-second fade-in that step 0 started.
        if (m_stepTimer < LogoMilliseconds)
            break;
        StartFade(0.5f, CScreenFade::ModeOut);
        NextStep(2);
        break;
    case 2:
        if (m_fade.IsActive())
            break;
        StartFade(1.0f, CScreenFade::ModeIn);
        CSoundManager::GetInstance()->PlaySound(SoundPublisherDone, FALSE);
        NextStep(3);
        break;
    case 3:
        if (m_stepTimer < LogoMilliseconds)
            break;
        StartFade(1.0f, CScreenFade::ModeOut);
        NextStep(4);
        break;
    case 4:
        if (m_fade.IsActive())
            break;
        for (IKepEffect* effect : m_introEffects)
        {
            if (effect == nullptr)
                continue;
            const D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
            const D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f);
            engine->PlayEffect(effect, 1.0f, &position, &direction, nullptr, nullptr, 0);
        }
        CSoundManager::GetInstance()->PlaySound(SoundIntro, FALSE);
        NextStep(5);
        break;
    case 5:
        // Without intro01 the intro time is 0, the limit becomes -1 and this step ends at its
        // first check.
        if (m_stepTimer < m_introTime - 1.0f)
            break;
        StartFade(1.0f, CScreenFade::ModeOut);
        NextStep(6);
        break;
    case 6:
        if (m_fade.IsActive())
            break;
        LeaveStage();
        NextStep(LastStep);
        break;
    default:
        break;
    }
}

void CLogoStage::Draw(IKepEngine* engine, float elapsed)
{
    Sprite2DBegin();
    if (m_step <= 6)
        m_background.Render(nullptr);
    // Each logo stays up through its own fade-out step and gives way when the next fade-in starts.
    if ((m_step == 1 || m_step == 2) && m_publisherLogo != nullptr)
        m_publisherQuad.Render(m_publisherLogo);
    if ((m_step == 3 || m_step == 4) && m_makerLogo != nullptr)
        m_makerQuad.Render(m_makerLogo);
    Sprite2DEnd();
    // Step 4 starts the effects and moves to step 5 before Draw runs, so their first update falls
    // in the same frame.
    if (m_step >= 5)
        engine->UpdateAndRenderEffects();
    // Updated in every step, because steps 2, 4 and 6 wait for the fade to finish.
    m_fade.Update(elapsed);
}
