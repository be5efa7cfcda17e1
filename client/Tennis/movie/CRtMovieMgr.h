#pragma once

#include "client/Tennis/match/IMatchMovies.h"
#include "client/Tennis/movie/RtMovie.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTennisPlayer;
class IMatch;

// The match's scripted cut-scenes (Res/Script/Rtmovie/): a special shot's camera flight, the
// shooter's authored motions and the models and effects that come and go around it, one movie at
// a time. Every player is locked and held by the script while a movie runs. Owned by the match.
class CRtMovieMgr : public IMatchMovies
{
public:
    // Seconds: an actor starting or frozen no later than this starts (or freezes) at once; steps
    // and end times no later than the next never play or hide.
    static constexpr float kStartThreshold = 0.01f;
    static constexpr float kStepThreshold = 0.1f;

    explicit CRtMovieMgr(IMatch* match);
    ~CRtMovieMgr() override;
    CRtMovieMgr(const CRtMovieMgr&) = delete;
    CRtMovieMgr& operator=(const CRtMovieMgr&) = delete;

    // One slot per file, in load order, so a file that fails leaves its slot empty and the later
    // movies keep their numbers; false for such a file.
    bool Load(const char* path);
    // Appends a movie the manager then owns; null keeps an empty slot.
    void Add(RtMovie* movie);
    void Clear();
    void LoadActorModels();
    void Stop();
    void Start(int32_t movie) override;
    // Seconds; 0 while the match is paused.
    void Update(float seconds);
    void Render();
    void RenderOverlay();
    void EndMovie();

    bool IsIdle() const override { return m_currentMovie == -1; }
    bool IsBallHitTimeReached() const override;
    RtMovieActor* GetMainActor() const;

    int GetMovieCount() const { return static_cast<int>(m_movies.size()); }
    // Null for an empty slot or a number outside the list.
    RtMovie* GetMovie(int index) const;
    int32_t GetCurrentMovie() const { return m_currentMovie; }
    float GetElapsed() const { return m_elapsed; }
    // The player the movie stands on, looked up by its id; null when idle or when it has left.
    CTennisPlayer* GetMainPlayer() const;
    const std::vector<int32_t>& GetEffectInstances() const { return m_effectInstances; }

private:
    RtMovie* Current() const { return GetMovie(m_currentMovie); }
    D3DXVECTOR3 Place(const RtMovieActor& actor, bool farSide) const;
    void PlayActorSound(const RtMovieActor& actor) const;
    void StartEffect(RtMovieActor* actor, bool farSide);
    void ShowModel(RtMovieActor* actor) const;
    void FreezeActor(const RtMovieActor& actor, CTennisPlayer* mainPlayer) const;
    void ReleaseFreezes(CTennisPlayer* mainPlayer) const;
    void MoveModels(CTennisPlayer* mainPlayer, float seconds) const;
    void PlayNextStep(RtMovieActor* actor, CTennisPlayer* mainPlayer) const;
    void ShowAndHideActors(bool farSide);
    void SetPlayersHeld(bool held) const;

    IMatch* m_match;
    std::vector<std::unique_ptr<RtMovie>> m_movies;
    std::vector<int32_t> m_effectInstances;
    int32_t m_currentMovie = -1;
    float m_elapsed = 0.0f;
    // Kept by id and looked up each frame: the player may leave the match while a movie runs.
    int32_t m_mainPlayerId = -1;
    D3DXVECTOR3 m_anchor{ 0, 0, 0 };
    D3DXVECTOR3 m_ballPosition{ 0, 0, 0 };
};
