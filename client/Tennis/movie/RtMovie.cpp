/*
 * Reads a movie script in INI form into an RtMovie, and makes or frees the engine objects its
 * actors need. Parsing comes first and needs no engine: the "Default" section fills the movie, and
 * the sections after the first become actors with their steps. LoadActors later turns the stored
 * paths into models, attachments and effects, and looks up their bones. The actors own those raw
 * pointers, so Release gives them back and both destructors end there.
 */
#include "client/Tennis/movie/RtMovie.h"

#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"

#include <cstdio>
#include <cstring>

namespace
{

// Step keys run from Add_Ani_0 to Add_Ani_15; higher numbers are not looked up.
constexpr int kStepLimit = 16;

void ReadDefault(IKepIniParser* ini, RtMovie* movie)
{
    unsigned mainModel = 0;
    ini->QueryUInt("MainActor", &mainModel);
    // The local starts at 0, so a query that writes nothing leaves the movie with 0, not the -1
    // the class starts with.
    movie->m_mainModel = static_cast<int32_t>(mainModel);
    ini->QueryFloat("TotalTime", &movie->m_totalTime);
    ini->QueryFloat("BallHitTime", &movie->m_ballHitTime);
    ini->QueryString("Camera", movie->m_camera, sizeof(movie->m_camera));
    unsigned itemRender = 1;
    ini->QueryUInt("ItemRender", &itemRender);
    movie->m_itemRender = itemRender != 0;
}

void ReadSteps(IKepIniParser* ini, RtMovieActor* actor)
{
    for (int index = 0; index < kStepLimit; ++index)
    {
        char key[16];
        std::snprintf(key, sizeof(key), "Add_Ani_%d", index);
        float values[3] = {};
        // The first number without values ends the list, so a gap hides what follows: with keys 0,
        // 1 and 3, step 3 is not read. Zeros stand in for values the line leaves out.
        if (ini->QueryFloatArray(key, values, 3, ',') <= 0)
            return;
        RtMovieStep step;
        step.m_time = values[0];
        step.m_start = values[1] < 0.0f ? 0.0f : (values[1] > 1.0f ? 1.0f : values[1]);
        // A NaN or a value past int's range would be undefined to truncate: it reads as motion 0.
        step.m_id = values[2] > -2147483648.0f && values[2] < 2147483648.0f ? static_cast<int32_t>(values[2]) : 0;
        actor->m_steps.push_back(step);
    }
}

void ReadActor(IKepIniParser* ini, RtMovieActor* actor)
{
    unsigned main = 0;
    ini->QueryUInt("MainActor", &main);
    actor->m_main = main != 0;
    ini->QueryString("Path", actor->m_path, sizeof(actor->m_path));
    // Case-sensitive, and ".Eft" wins over ".dat".
    actor->m_kind =
        std::strstr(actor->m_path, ".Eft") != nullptr ? RtMovieActor::kKindEffect : RtMovieActor::kKindModel;
    ini->QueryInt("Sound", &actor->m_sound);
    float show[2] = {};
    if (ini->QueryFloatArray("ShowTime", show, 2, ',') > 0)
    {
        actor->m_showStart = show[0];
        actor->m_showEnd = show[1];
    }
    ini->QueryFloat("WaitTime", &actor->m_waitTime);
    unsigned posType = 0;
    if (ini->QueryUInt("PosType", &posType))
    {
        actor->m_posType = static_cast<int32_t>(posType);
        float offset[3] = {};
        // Types other than 1 and 3 keep a zero offset, even when the section has a Position.
        if ((posType == 1 || posType == 3) && ini->QueryFloatArray("Position", offset, 3, ',') > 0)
            actor->m_offset = D3DXVECTOR3(offset[0], offset[1], offset[2]);
    }
    ReadSteps(ini, actor);
    ini->QueryString("AttachPath", actor->m_attachPath, sizeof(actor->m_attachPath));
    ini->QueryString("AttachBone", actor->m_attachBone, sizeof(actor->m_attachBone));
    ini->QueryFloat("Scale", &actor->m_scale);
    ini->QueryFloat("ShadowSize", &actor->m_shadowSize);
    ini->QueryString("ShadowBone", actor->m_shadowBone, sizeof(actor->m_shadowBone));
}

}

RtMovieActor::~RtMovieActor()
{
    Release();
}

void RtMovieActor::Release()
{
    if (m_model != nullptr)
        m_model->Release();
    if (m_attachment != nullptr)
        m_attachment->Release();
    if (m_effect != nullptr)
        m_effect->Release();
    m_model = nullptr;
    m_attachment = nullptr;
    m_effect = nullptr;
    m_shadowBoneIndex = -1;
}

RtMovie::~RtMovie()
{
    ReleaseActors();
}

void RtMovie::LoadActors(IKepEngine* engine)
{
    // Old objects go first, since the create calls below overwrite the pointers that own them.
    ReleaseActors();
    if (engine == nullptr)
        return;
    for (const auto& actor : m_actors)
    {
        if (actor->m_kind == RtMovieActor::kKindModel)
        {
            // The two create calls report in opposite ways: true is success here, while 0 is
            // success for the effect below. A failure leaves a null pointer and the other actors
            // still load.
            if (actor->m_path[0] != '\0' && !engine->CreateKepObject(actor->m_path, &actor->m_model))
                actor->m_model = nullptr;
            if (actor->m_shadowBone[0] != '\0' && actor->m_model != nullptr)
                actor->m_model->FindBone(&actor->m_shadowBoneIndex, actor->m_shadowBone);
            if (actor->m_attachPath[0] != '\0' && !engine->CreateKepObject(actor->m_attachPath, &actor->m_attachment))
                actor->m_attachment = nullptr;
        }
        else if (actor->m_path[0] != '\0' && engine->CreateKepEffect(actor->m_path, &actor->m_effect) != 0)
        {
            actor->m_effect = nullptr;
        }
    }
    // Set even when an object failed to load, so it tells that loading ran, not that it succeeded.
    m_actorsLoaded = true;
    AttachActors();
}

void RtMovie::ReleaseActors()
{
    for (const auto& actor : m_actors)
        actor->Release();
    m_actorsLoaded = false;
}

void RtMovie::AttachActors()
{
    for (const auto& actor : m_actors)
    {
        if (actor->m_kind == RtMovieActor::kKindModel && actor->m_model != nullptr && actor->m_attachment != nullptr)
            actor->m_model->FindBone(&actor->m_attachBoneIndex, actor->m_attachBone);
    }
}

RtMovie* LoadRtMovie(const char* path)
{
    if (path == nullptr)
        return nullptr;
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
        return nullptr;
    return ParseRtMovie(stream.get());
}

RtMovie* ParseRtMovie(IKepStream* stream)
{
    if (stream == nullptr)
        return nullptr;
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini)
        return nullptr;
    // Held by a unique_ptr until the end, so the early return frees it.
    std::unique_ptr<RtMovie> movie(new RtMovie);
    if (!ini->SelectSection("Default"))
        return nullptr;
    ReadDefault(ini.get(), movie.get());
    const int sections = ini->GetSectionCount();
    // Default is selected by name but skipped by position, so it has to be the first section;
    // elsewhere it would be read as an actor.
    for (int index = 1; index < sections; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            continue;
        movie->m_actors.emplace_back(new RtMovieActor);
        ReadActor(ini.get(), movie->m_actors.back().get());
    }
    // The caller takes ownership of the raw pointer.
    return movie.release();
}
