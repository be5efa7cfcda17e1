/*
 * Closes itself as soon as a key of its table is released, or when its button is clicked.
 * FrameMove polls the input for the table's codes and stops at the first hit, without passing on
 * which key it was. The key index plays no part in this; it is only held for the owner.
 */
#include "client/popups/options/CGuiPopAssignKey.h"

#include "client/input/KepInput.h"

namespace
{

const GuiControlBinding kBindings[] = { { 0, "stMessage", 0 }, { 1, "btCancle", 1 } };

// The array takes its size from KeyCount: more rows than that do not compile, and fewer would
// leave entries with a null name and code 0. Releasing a key whose code is left out, such as 28 or
// 29, does not close the popup.
const AssignKeyEntry kKeys[CGuiPopAssignKey::KeyCount] = {
    { L"-", 12 },
    { L"=", 13 },
    { L"Backspace", 14 },
    { L"Q", 16 },
    { L"W", 17 },
    { L"E", 18 },
    { L"R", 19 },
    { L"T", 20 },
    { L"Y", 21 },
    { L"U", 22 },
    { L"I", 23 },
    { L"O", 24 },
    { L"P", 25 },
    { L"[", 26 },
    { L"]", 27 },
    { L"A", 30 },
    { L"S", 31 },
    { L"D", 32 },
    { L"F", 33 },
    { L"G", 34 },
    { L"H", 35 },
    { L"J", 36 },
    { L"K", 37 },
    { L"L", 38 },
    { L";", 39 },
    { L"'", 40 },
    { L"L-SHIFT", 42 },
    { L"\\", 43 },
    { L"Z", 44 },
    { L"X", 45 },
    { L"C", 46 },
    { L"V", 47 },
    { L"B", 48 },
    { L"N", 49 },
    { L"M", 50 },
    { L",", 51 },
    { L".", 52 },
    { L"/", 53 },
    { L"R-SHIFT", 54 },
    { L"*(NUMPAD)", 55 },
    { L"SPACE", 57 },
    { L"7(NUMPAD)", 71 },
    { L"8(NUMPAD)", 72 },
    { L"9(NUMPAD)", 73 },
    { L"-(NUMPAD)", 74 },
    { L"4(NUMPAD)", 75 },
    { L"5(NUMPAD)", 76 },
    { L"6(NUMPAD)", 77 },
    { L"+(NUMPAD)", 78 },
    { L"1(NUMPAD)", 79 },
    { L"2(NUMPAD)", 80 },
    { L"3(NUMPAD)", 81 },
    { L"0(NUMPAD)", 82 },
    { L".(NUMPAD)", 83 },
    { L",(NUMPAD)", 179 },
    { L"/(NUMPAD)", 181 },
    { L"Home", 199 },
    { L"Up Arrow", 200 },
    { L"PgUp", 201 },
    { L"Left Arrow", 203 },
    { L"Right Arrow", 205 },
    { L"End", 207 },
    { L"Down Arrow", 208 },
    { L"PgDn", 209 },
    { L"Insert", 210 },
    { L"Delete", 211 },
};

}

const AssignKeyEntry* CGuiPopAssignKey::GetKeyTable()
{
    // The table has no end mark, so callers have to count to KeyCount.
    return kKeys;
}

void CGuiPopAssignKey::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    LoadLayout("GuiPop_AssignKey.xml", kBindings, 2, nullptr, false);
    CenterInParent();
    SetOpen(false);
}

void CGuiPopAssignKey::OnCommand(int id)
{
    if (id == 1)
        SetOpen(false);
}

bool CGuiPopAssignKey::FrameMove(float elapsed)
{
    IKepInput* input = KepInput::GetInstance();
    for (int i = 0; i < KeyCount; ++i)
    {
        if (input->IsKeyReleased(kKeys[i].m_code))
        {
            // One released key is enough to end the scan; the base class still gets its frame
            // afterwards.
            SetOpen(false);
            break;
        }
    }
    return CGuiDialogWindow::FrameMove(elapsed);
}
