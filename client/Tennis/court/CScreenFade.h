#pragma once

class IKepEngine;

// A full-screen quad of one colour whose opacity runs over a set time: mode 0 fades the picture
// out to the colour, 1 fades it in from the colour, 2 out and then in again.
class CScreenFade
{
public:
    static constexpr int ModeOut = 0;
    static constexpr int ModeIn = 1;
    static constexpr int ModeOutIn = 2;

    CScreenFade();

    int Start(int mode);
    void Stop();
    void SetColor(float red, float green, float blue);
    // Milliseconds of this frame; advances the fade and draws it.
    void Update(float milliseconds);
    void Render(float opacity);

    void SetEngine(IKepEngine* engine) { m_engine = engine; }
    // Seconds; the owners always set a value above 0.
    void SetDuration(float seconds) { m_duration = seconds; }
    float GetDuration() const { return m_duration; }
    bool IsActive() const { return m_active; }
    int GetMode() const { return m_mode; }
    float GetProgress() const { return m_progress; }

private:
    bool m_active;
    int m_mode;
    float m_duration;
    float m_progress;
    float m_red;
    float m_green;
    float m_blue;
    IKepEngine* m_engine;
};
