/*
 * Draws through a real Direct3D device into a real window and judges the result by pixels captured
 * from the screen. The first test covers the built-in image, TrueType text and a bitmap font in
 * one frame; the second loads one bitmap font file under two languages and compares the colours.
 * Both change to a fixture directory and set the data key before they create the engine and load
 * fonts, then draw and capture repeatedly until the picture is right or the attempts run out.
 */
#include "client/gui/widgets/resources/KepGuiBitmapFont.h"
#include "client/gui/widgets/resources/KepGuiBuiltInTexture.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/resources/KepGuiTrueTypeFont.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

// The part of the built-in image that is drawn, in texture pixels. Scaled by four it covers 64 by
// 64 screen pixels from (20, 20).
const RECT kCell = { 0, 0, 16, 16 };
const int kCellX = 20;
const int kCellY = 20;
const int kScale = 4;
const int kTextX = 120;
const int kTextY = 20;
const int kDigitsY = 120;
const wchar_t* const kText = L"Ag \xAC00";

// Pixels of a box that differ clearly from the black ground.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, 0x000000, 48) ? 0 : 1;
    }
    return ink;
}

// One frame: the built-in image's plain cell four times its size, the text in font 0 and the
// digits in the sample bitmap font.
void DrawFrame(IKepEngine* engine, KepGuiResManager* manager, int builtIn, KepGuiBitmapFont* digits)
{
    // A frame that cannot begin is skipped whole, so EndFrame is never called without its
    // BeginFrame; the caller's loop tries again.
    if (engine->BeginFrame() != 0)
        return;
    engine->Clear(0xFF000000);
    ID3DXSprite* sprite = manager->GetSprite();
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, static_cast<float>(kScale), static_cast<float>(kScale), 1.0f);
    sprite->SetTransform(&scale);
    // The sprite's transform scales positions too, so the position is divided by the scale first:
    // 20 / 4 = 5, which lands on 20 again.
    const D3DXVECTOR3 cellPosition(static_cast<float>(kCellX) / kScale, static_cast<float>(kCellY) / kScale, 0.0f);
    sprite->Draw(manager->GetD3DTexture(builtIn), &kCell, nullptr, &cellPosition, 0xFFFFFFFF);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The scale would otherwise apply to the text drawn next, moving and enlarging it.
    sprite->SetTransform(&identity);
    RECT textRect = { kTextX, kTextY, kTextX + 400, kTextY + 60 };
    manager->GetFont(0)->DrawTextW(sprite, kText, -1, &textRect, DT_LEFT | DT_TOP | DT_NOCLIP, 0xFFFFFFFF);
    RECT digitsRect = { kTextX, kDigitsY, kTextX + 400, kDigitsY + 40 };
    digits->DrawTextW(sprite, L"0123", -1, &digitsRect, 0, 0xFFFFFFFF);
    // The sprite collects what is drawn between Begin and End, so it must be ended while the frame
    // is still open.
    sprite->End();
    engine->EndFrame();
    engine->Present(nullptr, nullptr);
}

}

