/*
 * Checks how CPlayerControlInput turns one frame of keys, controller buttons and stick into its
 * record of axes and flags. The first test feeds a scripted input with fixed key sets through a
 * table, so each mapping is seen on its own. The second runs a real KepInput over a scripted
 * keyboard, to show how its pressed and held states reach the record over two frames. In both, the
 * input's state must be in place before Update is called on the record.
 */
#include "client/input/CPlayerControlInput.h"

#include "client/input/KepInput.h"
#include "tests/support/platform/ScriptedDirectInput.h"
#include "tests/support/platform/ScriptedInput.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Writes one character per flag, so a mismatch shows the whole group at once; a nonzero byte of
// whatever value counts as set.
std::string Flags(const unsigned char* flags, int count)
{
    std::string text;
    for (int index = 0; index < count; ++index)
        text.push_back(flags[index] ? '1' : '0');
    return text;
}
}

TEST(PlayerControlInput, MapsKeysAndControllerToTheRecord)
{
    // The fields from name to special describe the input, and those from horizontal on are the
    // record expected after one Update.
    struct Case
    {
        const char* name;
        std::set<int> pressed;
        std::set<int> held;
        std::set<int> buttons;
        float stickX;
        float stickY;
        // Passed to Update as its second argument. Without it the special keys, and shift with an
        // arrow, set no special flag.
        bool special;
        // Exactly -1, 0 or 1: a stick deflection of 0.3 already gives a full step, so the
        // comparison needs no tolerance.
        float horizontal;
        float vertical;
        const char* arrows; // up, down, left, right held
        const char* actions;
        const char* specials;
        const char* actionsHeld;
        const char* hotkeys;
    };
    // The axes follow held arrows, not pressed ones. Where both directions are held, down and
    // right win, though both arrow flags stay set. A stick at 0.3 counts and one at 0.25 does not;
    // when it counts, it replaces the axes but not the arrow flags. Stick y grows downwards, so
    // 0.5 gives a vertical of -1. Keys 31 and 32 held give "1001", so they belong to the first and
    // last action. Controller button 2 alone sets no action.
    const Case cases[] = {
        { "nothing", {}, {}, {}, 0, 0, true, 0, 0, "0000", "0000", "0000", "0000", "00000" },
        { "up held", {}, { 200 }, {}, 0, 0, false, 0, 1, "1000", "0000", "0000", "0000", "00000" },
        { "up and down held: down wins",
          {},
          { 200, 208 },
          {},
          0,
          0,
          false,
          0,
          -1,
          "1100",
          "0000",
          "0000",
          "0000",
          "00000" },
        { "left and right held: right wins",
          {},
          { 203, 205 },
          {},
          0,
          0,
          false,
          1,
          0,
          "0011",
          "0000",
          "0000",
          "0000",
          "00000" },
        { "arrow pressed only", { 200 }, {}, {}, 0, 0, false, 0, 0, "0000", "0000", "0000", "0000", "00000" },
        { "action keys pressed",
          { 31, 30, 57, 32 },
          {},
          {},
          0,
          0,
          false,
          0,
          0,
          "0000",
          "1111",
          "0000",
          "0000",
          "00000" },
        { "action keys held", {}, { 31, 32 }, {}, 0, 0, false, 0, 0, "0000", "0000", "0000", "1001", "00000" },
        { "hotkeys", { 16, 18, 20 }, {}, {}, 0, 0, false, 0, 0, "0000", "0000", "0000", "0000", "10101" },
        { "special keys with item",
          { 199, 211, 207, 209 },
          {},
          {},
          0,
          0,
          true,
          0,
          0,
          "0000",
          "0000",
          "1111",
          "0000",
          "00000" },
        { "special keys without item",
          { 199, 211, 207, 209 },
          {},
          {},
          0,
          0,
          false,
          0,
          0,
          "0000",
          "0000",
          "0000",
          "0000",
          "00000" },
        { "shift and up with item", { 200 }, { 42 }, {}, 0, 0, true, 0, 0, "0000", "0000", "1000", "0000", "00000" },
        { "shift and up without item",
          { 200 },
          { 42 },
          {},
          0,
          0,
          false,
          0,
          0,
          "0000",
          "0000",
          "0000",
          "0000",
          "00000" },
        { "shift and right with item", { 205 }, { 42 }, {}, 0, 0, true, 0, 0, "0000", "0000", "0001", "0000", "00000" },
        { "stick overrides arrows",
          {},
          { 200, 203 },
          {},
          0.5f,
          0.5f,
          false,
          1,
          -1,
          "1010",
          "0000",
          "0000",
          "0000",
          "00000" },
        { "stick up and left", {}, {}, {}, -0.3f, -0.3f, false, -1, 1, "0000", "0000", "0000", "0000", "00000" },
        { "stick inside the dead zone",
          {},
          { 205 },
          {},
          0.25f,
          -0.25f,
          false,
          1,
          0,
          "0001",
          "0000",
          "0000",
          "0000",
          "00000" },
        { "controller buttons", {}, {}, { 0, 1, 2, 3, 4 }, 0, 0, false, 0, 0, "0000", "1111", "0000", "0000", "00000" },
        { "controller button 2 alone", {}, {}, { 2 }, 0, 0, false, 0, 0, "0000", "0000", "0000", "0000", "00000" },
    };
    // The input and the record are made anew for each row, so no key or flag carries over from the
    // row before.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ScriptedInput input;
        input.m_pressed = test.pressed;
        input.m_held = test.held;
        input.m_buttonsPressed = test.buttons;
        input.m_axes[0] = test.stickX;
        input.m_axes[1] = test.stickY;
        CPlayerControlInput record;
        // A leftover flag that Update has to overwrite: the rows without key 20 expect '0' in the
        // last place, which fails if Update only ever sets flags.
        record.m_hotkeyPressed[4] = 1;
        record.Update(&input, test.special);
        EXPECT_EQ(test.horizontal, record.m_horizontal);
        EXPECT_EQ(test.vertical, record.m_vertical);
        // The record keeps the arrows in four separate fields, gathered here in the order the
        // table uses: up, down, left, right.
        unsigned char arrows[4] = { record.m_upHeld, record.m_downHeld, record.m_leftHeld, record.m_rightHeld };
        EXPECT_EQ(test.arrows, Flags(arrows, 4));
        EXPECT_EQ(test.actions, Flags(record.m_actionPressed, 4));
        EXPECT_EQ(test.specials, Flags(record.m_specialPressed, 4));
        EXPECT_EQ(test.actionsHeld, Flags(record.m_actionHeld, 4));
        EXPECT_EQ(test.hotkeys, Flags(record.m_hotkeyPressed, 5));
    }
}

TEST(PlayerControlInput, ArrowAxisAppearsFromTheSecondFrameOfHolding)
{
    ScriptedDirectInput directInput;
    BYTE keys[256] = {};
    keys[200] = 0x80;
    // One pushed state is enough for both frames: the key still counts as down at the second
    // Update, without another push.
    directInput.keyboard.PushState(keys);
    KepInput input;
    input.SetPlatform(KepInputPlatform{ ScriptedDirectInput::Create, ScriptedDirectInput::Clock });
    // The handle only has to be non-null. The result is not checked, because Create returns false
    // when no controller is attached, though the keyboard works.
    input.Create(reinterpret_cast<HWND>(static_cast<uintptr_t>(1)), 1024, 768, false, true, true);

    CPlayerControlInput record;
    input.Update();
    record.Update(&input, false);
    // In the first frame the key is pressed but not yet held, and the axis reads held arrows, so
    // it is still 0.
    EXPECT_EQ(0.0f, record.m_vertical);
    // The input has to be updated before the record; this second update turns pressed into held,
    // and the axis becomes 1.
    input.Update();
    record.Update(&input, false);
    EXPECT_EQ(1.0f, record.m_vertical);
}
