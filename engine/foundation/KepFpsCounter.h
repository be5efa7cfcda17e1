#pragma once

// Frames per second, refreshed once a second from KepGetTimeSeconds.
class KepFpsCounter
{
public:
    KepFpsCounter();

    void Update();
    float GetFps() const { return m_fps; }
    // "FPS : %.2f\n" in a static buffer, valid until the next call.
    const char* GetText() const;

private:
    float m_lastRefresh;
    float m_fps;
    int m_frames;
};
