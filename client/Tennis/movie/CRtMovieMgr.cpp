/*
 * Plays one cut-scene at a time over the running match, driving model and effect actors from a
 * shared clock, m_elapsed. Start takes the index of an added movie, picks the main player, holds
 * all players and records the positions that actors are placed from. Update then lifts waits,
 * moves models, shows or hides actors and advances the clock, while Render and RenderOverlay draw
 * the models shown. A running movie ends through EndMovie, which gives the players their control
 * back.
 */
#include "client/Tennis/movie/CRtMovieMgr.h"

#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/players/MotionNames.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

namespace
{

const D3DXVECTOR3 kNearDirection(0.0f, 0.0f, 1.0f);
const D3DXVECTOR3 kFarDirection(0.0f, 0.0f, -1.0f);

// No player counts as the near side, and so does one standing exactly at z 0.
bool IsFarSide(const CTennisPlayer* player)
{
    return player != nullptr && player->GetPosition().z > 0.0f;
}

}

CRtMovieMgr::CRtMovieMgr(IMatch* match) : m_match(match)
{
}

CRtMovieMgr::~CRtMovieMgr()
{
    Clear();
}

// A movie that fails to load still takes up an entry, as null, so the movies after it keep their
// index. This is why loops over m_movies test each entry.
bool CRtMovieMgr::Load(const char* path)
{
    RtMovie* movie = LoadRtMovie(path);
    Add(movie);
    return movie != nullptr;
}

// Takes ownership of the movie; Clear destroys it.
void CRtMovieMgr::Add(RtMovie* movie)
{
    m_movies.emplace_back(movie);
}

void CRtMovieMgr::Clear()
{
    // Must come before the movies are destroyed: Stop still reads the current movie and releases
    // the actors that the movies own.
    Stop();
    m_movies.clear();
}

RtMovie* CRtMovieMgr::GetMovie(int index) const
{
    return index >= 0 && index < GetMovieCount() ? m_movies[static_cast<size_t>(index)].get() : nullptr;
}

// Loads actors only for movies whose main model is that of a player in the match, so the players
// must exist before this runs.
void CRtMovieMgr::LoadActorModels()
{
    if (m_match == nullptr)
        return;
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        const CTennisPlayer* player = m_match->GetPlayer(index);
        for (const auto& movie : m_movies)
        {
            if (movie && movie->m_mainModel == player->GetModel())
                movie->LoadActors(m_match->GetEngine());
        }
    }
}

void CRtMovieMgr::Stop()
{
    // The players get their control back before the actors go, so nothing plays on released ones.
    if (!IsIdle())
        EndMovie();
    IKepEngine* engine = m_match != nullptr ? m_match->GetEngine() : nullptr;
    // Effects are not stopped when their movie ends. Their ids gather here over several movies
    // until Stop ends them all.
    for (int32_t id : m_effectInstances)
    {
        if (engine != nullptr)
            engine->StopEffect(id);
    }
    m_effectInstances.clear();
    for (const auto& movie : m_movies)
    {
        if (movie)
            movie->ReleaseActors();
    }
}

// The player is looked up by id on each call, not kept as a pointer, so one who has left the match
// gives null and not a dangling pointer.
CTennisPlayer* CRtMovieMgr::GetMainPlayer() const
{
    if (IsIdle() || m_match == nullptr)
        return nullptr;
    return m_match->FindPlayerById(m_mainPlayerId);
}

RtMovieActor* CRtMovieMgr::GetMainActor() const
{
    const RtMovie* movie = Current();
    if (movie == nullptr)
        return nullptr;
    for (const auto& actor : movie->m_actors)
    {
        if (actor->m_main)
            return actor.get();
    }
    return nullptr;
}

// True while idle as well, so a ball waiting for the strike is not held up when no movie runs.
bool CRtMovieMgr::IsBallHitTimeReached() const
{
    const RtMovie* movie = Current();
    return movie == nullptr || m_elapsed >= movie->m_ballHitTime;
}

// Needs m_match; the callers check it first.
void CRtMovieMgr::SetPlayersHeld(bool held) const
{
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        player->SetInputLocked(held);
        player->SetFrozen(held);
    }
}

