#pragma once

class IKepTextureHandle;

// The two black bars that slide in over the top and bottom screen edges for the entrance and
// the result; they stay in place until the HUD hides them.
class CCinemaBars
{
public:
    static constexpr float kFullHeight = 70.0f;
    static constexpr float kSlideTime = 1.0f;

    void Show();
    void Hide();
    void Update(float dt);
    void Render(IKepTextureHandle* texture);

    bool IsShown() const { return m_shown; }
    float GetHeight() const { return m_height; }
    int GetState() const { return m_state; }

private:
    bool m_shown = false;
    float m_height = 0.0f;
    // 0 sliding in, 1 in place.
    int m_state = 0;
};
