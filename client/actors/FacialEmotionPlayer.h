#pragma once

#include <cstdint>
#include <vector>

struct MotionRecord;

// The face of one animated character (a match player, a town character): it plays a named
// motion's facial sequence and says each frame which face skin to show.
class FacialEmotionPlayer
{
public:
    // A damaged Repeat could otherwise lay down billions of entries in one frame.
    static constexpr size_t kMaxTimelineEntries = 4096;

    FacialEmotionPlayer();

    // mode: 0 match, 1 town. A character (player types 0-2, models 0-4) starts its idle face.
    bool Bind(int mode, int playerType, int model);
    // The motion becomes current; animation: its number in this mode (-1 when false). A motion
    // without a face, or the looping one again, keeps the running face.
    bool PlayEmotion(const char* name, int* animation);
    // Lays down the motion's face afresh; false when it has none.
    bool PlayFacial(const char* name);
    // skin: the face skin to show now, -1 for none.
    void Update(float seconds, int* skin);

    int GetHandle() const { return m_handle; }
    int GetMode() const { return m_mode; }
    const MotionRecord* GetCurrent() const { return m_current; }
    float GetTotalSeconds() const { return m_totalSeconds; }

    struct TimelineEntry
    {
        int32_t m_skin;
        float m_endSeconds;
    };
    const std::vector<TimelineEntry>& GetTimeline() const { return m_timeline; }

private:
    bool LayDownFacial(const MotionRecord* record);

    int m_handle;
    int m_mode;
    const MotionRecord* m_current;
    const MotionRecord* m_playing;
    const MotionRecord* m_looping;
    float m_elapsedSeconds;
    float m_totalSeconds;
    std::vector<TimelineEntry> m_timeline;
};
