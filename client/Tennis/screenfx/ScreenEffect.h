#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <vector>

class IKepEngine;
class IKepStream;
class IKepTextureHandle;

// One frame of a screen effect: a rectangle of one of the effect's textures over the whole
// screen, reaching its alpha over its duration.
struct ScreenEffectFrame
{
    int32_t m_texture = -1;
    RECT m_source = { 0, 0, 0, 0 };
    float m_duration = 0.0f;
    float m_alpha = 1.0f;
    int32_t m_sound = -1;
};

// An effect owns its textures: they are released with it.
struct ScreenEffect
{
    static constexpr int kTextureLimit = 16;

    ScreenEffect() = default;
    ~ScreenEffect();
    ScreenEffect(const ScreenEffect&) = delete;
    ScreenEffect& operator=(const ScreenEffect&) = delete;

    std::vector<IKepTextureHandle*> m_textures;
    std::vector<ScreenEffectFrame> m_frames;
};

// The effect of an encrypted setting file (its extension read as "set"); null when the file does
// not open or does not parse. Its textures come from engine (none without one: frames then draw
// untextured).
ScreenEffect* LoadScreenEffect(const char* path, IKepEngine* engine);
// The effect of one setting file's text; null without a parser or a "Default" section.
ScreenEffect* ParseScreenEffect(IKepStream* stream, IKepEngine* engine);