// Type 1 is a fixed point, type 2 the ball's spot at height 0, type 3 an offset from the ball, and
// the rest use the main player's starting position. For type 3 the far side mirrors x and z but
// not the height: with the ball at x 2, z 5 and an offset of x 1, z 3, the near side gives (3, 8)
// and the far side (1, 2).
D3DXVECTOR3 CRtMovieMgr::Place(const RtMovieActor& actor, bool farSide) const
{
    switch (actor.m_posType)
    {
    case 1:
        return actor.m_offset;
    case 2:
        return D3DXVECTOR3(m_ballPosition.x, 0.0f, m_ballPosition.z);
    case 3:
        if (farSide)
            return D3DXVECTOR3(m_ballPosition.x - actor.m_offset.x, actor.m_offset.y,
                               m_ballPosition.z - actor.m_offset.z);
        return D3DXVECTOR3(m_ballPosition.x + actor.m_offset.x, actor.m_offset.y, m_ballPosition.z + actor.m_offset.z);
    default:
        return m_anchor;
    }
}

void CRtMovieMgr::PlayActorSound(const RtMovieActor& actor) const
{
    if (actor.m_sound != -1)
        GetMatchSound()->PlayEffectSound(actor.m_sound, false);
}

void CRtMovieMgr::StartEffect(RtMovieActor* actor, bool farSide)
{
    PlayActorSound(*actor);
    // Marked before the engine is checked, so without an engine the effect counts as started and
    // its sound is not repeated every frame.
    actor->m_shown = true;
    IKepEngine* engine = m_match->GetEngine();
    if (engine == nullptr)
        return;
    const D3DXVECTOR3 position = Place(*actor, farSide);
    int id = 0;
    engine->PlayEffect(actor->m_effect, actor->m_scale, &position, farSide ? &kFarDirection : &kNearDirection, nullptr,
                       &id, 1);
    // An id still at 0 names no instance that Stop could end later.
    if (id != 0)
        m_effectInstances.push_back(id);
}

void CRtMovieMgr::ShowModel(RtMovieActor* actor) const
{
    PlayActorSound(*actor);
    actor->m_shown = true;
    if (actor->m_model != nullptr)
        actor->m_model->PlayAnimation(0, 0.0f, 0);
    if (actor->m_attachment != nullptr)
        actor->m_attachment->PlayAnimation(0, 0.0f, 0);
}

void CRtMovieMgr::FreezeActor(const RtMovieActor& actor, CTennisPlayer* mainPlayer) const
{
    // The main actor stands for the real player, so the player's animation is halted and not the
    // actor's own model.
    if (actor.m_main)
        mainPlayer->SetAnimationSpeed(0.0f);
    else if (actor.m_model != nullptr)
        actor.m_model->SetAnimationSpeed(0.0f);
}

void CRtMovieMgr::Start(int32_t movie)
{
    // The movie playing gives its main player back first (its racket, its speed).
    if (!IsIdle())
        EndMovie();
    RtMovie* chosen = GetMovie(movie);
    if (chosen == nullptr || m_match == nullptr)
        return;
    CTennisPlayer* mainPlayer = m_match->GetLastHitter();
    // Only a real last hitter is given the opening motion below; the local player is just a
    // fallback to place the movie on.
    const bool lastHitter = mainPlayer != nullptr;
    if (mainPlayer == nullptr)
        mainPlayer = m_match->GetLocalPlayer();
    // Nobody to stand on: idle, and the ball goes on.
    if (mainPlayer == nullptr)
        return;
    // Set before GetMainActor is called below, which finds the actor through the current movie.
    m_currentMovie = movie;
    m_elapsed = 0.0f;
    m_mainPlayerId = mainPlayer->GetId();
    SetPlayersHeld(true);
    // These marks live in the movie's actors and survive its end, so a replay would otherwise
    // begin with actors already shown or hidden.
    for (const auto& actor : chosen->m_actors)
    {
        actor->m_shown = false;
        actor->m_hidden = false;
        actor->m_currentStep = 0;
    }
    if (lastHitter)
    {
        const RtMovieActor* mainActor = GetMainActor();
        const bool hasStep = mainActor != nullptr && !mainActor->m_steps.empty();
        const int motion = hasStep ? mainActor->m_steps[0].m_id : 0;
        const float start = hasStep ? mainActor->m_steps[0].m_start : 0.0f;
        const char* name = GetMotionName(motion);
        if (name != nullptr)
            mainPlayer->PlayMotion(name, start, 0, 0);
    }
    if (m_match->GetCamera() != nullptr)
        m_match->GetCamera()->PlayAnimation(mainPlayer, chosen->m_camera);
    const bool farSide = IsFarSide(mainPlayer);
    if (!chosen->m_itemRender)
        mainPlayer->SetRacketShown(false);
    // Both positions are taken once, so actors keep their place even when the ball flies on during
    // the movie.
    m_anchor = mainPlayer->GetPosition();
    m_ballPosition = m_match->GetBallPosition();
    for (const auto& actor : chosen->m_actors)
    {
        if (actor->m_kind == RtMovieActor::kKindEffect)
        {
            if (actor->m_effect != nullptr && actor->m_showStart <= kStartThreshold)
                StartEffect(actor.get(), farSide);
            continue;
        }
        if (actor->m_model != nullptr)
            actor->m_model->Update(0.0f);
        if (actor->m_attachment != nullptr)
            actor->m_attachment->Update(0.0f);
        // The main actor can only be shown here, since ShowAndHideActors passes over it.
        if (actor->m_showStart <= kStartThreshold)
            ShowModel(actor.get());
        // Comes after the motion and the model have been started, so they are held at their first
        // pose until ReleaseFreezes finds the wait over.
        if (actor->m_waitTime > kStartThreshold)
            FreezeActor(*actor, mainPlayer);
    }
}

