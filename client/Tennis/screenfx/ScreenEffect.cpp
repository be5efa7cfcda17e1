/*
 * Turns a setting file into a ScreenEffect: LoadScreenEffect opens the stream and
 * ParseScreenEffect reads it. The "Default" section lists the textures, and the sections after the
 * first give one frame each, in file order. The caller owns the returned effect, whose destructor
 * releases the textures.
 */
#include "client/Tennis/screenfx/ScreenEffect.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepFactories.h"

#include <cstdio>
#include <memory>

namespace
{

// D3DX's "no filtering" on load.
constexpr int kNoFilter = 1;

void ReadTextures(IKepIniParser* ini, IKepEngine* engine, ScreenEffect* effect)
{
    for (int index = 0; index < ScreenEffect::kTextureLimit; ++index)
    {
        // Keys run from AddTexture0 without gaps: the first one missing ends the list, even if
        // higher numbers follow.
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
    // All bits set becomes -1 in the signed cast, which Render treats as no texture; the sound
    // below uses the same start value for silence.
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
    // Right and bottom are the last pixel inside the rectangle: top 10 with height 5 gives bottom
    // 14.
    const long long bottom = static_cast<long long>(position[1]) + size[1] - 1;
    frame.m_source.right =
        static_cast<LONG>(right > 0x7FFFFFFF ? 0x7FFFFFFF : (right < -0x7FFFFFFF ? -0x7FFFFFFF : right));
    frame.m_source.bottom =
        static_cast<LONG>(bottom > 0x7FFFFFFF ? 0x7FFFFFFF : (bottom < -0x7FFFFFFF ? -0x7FFFFFFF : bottom));
    return frame;
}

}

ScreenEffect::~ScreenEffect()
{
    // Places kept for textures that failed to load hold null.
    for (IKepTextureHandle* texture : m_textures)
    {
        if (texture != nullptr)
            texture->Release();
    }
}

ScreenEffect* ParseScreenEffect(IKepStream* stream, IKepEngine* engine)
{
    if (stream == nullptr)
        return nullptr;
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini || !ini->SelectSection("Default"))
        return nullptr;
    // Held by a smart pointer until the end, so leaving early would also free the effect and its
    // textures.
    std::unique_ptr<ScreenEffect> effect(new ScreenEffect);
    ReadTextures(ini.get(), engine, effect.get());
    const int sections = ini->GetSectionCount();
    // Section 0 is not read as a frame.
    for (int index = 1; index < sections; ++index)
    {
        // A section that cannot be selected adds no frame, so later frames move up by one.
        if (ini->SelectSectionByIndex(index))
            effect->m_frames.push_back(ReadFrame(ini.get()));
    }
    return effect.release();
}

ScreenEffect* LoadScreenEffect(const char* path, IKepEngine* engine)
{
    if (path == nullptr)
        return nullptr;
    // The stream is needed only while parsing and is freed on return.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    return stream ? ParseScreenEffect(stream.get(), engine) : nullptr;
}
