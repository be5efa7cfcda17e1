#pragma once

#include <cstdint>

// What the players, the ball and the battle skills ask of the special shots' cut-scenes.
class IMatchMovies
{
public:
    virtual ~IMatchMovies() = default;

    virtual void Start(int32_t movie) = 0;
    // No cut-scene runs.
    virtual bool IsIdle() const = 0;
    // The running cut-scene has reached the moment the ball is struck.
    virtual bool IsBallHitTimeReached() const = 0;
};