TEST(KepGuiSmoke, DrawsTheBuiltInImageLatinAndHangulTextAndBitmapDigitsThroughARealDevice)
{
    // Declared first and so destroyed last: the relative paths below hold for the whole test.
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    GuiReportRecorder reports;
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    // The checks run left to right, and the value is looked up only after its section has been
    // selected.
    ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
    KepSetDataKey(config->FindValue("DataKey"));

    GuiSmokeEngine smoke(640, 480, L"Korvel GUI smoke");
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    manager->SetLanguage("kr");
    ASSERT_TRUE(manager->LoadFontList("Res/Script/Font/TTF.xml"));
    ASSERT_TRUE(manager->LoadBitmapFontList("Res/Script/Font/BTF.xml"));
    EXPECT_TRUE(reports.Reports().empty());
    // The device already exists, so the texture is there as soon as the entry is added.
    const int builtIn = manager->AddEmptyTexture();
    ASSERT_NE(nullptr, manager->GetD3DTexture(builtIn));
    KepGuiBitmapFont* digits = manager->GetFont(manager->FindFont("Digits"))->AsBitmapFont();
    ASSERT_NE(nullptr, digits);
    ASSERT_NE(nullptr, digits->GetTexture(0));

    // The face the font really got, not the one it asked for.
    wchar_t face[LF_FACESIZE] = {};
    // Windows silently substitutes another face when the requested one is not available. Asking
    // the font's own device context shows which face was selected.
    HDC fontDc = manager->GetFont(0)->GetDC();
    ASSERT_NE(nullptr, fontDc);
    GetTextFaceW(fontDc, LF_FACESIZE, face);
    EXPECT_EQ(std::wstring(L"NanumGothic"), std::wstring(face));

    // Where "Ag" and the Hangul syllable fall.
    KepGuiFontNode* font = manager->GetFont(0);
    RECT latin = { 0, 0, 0, 0 };
    RECT lead = { 0, 0, 0, 0 };
    RECT hangul = { 0, 0, 0, 0 };
    // DT_CALCRECT measures without drawing, so no sprite is needed; the call fills in the right
    // and bottom of the rectangle.
    ASSERT_GT(font->DrawTextW(nullptr, L"Ag", -1, &latin, DT_CALCRECT, 0), 0);
    ASSERT_GT(font->DrawTextW(nullptr, L"Ag ", -1, &lead, DT_CALCRECT, 0), 0);
    ASSERT_GT(font->DrawTextW(nullptr, L"\xAC00", -1, &hangul, DT_CALCRECT, 0), 0);
    const RECT latinBox = { kTextX, kTextY, kTextX + latin.right, kTextY + latin.bottom };
    // The syllable starts where "Ag " ends, so the width of that lead, space included, is added to
    // the left edge of the text.
    const RECT hangulBox = { kTextX + lead.right, kTextY, kTextX + lead.right + hangul.right, kTextY + hangul.bottom };
    // A box of 16 by 16 pixels that begins 16 pixels into the row of digits.
    const RECT digitBox = { kTextX + 16, kDigitsY, kTextX + 32, kDigitsY + 16 };

    bool shown = false;
    ScreenCapture capture;
    // The window may not be on the screen in the first frames, so up to 50 are drawn, with a pause
    // of 50 ms after each. The loop ends with the first capture in which every part is visible.
    for (int frame = 0; frame < 50 && !shown; ++frame)
    {
        MSG message;
        // Handles waiting window messages before each frame, since nothing else in the test does
        // so and the window would stop responding.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        DrawFrame(engine, manager, builtIn, digits);
        Sleep(50);
        // The probe lies 30 pixels into the 64-pixel cell, well away from its edges. The mask
        // removes the alpha byte, because the capture is compared by colour only.
        shown = capture.CaptureClientArea(engine->GetWindowHandle()) &&
                capture.IsNear(kCellX + 30, kCellY + 30, KepGuiBuiltInTexture::kLight & 0xFFFFFF, 12) &&
                InkIn(capture, latinBox) > 10 && InkIn(capture, hangulBox) > 10 && InkIn(capture, digitBox) > 10;
    }
    EXPECT_TRUE(shown) << "cell 0x" << std::hex << capture.Pixel(kCellX + 30, kCellY + 30) << std::dec
                       << ", ink: Latin " << InkIn(capture, latinBox) << ", Hangul " << InkIn(capture, hangulBox)
                       << ", digit " << InkIn(capture, digitBox);
    // Below the text the ground stays black: the ink above is the text, not noise.
    EXPECT_EQ(0, InkIn(capture, RECT{ kTextX, kTextY + 60, kTextX + 300, kTextY + 90 }));
}

// The language counts at the moment a font is loaded. The Korean font keeps its own texture after
// the manager has been switched to English, so both can be drawn in the same frame.
TEST(KepGuiSmoke, AMultilingualBitmapFontDrawsFromTheTextureOfItsLanguage)
{
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Install");
    GuiReportRecorder reports;
    KepSetDataKey(kGuiFixturesKey);
    GuiSmokeEngine smoke(320, 240, L"Korvel GUI language smoke");
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    KepGuiResManager* manager = KepGuiResManager::GetInstance();

    // The same file read in two languages: the Korean texture is green, the English one blue.
    KepGuiBitmapFont korean;
    manager->SetLanguage("kr");
    ASSERT_TRUE(korean.Load("Res/Script/Font/Pair.xml", manager));
    KepGuiBitmapFont english;
    manager->SetLanguage("en");
    ASSERT_TRUE(english.Load("Res/Script/Font/Pair.xml", manager));
    ASSERT_NE(nullptr, korean.GetTexture(0));
    ASSERT_NE(nullptr, english.GetTexture(0));
    // Different textures show that the second load was not answered from the cache entry of the
    // first.
    EXPECT_NE(korean.GetTexture(0), english.GetTexture(0));
    EXPECT_TRUE(reports.Reports().empty());

    bool shown = false;
    ScreenCapture capture;
    for (int frame = 0; frame < 50 && !shown; ++frame)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (engine->BeginFrame() == 0)
        {
            engine->Clear(0xFF000000);
            ID3DXSprite* sprite = manager->GetSprite();
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            RECT left = { 40, 40, 100, 100 };
            korean.DrawTextW(sprite, L"P", -1, &left, 0, 0xFFFFFFFF);
            RECT right = { 140, 40, 200, 100 };
            english.DrawTextW(sprite, L"P", -1, &right, 0, 0xFFFFFFFF);
            sprite->End();
            engine->EndFrame();
            engine->Present(nullptr, nullptr);
        }
        Sleep(50);
        // The glyphs are drawn from (40, 40) and (140, 40). A point 16 pixels in shows each one's
        // fill, green or blue, and the point one pixel in shows the darker green frame of the
        // Korean glyph, which also confirms where the glyph begins.
        shown = capture.CaptureClientArea(engine->GetWindowHandle()) && capture.IsNear(56, 56, 0x00FF00, 12) &&
                capture.IsNear(41, 41, 0x004000, 12) && capture.IsNear(156, 56, 0x0000FF, 12);
    }
    EXPECT_TRUE(shown) << std::hex << "Korean 0x" << capture.Pixel(56, 56) << ", its frame 0x" << capture.Pixel(41, 41)
                       << ", English 0x" << capture.Pixel(156, 56);
}