void CRtMovieMgr::ReleaseFreezes(CTennisPlayer* mainPlayer) const
{
    for (const auto& actor : Current()->m_actors)
    {
        if (actor->m_kind != RtMovieActor::kKindModel || actor->m_waitTime > m_elapsed)
            continue;
        if (actor->m_main)
            mainPlayer->SetAnimationSpeed(1.0f);
        else if (actor->m_model != nullptr)
            actor->m_model->SetAnimationSpeed(1.0f);
    }
}

// Starts at most one step per call, and never step 0, which is the starting state. If steps 1 and
// 2 are due at 0.5 and 1.0 and a long frame lands on 1.2, this call plays step 1 and the next one
// step 2.
void CRtMovieMgr::PlayNextStep(RtMovieActor* actor, CTennisPlayer* mainPlayer) const
{
    const int count = static_cast<int>(actor->m_steps.size());
    for (int index = actor->m_currentStep + 1; index < count; ++index)
    {
        const RtMovieStep& step = actor->m_steps[static_cast<size_t>(index)];
        // The search goes on past a step that is not due, so steps should be in time order: once a
        // later one is taken, those before it are not looked at again.
        if (step.m_time <= kStepThreshold || step.m_time > m_elapsed)
            continue;
        actor->m_currentStep = index;
        if (actor->m_main)
            mainPlayer->PlayMotionDirect(step.m_id, step.m_start, 0, 0);
        else
            actor->m_model->PlayAnimation(step.m_id, step.m_start, 0);
        return;
    }
}

void CRtMovieMgr::MoveModels(CTennisPlayer* mainPlayer, float seconds) const
{
    const bool farSide = IsFarSide(mainPlayer);
    for (const auto& actor : Current()->m_actors)
    {
        // Applies to the main actor too: without a model of its own it neither moves the player
        // nor plays steps.
        if (actor->m_kind != RtMovieActor::kKindModel || actor->m_model == nullptr)
            continue;
        const D3DXVECTOR3 position = Place(*actor, farSide);
        D3DXMATRIX rotation;
        KepMatrixRotByVector1(&rotation, &mainPlayer->GetDirection());
        // Direct3D keeps the translation in the fourth row, so the rotation matrix also carries
        // the position.
        rotation._41 = position.x;
        rotation._42 = position.y;
        rotation._43 = position.z;
        D3DXMATRIX scaling;
        D3DXMatrixScaling(&scaling, actor->m_scale, actor->m_scale, actor->m_scale);
        if (actor->m_main)
        {
            mainPlayer->SetPosition(position);
        }
        else
        {
            D3DXMATRIX world;
            // Scaling comes first, so it changes the model's size and not its place in the world.
            D3DXMatrixMultiply(&world, &scaling, &rotation);
            actor->m_model->SetWorldMatrix(&world);
            actor->m_model->Update(seconds);
        }
        if (actor->m_attachment != nullptr)
        {
            // Kept: the bone found on the actor's own model is read on the main player's.
            D3DXMATRIX bone;
            D3DXMatrixIdentity(&bone);
            IKepObject* playerModel = mainPlayer->GetModelObject();
            if (actor->m_attachBoneIndex != -1 && playerModel != nullptr)
                playerModel->GetBoneAttachMatrix(&bone, actor->m_attachBoneIndex);
            D3DXMATRIX world;
            D3DXMatrixMultiply(&world, &scaling, &bone);
            actor->m_attachment->SetWorldMatrix(&world);
            actor->m_attachment->Update(seconds);
        }
        PlayNextStep(actor.get(), mainPlayer);
    }
}

