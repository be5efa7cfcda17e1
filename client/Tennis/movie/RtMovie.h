#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

class IKepEffect;
class IKepEngine;
class IKepObject;
class IKepStream;

// One animation step of an actor: at a movie time, a motion id (main actor) or an animation index
// of the actor's model, from a start position 0..1.
struct RtMovieStep
{
    float m_time = 0.0f;
    float m_start = 0.0f;
    int32_t m_id = 0;
};

// One actor of a movie: a model (the main player's stand-in, or a model of its own with an
// attachment) or an effect, shown between its start and end times.
class RtMovieActor
{
public:
    static constexpr int kKindModel = 0;
    static constexpr int kKindEffect = 1;
    static constexpr int kTextSize = 512;

    RtMovieActor() = default;
    ~RtMovieActor();
    RtMovieActor(const RtMovieActor&) = delete;
    RtMovieActor& operator=(const RtMovieActor&) = delete;

    // Releases the engine objects; the shadow bone is looked up again by the next load.
    void Release();

    bool m_main = false;
    int32_t m_kind = kKindModel;
    char m_path[kTextSize] = {};
    float m_showStart = 0.0f;
    float m_showEnd = 0.0f;
    int32_t m_posType = 0;
    char m_attachPath[kTextSize] = {};
    char m_attachBone[kTextSize] = {};
    float m_waitTime = 0.0f;
    int32_t m_attachBoneIndex = -1;
    float m_scale = 1.0f;
    float m_shadowSize = 10.0f;
    int32_t m_shadowBoneIndex = -1;
    char m_shadowBone[kTextSize] = {};
    int32_t m_sound = -1;
    IKepObject* m_model = nullptr;
    IKepObject* m_attachment = nullptr;
    IKepEffect* m_effect = nullptr;
    int32_t m_currentStep = 0;
    std::vector<RtMovieStep> m_steps;
    D3DXVECTOR3 m_offset{ 0, 0, 0 };
    bool m_shown = false;
    // Hidden at its end time in the current play: it does not start again.
    bool m_hidden = false;
};

// One scripted cut-scene: the camera flight played on the main player, its actors, its length and
// the time from which the held special shot may go.
class RtMovie
{
public:
    static constexpr int kCameraSize = 256;

    RtMovie() = default;
    ~RtMovie();
    RtMovie(const RtMovie&) = delete;
    RtMovie& operator=(const RtMovie&) = delete;

    // Makes the actors' engine objects anew (a second call releases the first's).
    void LoadActors(IKepEngine* engine);
    void ReleaseActors();
    void AttachActors();

    std::vector<std::unique_ptr<RtMovieActor>> m_actors;
    float m_totalTime = 0.0f;
    char m_camera[kCameraSize] = {};
    int32_t m_mainModel = -1;
    bool m_itemRender = true;
    float m_ballHitTime = 0.0f;
    bool m_actorsLoaded = false;
};

// The movie of an encrypted setting file (its extension read as "set"); null when the file does
// not open or does not parse.
RtMovie* LoadRtMovie(const char* path);
// The movie of an INI text; null without a parser or without a "Default" section.
RtMovie* ParseRtMovie(IKepStream* stream);
