#pragma once

#include "client/MapMgr/minigame/taiko/TaikoMgr.h"
#include "tests/MapMgr/minigame/MiniGameFixtures.h"

#include <map>
#include <string>
#include <vector>

// One note of a song as the file writes it: the song, its time and its three keywords.
struct SongNote
{
    int song;
    const char* time;
    const char* button;
    const char* note;
    const char* flag;
};

// Settings the taiko tests start from: 160 pixels a second, so a frame of 1/16 s moves a note
// 10 pixels; a hit within 10 pixels, a judged press within 30; a 400 x 93 frame at (100, 50) with
// the drum at (150, 64); a note frame every 4 frames in basic mode.
inline std::map<std::string, std::string> TaikoSettings()
{
    return {
        { "Number_of_Songs", "INT 1" },   { "Default_Song", "INT 0" },         { "Pixel_To_Second", "INT 160" },
        { "Hit_Window", "INT 10" },       { "Miss_Window", "INT 30" },         { "Miss_To_Fail", "INT 50" },
        { "Taiko_Pos_X", "FLOAT 100" },   { "Taiko_Pos_Y", "FLOAT 50" },       { "Frame_Size_X", "FLOAT 400" },
        { "Frame_Size_Y", "FLOAT 93" },   { "Button_Offset_X", "FLOAT 50" },   { "Button_Offset_Y", "FLOAT 14" },
        { "Fade_Time", "FLOAT 0.5" },     { "Basic_Anim_Time", "FLOAT 0.25" }, { "Shiny_Anim_Time", "FLOAT 0.125" },
        { "Show_Debug_Window", "INT 0" },
    };
}

// The file's text: the settings as Globals (changed by overrides), then the notes in order.
inline std::string TaikoXml(const std::vector<SongNote>& notes,
                            const std::map<std::string, std::string>& overrides = {})
{
    std::map<std::string, std::string> settings = TaikoSettings();
    for (const auto& setting : overrides)
        settings[setting.first] = setting.second;
    std::string text = SettingsXml(settings);
    text.erase(text.rfind("</Tables>"));
    for (const SongNote& note : notes)
    {
        text += "<Song" + std::to_string(note.song) + " Time=\"" + note.time + "\" Button=\"" + note.button +
                "\" Note=\"" + note.note + "\" Flag=\"" + note.flag + "\"/>\n";
    }
    return text + "</Tables>\n";
}

// A game on the song file written into a temporary installation: read, song 0 current, active.
// Frames are kFrame long; a press is judged in the frame it is made.
class TaikoPlay
{
public:
    TaikoPlay(const std::vector<SongNote>& notes, const std::map<std::string, std::string>& overrides = {},
              IKepEngine* engine = nullptr)
    {
        m_tree.Write("Res/Script/ETC/TaikoInfo.set", TaikoXml(notes, overrides));
        m_loaded = game.Initialize(engine);
        game.SetActive(true);
    }

    bool IsLoaded() const { return m_loaded; }
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            game.Update(kFrame);
    }
    // Frames up to the one numbered frame (counted from the start), with a press in that one.
    void PressAtFrame(int frame)
    {
        Frames(frame - 1 - m_frame);
        game.KeyPressed();
        game.Update(kFrame);
        m_frame = frame;
    }
    void ToFrame(int frame)
    {
        Frames(frame - m_frame);
        m_frame = frame;
    }

    TaikoMgr game;

private:
    MiniGameTree m_tree;
    bool m_loaded = false;
    int m_frame = 0;
};
