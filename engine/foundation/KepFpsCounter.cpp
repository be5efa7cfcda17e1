/*
 * Counts calls to Update, which belongs once in each frame, and turns them into a rate; until more
 * than a second has passed the rate reads 0.
 */
#include "engine/foundation/KepFpsCounter.h"

#include "engine/include/KepClock.h"
#include "engine/include/KepText.h"

#include <cstdio>

namespace
{

char g_fpsText[32];

}

KepFpsCounter::KepFpsCounter() : m_lastRefresh(KepGetTimeSeconds()), m_fps(0.0f), m_frames(0)
{
}

void KepFpsCounter::Update()
{
    ++m_frames;
    float now = KepGetTimeSeconds();
    float elapsed = now - m_lastRefresh;
    if (elapsed <= 1.0f)
        return;
    // Divides by the time really passed: 90 frames in 1.5 seconds give 60.
    m_fps = static_cast<float>(m_frames) / elapsed;
    m_frames = 0;
    m_lastRefresh = now;
}

const char* KepFpsCounter::GetText() const
{
    std::snprintf(g_fpsText, sizeof(g_fpsText), "FPS : %.2f\n", static_cast<double>(m_fps));
    return g_fpsText;
}
