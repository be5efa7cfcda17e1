/*
 * Loads the screen effects into numbered slots, starts playing instances of them, moves those
 * instances through their frames and draws each over the whole screen. An instance refers to its
 * effect by slot number, so the two lists must be emptied together. LoadAll fills the slots and
 * sizes the shared sprite, Play adds an instance, Update changes its frame and alpha, and Render
 * draws it. An instance that reached its end is only marked by Update; Render takes it off the
 * list after drawing it.
 */
#include "client/Tennis/screenfx/CScreenEffectMgr.h"

#include "client/Tennis/match/IMatchSound.h"
#include "client/gui/windows/IGuiSystem.h"
#include "engine/include/IKepEngine.h"

namespace
{

// Serves two checks: Play takes a shorter first frame as a mere starting alpha, and Advance does
// not divide by a duration this small.
constexpr float kInstantFrame = 0.0001f;

void PlaySound(int32_t sound)
{
    if (sound != -1)
        GetMatchSound()->PlayEffectSound(sound, false);
}

}

const char* const CScreenEffectMgr::kFiles[2] = { "Res/Effect/Screen/ScreenEff0.ini",
                                                  "Res/Effect/Screen/ScreenEff1.ini" };

CScreenEffectMgr& CScreenEffectMgr::GetInstance()
{
    static CScreenEffectMgr instance;
    return instance;
}

CScreenEffectMgr::~CScreenEffectMgr()
{
    Clear();
}

void CScreenEffectMgr::LoadAll()
{
    // Without this a second load would append its effects after the old ones and shift their
    // numbers.
    Clear();
    IKepEngine* engine = GetGuiEngine();
    for (const char* file : kFiles)
        Add(LoadScreenEffect(file, engine));
    int width = 0;
    int height = 0;
    if (engine != nullptr)
        engine->GetScreenSize(&width, &height);
    // A new sprite: nothing of the last match's texture coordinates stays on it.
    m_sprite = CSprite2D();
    m_sprite.SetPosition(0.0f, 0.0f);
    m_sprite.SetSize(static_cast<float>(width), static_cast<float>(height));
}

void CScreenEffectMgr::Clear()
{
    // Instances go first because they index m_effects; dropping the effects then releases their
    // textures.
    m_playing.clear();
    m_effects.clear();
}

void CScreenEffectMgr::Add(ScreenEffect* effect)
{
    m_effects.emplace_back(effect);
}

const ScreenEffect* CScreenEffectMgr::GetEffect(int index) const
{
    return index >= 0 && index < GetEffectCount() ? m_effects[static_cast<size_t>(index)].get() : nullptr;
}

float CScreenEffectMgr::GetPlayingAlpha(int index) const
{
    return index >= 0 && index < GetPlayingCount() ? m_playing[static_cast<size_t>(index)].m_alpha : 0.0f;
}

void CScreenEffectMgr::Play(int effect)
{
    const ScreenEffect* played = GetEffect(effect);
    // Advance and Render read a frame without checking for one, so an effect with no frames must
    // not get into the list.
    if (played == nullptr || played->m_frames.empty())
        return;
    Instance instance;
    instance.m_effect = effect;
    const ScreenEffectFrame& first = played->m_frames[0];
    // An instant first frame only sets the alpha the fade starts from. With frame 0 at alpha 0 and
    // duration 0, play begins in frame 1 and fades up from 0.
    if (first.m_duration < kInstantFrame)
    {
        instance.m_alpha = first.m_alpha;
        PlaySound(first.m_sound);
        // One instance starts at most one frame's sound; the flag keeps Advance from starting
        // another.
        instance.m_soundPlayed = true;
        instance.m_frame = played->m_frames.size() >= 2 ? 1 : 0;
    }
    m_playing.push_back(instance);
}

// Works on the time gathered by earlier calls and adds the new seconds last, so a frame is first
// evaluated at time 0. A call moves on by one frame at most, and time beyond a frame's duration is
// dropped.
void CScreenEffectMgr::Advance(Instance* instance, float seconds) const
{
    const std::vector<ScreenEffectFrame>& frames = m_effects[static_cast<size_t>(instance->m_effect)]->m_frames;
    const int last = static_cast<int>(frames.size()) - 1;
    const int before = instance->m_frame;
    if (instance->m_time >= frames[static_cast<size_t>(instance->m_frame)].m_duration)
    {
        ++instance->m_frame;
        instance->m_time = 0.0f;
    }
    // Stepping back to the last frame keeps the index valid for the final drawing in Render.
    if (instance->m_frame > last)
    {
        instance->m_frame = last;
        instance->m_finished = true;
    }
    const int frame = instance->m_frame;
    if (frame != before && !instance->m_soundPlayed)
    {
        instance->m_soundPlayed = true;
        PlaySound(frames[static_cast<size_t>(frame)].m_sound);
    }
    // A finished effect shows its frame's exact alpha, and a single frame has no earlier alpha to
    // blend from.
    if (instance->m_finished || last == 0)
    {
        instance->m_alpha = frames[static_cast<size_t>(frame)].m_alpha;
    }
    else
    {
        // Frame 0 blends from its own alpha and so stays constant. In frame 1, going from alpha 0
        // to 1 over 2 seconds, a time of 0.5 gives a fraction of 0.25 and an alpha of 0.25.
        const float from = frames[static_cast<size_t>(frame > 0 ? frame - 1 : 0)].m_alpha;
        const float to = frames[static_cast<size_t>(frame)].m_alpha;
        // Kept: the durations before the previous frame come off the time in this frame.
        float before = 0.0f;
        for (int index = 0; index < frame - 1; ++index)
            before += frames[static_cast<size_t>(index)].m_duration;
        const float duration = frames[static_cast<size_t>(frame)].m_duration;
        const float fraction = duration <= kInstantFrame ? 0.0f : (instance->m_time - before) / duration;
        instance->m_alpha = from + (to - from) * fraction;
    }
    instance->m_time += seconds;
}

void CScreenEffectMgr::Update(float seconds)
{
    for (Instance& instance : m_playing)
        Advance(&instance, seconds);
}

void CScreenEffectMgr::Render()
{
    // Nothing playing leaves every screen's drawing states alone.
    if (m_playing.empty())
        return;
    Sprite2DBegin();
    IKepEngine* engine = GetGuiEngine();
    IDirect3DDevice9* device = engine != nullptr ? engine->GetDevice() : nullptr;
    if (device != nullptr)
    {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }
    for (const Instance& instance : m_playing)
    {
        const ScreenEffect& effect = *m_effects[static_cast<size_t>(instance.m_effect)];
        const ScreenEffectFrame& frame = effect.m_frames[static_cast<size_t>(instance.m_frame)];
        // A texture number outside the effect's list draws untextured.
        const bool textured = frame.m_texture >= 0 && frame.m_texture < static_cast<int32_t>(effect.m_textures.size());
        m_sprite.SetSourceRect(frame.m_source);
        m_sprite.SetAlpha(instance.m_alpha);
        m_sprite.Render(textured ? effect.m_textures[static_cast<size_t>(frame.m_texture)] : nullptr);
    }
    Sprite2DEnd();
    // Removal waits until after the drawing so that the last frame is still seen; erasing in place
    // keeps the others in start order.
    for (auto it = m_playing.begin(); it != m_playing.end();)
        it = it->m_finished ? m_playing.erase(it) : it + 1;
}