void CRtMovieMgr::ShowAndHideActors(bool farSide)
{
    for (const auto& actor : Current()->m_actors)
    {
        if (actor->m_kind == RtMovieActor::kKindEffect)
        {
            if (actor->m_effect != nullptr && !actor->m_shown && actor->m_showStart <= m_elapsed)
                StartEffect(actor.get(), farSide);
            continue;
        }
        if (actor->m_main)
            continue;
        // m_hidden keeps an actor from coming back. With a start of 1 and an end of 2, the start
        // has still passed after 2, and the actor would be shown again on the next frame.
        if (!actor->m_shown && !actor->m_hidden && actor->m_showStart <= m_elapsed)
            ShowModel(actor.get());
        // An end time at or below the threshold means the actor stays until the movie ends.
        if (actor->m_shown && actor->m_showEnd > kStepThreshold && actor->m_showEnd <= m_elapsed)
        {
            actor->m_shown = false;
            actor->m_hidden = true;
        }
    }
}

void CRtMovieMgr::Update(float seconds)
{
    if (IsIdle())
        return;
    CTennisPlayer* mainPlayer = GetMainPlayer();
    if (mainPlayer == nullptr)
    {
        EndMovie();
        return;
    }
    // Read before MoveModels, which may put the main player on the other side.
    const bool farSide = IsFarSide(mainPlayer);
    ReleaseFreezes(mainPlayer);
    MoveModels(mainPlayer, seconds);
    ShowAndHideActors(farSide);
    // The clock moves last, so the first frame runs at time 0. With a total of 2.0 and frames of
    // 0.5, the steps run at 0, 0.5, 1.0 and 1.5, and the fourth frame ends the movie.
    m_elapsed += seconds;
    if (m_elapsed >= Current()->m_totalTime)
        EndMovie();
}

void CRtMovieMgr::EndMovie()
{
    // Fetched before the movie index is cleared, because GetMainPlayer answers null once idle.
    CTennisPlayer* mainPlayer = GetMainPlayer();
    m_currentMovie = -1;
    if (m_match != nullptr)
        SetPlayersHeld(false);
    if (mainPlayer != nullptr)
    {
        // The player's own speed too: its model takes it again every frame.
        mainPlayer->SetAnimationSpeed(1.0f);
        if (mainPlayer->GetModelObject() != nullptr)
            mainPlayer->GetModelObject()->SetAnimationSpeed(1.0f);
        mainPlayer->SetRacketShown(true);
    }
    m_mainPlayerId = -1;
}

void CRtMovieMgr::Render()
{
    const RtMovie* movie = Current();
    if (movie == nullptr)
        return;
    for (const auto& actor : movie->m_actors)
    {
        if (actor->m_kind != RtMovieActor::kKindModel || !actor->m_shown)
            continue;
        // The main actor's own model is not drawn, as the player takes its place; only its
        // attachment is.
        if (!actor->m_main && actor->m_model != nullptr)
            actor->m_model->Render();
        if (actor->m_attachment != nullptr)
            actor->m_attachment->Render();
    }
}

void CRtMovieMgr::RenderOverlay()
{
    const RtMovie* movie = Current();
    if (movie == nullptr)
        return;
    for (const auto& actor : movie->m_actors)
    {
        if (actor->m_kind != RtMovieActor::kKindModel || !actor->m_shown)
            continue;
        if (!actor->m_main && actor->m_model != nullptr)
        {
            actor->m_model->RenderTranslucent();
            // The marker follows the shadow bone if there is one, so it stays under a body that
            // its animation carries away from the model's origin.
            D3DXMATRIX placed;
            D3DXMatrixIdentity(&placed);
            if (actor->m_shadowBoneIndex != -1)
                actor->m_model->GetBoneMatrix(&placed, actor->m_shadowBoneIndex);
            else
                actor->m_model->GetWorldMatrix(&placed);
            // Only x and z follow the model; the fixed height keeps the marker level while the
            // model jumps.
            const D3DXVECTOR3 centre(placed._41, 1.0f, placed._43);
            m_match->DrawGroundMarker(&centre, actor->m_shadowSize);
        }
        if (actor->m_attachment != nullptr)
            actor->m_attachment->RenderTranslucent();
    }
}
