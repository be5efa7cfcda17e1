#include "client/Tennis/screenfx/CScreenEffectMgr.h"

#include "client/Tennis/IMatchSound.h"
#include "client/gui/windows/IGuiSystem.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepFactories.h"

#include <cstdio>

namespace
{

constexpr float kInstantFrame = 0.0001f;
// D3DX's "no filtering" on load.
constexpr int kNoFilter = 1;

void ReadTextures(IKepIniParser* ini, ScreenEffect* effect)
{
    IKepEngine* engine = GetGuiEngine();
    for (int index = 0; index < CScreenEffectMgr::kTextureLimit; ++index)
    {
        char key[16];
        std::snprintf(key, sizeof(key), "AddTexture%d", index);
        char file[256] = {};
        if (!ini->QueryString(key, file, sizeof(file)))
            return;
        // A texture that fails keeps its place: its frames draw untextured.
        IKepTextureHandle* texture = nullptr;
        if (engine == nullptr || engine->CreateKepTextureFromFile(file, 1, kNoFilter, D3DFMT_A8R8G8B8, &texture) != 0)
            texture = nullptr;
        effect->m_textures.push_back(texture);
    }
}

ScreenEffectFrame ReadFrame(IKepIniParser* ini)
{
    ScreenEffectFrame frame;
    unsigned texture = 0xFFFFFFFFu;
    ini->QueryUInt("TexID", &texture);
    frame.m_texture = static_cast<int32_t>(texture);
    ini->QueryFloat("Duration", &frame.m_duration);
    ini->QueryFloat("Alpha", &frame.m_alpha);
    unsigned sound = 0xFFFFFFFFu;
    ini->QueryUInt("Sound", &sound);
    frame.m_sound = static_cast<int32_t>(sound);
    int position[2] = { 0, 0 };
    ini->QueryIntArray("PixelPos", position, 2, ',');
    int size[2] = { 1, 1 };
    ini->QueryIntArray("PixelSize", size, 2, ',');
    frame.m_source.left = position[0];
    frame.m_source.top = position[1];
    // Widened: hostile sizes must not overflow the rectangle's arithmetic.
    const long long right = static_cast<long long>(position[0]) + size[0] - 1;
    const long long bottom = static_cast<long long>(position[1]) + size[1] - 1;
    frame.m_source.right = static_cast<LONG>(right > 0x7FFFFFFF ? 0x7FFFFFFF : (right < -0x7FFFFFFF ? -0x7FFFFFFF : right));
    frame.m_source.bottom = static_cast<LONG>(bottom > 0x7FFFFFFF ? 0x7FFFFFFF : (bottom < -0x7FFFFFFF ? -0x7FFFFFFF : bottom));
    return frame;
}

void PlaySound(int32_t sound)
{
    if (sound != -1)
        GetMatchSound()->PlayEffectSound(sound, false);
}

}

const char* const CScreenEffectMgr::kFiles[2] = { "Res/Effect/Screen/ScreenEff0.ini", "Res/Effect/Screen/ScreenEff1.ini" };

ScreenEffect::~ScreenEffect()
{
    for (IKepTextureHandle* texture : m_textures)
    {
        if (texture != nullptr)
            texture->Release();
    }
}

ScreenEffect* ParseScreenEffect(IKepStream* stream)
{
    if (stream == nullptr)
        return nullptr;
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini || !ini->SelectSection("Default"))
        return nullptr;
    std::unique_ptr<ScreenEffect> effect(new ScreenEffect);
    ReadTextures(ini.get(), effect.get());
    const int sections = ini->GetSectionCount();
    for (int index = 1; index < sections; ++index)
    {
        if (ini->SelectSectionByIndex(index))
            effect->m_frames.push_back(ReadFrame(ini.get()));
    }
    return effect.release();
}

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
    Clear();
    for (const char* file : kFiles)
    {
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(file, "set", nullptr));
        m_effects.emplace_back(stream ? ParseScreenEffect(stream.get()) : nullptr);
    }
    int width = 0;
    int height = 0;
    IKepEngine* engine = GetGuiEngine();
    if (engine != nullptr)
        engine->GetScreenSize(&width, &height);
    m_sprite.SetPosition(0.0f, 0.0f);
    m_sprite.SetSize(static_cast<float>(width), static_cast<float>(height));
}

void CScreenEffectMgr::Clear()
{
    m_playing.clear();
    m_effects.clear();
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
    if (played == nullptr || played->m_frames.empty())
        return;
    Instance instance;
    instance.m_effect = effect;
    const ScreenEffectFrame& first = played->m_frames[0];
    if (first.m_duration < kInstantFrame)
    {
        instance.m_alpha = first.m_alpha;
        PlaySound(first.m_sound);
        instance.m_soundPlayed = true;
        instance.m_frame = played->m_frames.size() >= 2 ? 1 : 0;
    }
    m_playing.push_back(instance);
}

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
    if (instance->m_finished || last == 0)
    {
        instance->m_alpha = frames[static_cast<size_t>(frame)].m_alpha;
    }
    else
    {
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
    for (auto it = m_playing.begin(); it != m_playing.end();)
        it = it->m_finished ? m_playing.erase(it) : it + 1;
}
