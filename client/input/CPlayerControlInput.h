#pragma once

class IKepInput;

// DirectInput key codes the match controls and the frame read.
enum KepKeyCode
{
    KEP_KEY_Q = 16,
    KEP_KEY_W = 17,
    KEP_KEY_E = 18,
    KEP_KEY_R = 19,
    KEP_KEY_T = 20,
    KEP_KEY_ENTER = 28,
    KEP_KEY_A = 30,
    KEP_KEY_S = 31,
    KEP_KEY_D = 32,
    KEP_KEY_LEFT_SHIFT = 42,
    KEP_KEY_LEFT_ALT = 56,
    KEP_KEY_SPACE = 57,
    KEP_KEY_PRINT_SCREEN = 183,
    KEP_KEY_HOME = 199,
    KEP_KEY_UP = 200,
    KEP_KEY_LEFT = 203,
    KEP_KEY_RIGHT = 205,
    KEP_KEY_END = 207,
    KEP_KEY_DOWN = 208,
    KEP_KEY_PAGE_DOWN = 209,
    KEP_KEY_DELETE = 211,
};

// This frame's snapshot of the inputs that move the player's character in a match.
class CPlayerControlInput
{
public:
    CPlayerControlInput();

    static CPlayerControlInput* GetInstance();

    // hasSpecialItem: whether the player owns the item that unlocks the special keys.
    void Update(IKepInput* input, bool hasSpecialItem);
    void Clear();

    float m_horizontal;
    float m_vertical;
    unsigned char m_upHeld;
    unsigned char m_downHeld;
    unsigned char m_leftHeld;
    unsigned char m_rightHeld;
    unsigned char m_actionPressed[4];
    unsigned char m_specialPressed[4];
    unsigned char m_actionHeld[4];
    unsigned char m_hotkeyPressed[5];

    static const float kStickThreshold;
};
