/*
 * Puts a recorder in place of the real message box and checks what it stores and what callers get
 * back. While a MessageBoxRecorder lives, the narrow and the wide call both land in it as wide
 * text, and the caller gets the default button's answer. Recorders nest, and the end of the inner
 * one brings the outer one back.
 */
#include "engine/include/KepMessageBox.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

TEST(KepMessageBox, SinkRecordsTheBoxAndGetsTheDefaultAnswer)
{
    MessageBoxRecorder recorder;

    EXPECT_EQ(IDOK, KepMessageBoxA(nullptr, "Res folder missing", "Error", MB_OK));
    EXPECT_EQ(IDYES, KepMessageBoxW(nullptr, L"Quit now?", L"Korvel", MB_YESNO));

    ASSERT_EQ(2u, recorder.Boxes().size());
    EXPECT_EQ(L"Error", recorder.Boxes()[0].caption);
    EXPECT_EQ(L"Res folder missing", recorder.Boxes()[0].text);
    EXPECT_EQ(L"Korvel", recorder.Boxes()[1].caption);
    EXPECT_EQ(L"Quit now?", recorder.Boxes()[1].text);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO), recorder.Boxes()[1].type);
}

TEST(KepMessageBox, RecorderRestoresThePreviousSink)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        KepMessageBoxA(nullptr, "inner", "Error", MB_OK);
        EXPECT_EQ(1u, inner.Boxes().size());
    }
    KepMessageBoxA(nullptr, "outer", "Error", MB_OK);
    // One box only: the "inner" text must not have reached this recorder as well.
    ASSERT_EQ(1u, outer.Boxes().size());
    EXPECT_EQ(L"outer", outer.Boxes()[0].text);
}

TEST(KepMessageBox, DefaultAnswerFollowsTheDefaultButton)
{
    struct Case
    {
        UINT type;
        int answer;
    };
    // The default button flag picks by position, the first button when there is none. The third of
    // Yes, No, Cancel gives IDCANCEL, and icon bits must not change the answer.
    const Case cases[] = {
        { MB_OK, IDOK },
        { MB_OKCANCEL, IDOK },
        { MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL },
        { MB_YESNO, IDYES },
        { MB_YESNO | MB_DEFBUTTON2, IDNO },
        { MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL },
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY },
        { MB_RETRYCANCEL, IDRETRY },
        { MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE },
        { MB_YESNO | MB_ICONERROR, IDYES },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, KepMessageBoxDefaultAnswer(c.type)) << "type " << std::hex << c.type;
}
