/*
 * Turns the facial groups of a named motion into a timeline of skins with end times, and plays it
 * by elapsed seconds. Bind must succeed first, because it supplies the slot handle the motion
 * lookups use. PlayEmotion and PlayFacial find the motion and let LayDownFacial rebuild the
 * timeline; Update then reads it and starts the looping motion again when the time runs out. The
 * motion pointers lead into MotionManager's records, so they are valid only while that manager
 * keeps them.
 */
#include "client/actors/FacialEmotionPlayer.h"

#include "client/actors/MotionManager.h"
#include "engine/include/KepExports.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{

// The random stretch of one repetition, in whole milliseconds below random seconds.
float DrawStretch(float randomSeconds)
{
    // The negated test also sends NaN to 0.
    if (!(randomSeconds > 0.001f))
        return 0.0f;
    const float milliseconds = randomSeconds * 1000.0f;
    // Converting a float beyond the int range is undefined, so large values are capped first.
    const int range = milliseconds >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
    if (range <= 0)
        return 0.0f;
    // 0.5 random seconds give a range of 500 and so a stretch from 0 to 0.499 seconds.
    return static_cast<float>(std::rand() % range) / 1000.0f;
}

}

FacialEmotionPlayer::FacialEmotionPlayer()
    : m_handle(-1), m_mode(-1), m_current(nullptr), m_playing(nullptr), m_looping(nullptr), m_elapsedSeconds(0.0f),
      m_totalSeconds(0.0f)
{
}

bool FacialEmotionPlayer::Bind(int mode, int playerType, int model)
{
    // Looked up before any member changes, so a failed Bind leaves the earlier binding and its
    // face running.
    const int handle = MotionManager::GetInstance()->GetHandle(playerType, model);
    if (handle < 0)
        return false;
    m_handle = handle;
    m_mode = mode;
    // These pointers belong to the previous slot's motions and must not outlive the change of
    // handle.
    m_current = m_playing = m_looping = nullptr;
    m_timeline.clear();
    m_elapsedSeconds = m_totalSeconds = 0.0f;
    if (playerType >= 0 && playerType <= 2 && model >= 0 && model <= 4)
    {
        int animation = -1;
        // The result is ignored: a list without the idle motion still binds, just with no face
        // running.
        PlayEmotion(mode == 0 ? "MT_RootIdle" : "MT_QVM_CHAT_IDLE", &animation);
    }
    return true;
}

bool FacialEmotionPlayer::PlayEmotion(const char* name, int* animation)
{
    if (animation != nullptr)
        *animation = -1;
    if (m_handle < 0)
        return false;
    const MotionRecord* record = MotionManager::GetInstance()->FindMotion(m_handle, name);
    if (record == nullptr)
    {
        KepTraceA("There is no emotion by that name (%s).\n", name != nullptr ? name : "");
        return false;
    }
    // Set before the face is considered, so GetCurrent follows the motion even when the running
    // face is kept.
    m_current = record;
    if (animation != nullptr)
        *animation = m_mode == 0 ? record->m_matchAnimation : m_mode == 1 ? record->m_townAnimation : -1;
    if (record->m_facialGroups.empty() || record == m_looping)
        return true;
    return LayDownFacial(record);
}

bool FacialEmotionPlayer::PlayFacial(const char* name)
{
    if (m_handle < 0)
        return false;
    // Unlike PlayEmotion this leaves m_current alone, and Update shows nothing until some motion
    // has become current.
    const MotionRecord* record = MotionManager::GetInstance()->FindMotion(m_handle, name);
    if (record == nullptr)
    {
        KepTraceA("There is no emotion by that name (%s).\n", name != nullptr ? name : "");
        return false;
    }
    if (record->m_facialGroups.empty())
        return false;
    return LayDownFacial(record);
}

bool FacialEmotionPlayer::LayDownFacial(const MotionRecord* record)
{
    m_elapsedSeconds = 0.0f;
    m_totalSeconds = 0.0f;
    // A motion that does not loop leaves m_looping as it was, so once its face ends Update goes
    // back to the earlier looping one.
    if (record->m_loop)
        m_looping = record;
    m_playing = record;
    m_timeline.clear();
    bool full = false;
    for (int group : record->m_facialGroups)
    {
        const FacialAnimRecord* facial = MotionManager::GetInstance()->GetFacialAnim(m_handle, group);
        if (facial == nullptr)
        {
            KepTraceA("Couldn't find FacialAnim group(%d) using player handle(%d).\n", group, m_handle);
            return false;
        }
        if (facial->m_frames.empty())
            continue;
        // Widened to 64 bits before adding 1, since the largest 32-bit repeat would otherwise wrap
        // to 0 passes. A repeat of 2 gives three passes.
        const uint64_t repetitions = static_cast<uint64_t>(facial->m_repeat) + 1;
        for (uint64_t repetition = 0; repetition < repetitions && !full; ++repetition)
        {
            // Drawn anew for each repetition, so repeated passes can differ in length.
            const float stretch = DrawStretch(facial->m_randomSeconds);
            // Frames whose times sum to 0 have nothing to stretch in proportion to.
            const bool stretched =
                stretch > 0.001f && facial->m_totalSeconds != 0.0f && std::isfinite(facial->m_totalSeconds);
            for (const FacialAnimRecord::Frame& frame : facial->m_frames)
            {
                if (m_timeline.size() >= kMaxTimelineEntries)
                {
                    KepTraceA("The face of %s stops at %u entries.\n", record->m_name.c_str(),
                              static_cast<unsigned>(kMaxTimelineEntries));
                    full = true;
                    break;
                }
                float seconds = frame.m_seconds;
                // Example: frames of 1 and 3 seconds with a stretch of 0.4 become 1.1 and 3.3,
                // which keeps their proportion.
                if (stretched)
                    seconds = frame.m_seconds / facial->m_totalSeconds * (facial->m_totalSeconds + stretch);
                // End times count from the start of the whole timeline, across repetitions and
                // groups, so Update can compare them directly with the elapsed time.
                m_timeline.push_back({ frame.m_skin, m_totalSeconds + seconds });
                m_totalSeconds += seconds;
            }
        }
    }
    return true;
}

void FacialEmotionPlayer::Update(float seconds, int* skin)
{
    *skin = -1;
    if (m_handle < 0 || m_current == nullptr || m_playing == nullptr || m_timeline.empty())
        return;
    // The skin is chosen before time advances, so the first call shows the face at time 0. A frame
    // that lasts no time ends where the one before it ends and is passed over.
    for (const TimelineEntry& entry : m_timeline)
    {
        if (entry.m_endSeconds > m_elapsedSeconds)
        {
            *skin = entry.m_skin;
            break;
        }
    }
    m_elapsedSeconds += seconds;
    if (!(m_elapsedSeconds > m_totalSeconds))
        return;
    // PlayFacial clears the timeline, so it must stay after the loop above. It restarts at 0 and
    // drops any overshoot, while the skin already chosen stands for this call. Without a looping
    // motion the last skin is held.
    if (m_looping != nullptr)
        PlayFacial(m_looping->m_name.c_str());
    else
        *skin = m_timeline.back().m_skin;
}
