/*
 * Checks the manager that hands out textures, fonts and the sprite to the GUI, with scripted
 * doubles in place of a real device. Callers hold plain indices: adding a texture or loading a
 * font list fills lists that exist with or without a device, and the device events create, reset
 * or release the objects behind those entries. The tests therefore compare the indices and counts
 * the manager returns with the requests and calls recorded by the engine and the D3DX factory.
 * Some tests use a local manager, others the single static instance, which has its own creation
 * and shutdown.
 */
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/resources/KepGuiBuiltInTexture.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/platform/RecordingD3DXFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The manager over the scripted engine and device with recording D3DX objects; the instance, if
// a test made one, goes before the doubles do.
class GuiResManager : public GuiFixtureTreeTest
{
protected:
    IDirect3DDevice9* Device() { return &engine.direct3d.Device(); }

    ScriptedGuiEngine engine;
    RecordingD3DXFactory d3dx;
};

// One call to make on the manager. The flag matters only with a file, since the built-in image is
// asked for without arguments.
struct TextureRequest
{
    const char* file; // null: the built-in image
    bool multilingual;
};

// One scenario, run against a manager of its own. There is one expected index per request, while
// the loaded list names only requests that made a new entry, so it is shorter whenever two
// requests share one.
struct CacheCase
{
    // Printed when an expectation fails, since all the cases run in one test.
    const char* why;
    const char* language;
    std::vector<TextureRequest> requests;
    std::vector<int> indices;
    std::vector<std::string> loaded; // what the engine was asked for, in order
};

}

// The comparison ignores case and covers only the length of the request, so the result depends on
// the order of the calls. With Btn_Big cached, asking for Btn gives index 0 and loads nothing;
// with Btn cached first, asking for Btn_Big makes index 1. An extension ends the ambiguity,
// because "Btn.dds" does not begin "Btn_Big.dds".
TEST_F(GuiResManager, TextureCacheReusesTheFirstNameBeginningWithTheRequestAndSubstitutesTheLanguage)
{
    const CacheCase cases[] = {
        { "names differing only in case share an entry",
          "en",
          { { "Res/GuiRes/Common", false }, { "res/guires/COMMON", false } },
          { 0, 0 },
          { "Res/GuiRes/Common" } },
        { "a shorter request that begins a stored name takes that entry",
          "en",
          { { "Res/GuiRes/Btn_Big", false }, { "Res/GuiRes/Btn", false }, { "res/guires/btn", false } },
          { 0, 0, 0 },
          { "Res/GuiRes/Btn_Big" } },
        { "a stored name that begins the request does not take it",
          "en",
          { { "Res/GuiRes/Btn", false }, { "Res/GuiRes/Btn_Big", false } },
          { 0, 1 },
          { "Res/GuiRes/Btn", "Res/GuiRes/Btn_Big" } },
        { "names with their extension stay apart",
          "en",
          { { "Res/GuiRes/Btn.dds", false }, { "Res/GuiRes/Btn_Big.dds", false }, { "res/guires/BTN.DDS", false } },
          { 0, 1, 0 },
          { "Res/GuiRes/Btn.dds", "Res/GuiRes/Btn_Big.dds" } },
        { "of several names the request begins, the first cached is taken",
          "en",
          { { "Res/GuiRes/RoomChat", false }, { "Res/GuiRes/RoomHouse", false }, { "Res/GuiRes/Room", false } },
          { 0, 1, 0 },
          { "Res/GuiRes/RoomChat", "Res/GuiRes/RoomHouse" } },
        { "an empty name takes the first entry with a file",
          "en",
          { { nullptr, false }, { "Res/GuiRes/Common", false }, { "", false } },
          { 0, 1, 1 },
          { "<memory>", "Res/GuiRes/Common" } },
        { "a multilingual '*' becomes the language code",
          "jp",
          { { "Res/GuiRes/*/Btn", true }, { "Res/GuiRes/jp/Btn", false } },
          { 0, 0 },
          { "Res/GuiRes/jp/Btn" } },
        { "without the flag the '*' stays",
          "jp",
          { { "Res/GuiRes/*/Btn", false }, { "Res/GuiRes/*/Btn", true } },
          { 0, 1 },
          { "Res/GuiRes/*/Btn", "Res/GuiRes/jp/Btn" } },
        { "the built-in image is made once and reused",
          "en",
          { { nullptr, false }, { "Res/GuiRes/Common", false }, { nullptr, false } },
          { 0, 1, 0 },
          { "<memory>", "Res/GuiRes/Common" } },
    };
    // Holds each file name that a case expects to be loaded, including the one with a literal '*',
    // so that every index has a texture at the end. Res/GuiRes/Room is left out because that
    // request is answered by the cached RoomChat.
    engine.files = { "Res/GuiRes/Common",    "Res/GuiRes/Btn_Big",     "Res/GuiRes/Btn",
                     "Res/GuiRes/Btn.dds",   "Res/GuiRes/Btn_Big.dds", "Res/GuiRes/RoomChat",
                     "Res/GuiRes/RoomHouse", "Res/GuiRes/jp/Btn",      "Res/GuiRes/*/Btn" };
    for (const CacheCase& test : cases)
    {
        // The engine double is shared by the cases and its record would otherwise grow from one to
        // the next. The manager is new each time, so indices start again at 0.
        engine.requests.clear();
        KepGuiResManager manager(&engine.engine);
        // With the device already there, a new entry is loaded as soon as it is added, which puts
        // the engine's record in the order of the requests.
        ASSERT_EQ(S_OK, manager.OnCreateDevice(Device()));
        manager.SetLanguage(test.language);
        std::vector<int> indices;
        for (const TextureRequest& request : test.requests)
            indices.push_back(request.file != nullptr ? manager.AddTexture(request.file, request.multilingual)
                                                      : manager.AddEmptyTexture());
        EXPECT_EQ(test.indices, indices) << test.why;
        std::vector<std::string> loaded;
        // This is the engine double's own request type, not the struct declared above. An image
        // made from memory is recorded under the name "<memory>".
        for (const ScriptedGuiEngine::TextureRequest& request : engine.requests)
            loaded.push_back(request.name);
        EXPECT_EQ(test.loaded, loaded) << test.why;
        for (int index : indices)
            EXPECT_NE(nullptr, manager.GetD3DTexture(index)) << test.why;
    }
}

// An entry and its texture are separate things: the name gets its index at once, and the load
// waits for the device. A failed load leaves the entry in place with a null texture, so later
// indices do not shift and device creation still succeeds.
TEST_F(GuiResManager, TexturesLoadUnfilteredInOneLevelAndAMissingFileDrawsNothingQuietly)
{
    engine.files = { "Res/GuiRes/Here" };
    KepGuiResManager manager(&engine.engine);
    EXPECT_EQ(0, manager.AddTexture("Res/GuiRes/Here", false));
    EXPECT_EQ(1, manager.AddTexture("Res/GuiRes/Gone", false));
    // Before the device nothing is loaded.
    EXPECT_TRUE(engine.requests.empty());
    ASSERT_EQ(S_OK, manager.OnCreateDevice(Device()));
    // The missing file is asked for as well; the manager learns that it is absent only from the
    // engine's answer.
    ASSERT_EQ(2u, engine.requests.size());
    EXPECT_EQ(1, engine.requests[0].mipLevels);
    EXPECT_EQ(0, engine.requests[0].filter);
    EXPECT_EQ(D3DFMT_A8R8G8B8, engine.requests[0].format);
    EXPECT_EQ(engine.HandleFor("Res/GuiRes/Here")->Texture(), manager.GetD3DTexture(0));
    EXPECT_EQ(nullptr, manager.GetD3DTexture(1));
    // Index 2 is one past the end and -1 lies before the start. Both give null, so a caller may
    // look up an index without checking its range first.
    EXPECT_EQ(nullptr, manager.GetD3DTexture(2));
    EXPECT_EQ(nullptr, manager.GetTextureEntry(-1));
    EXPECT_STREQ("Res/GuiRes/Gone", manager.GetTextureEntry(1)->m_fileName);
    EXPECT_TRUE(m_reports.Reports().empty());
}

TEST_F(GuiResManager, ALongMultilingualNameIsCutToTheEntrysRoom)
{
    KepGuiResManager manager(&engine.engine);
    manager.SetLanguage("kr");
    // The name has 259 characters, and replacing '*' with "kr" would make 260. The entry keeps 259
    // of them plus the terminator, so the language code loses its "r".
    const std::string file = std::string(258, 'a') + "*";
    ASSERT_EQ(0, manager.AddTexture(file.c_str(), true));
    EXPECT_EQ(std::string(258, 'a') + "k", manager.GetTextureEntry(0)->m_fileName);
}

TEST_F(GuiResManager, ReplaceCharWithStringWritesTheWholeReplacementAndCutsToFit)
{
    struct Case
    {
        const char* text;
        const char* replacement;
        // Size of the output in characters, terminator included. With 5, "abXYZcd" is cut to the
        // four characters "abXY"; with 1, there is room for the terminator alone.
        int outCount;
        const char* expected;
    };
    const Case cases[] = {
        { "Res/GuiRes/*/Title", "kr", 64, "Res/GuiRes/kr/Title" },
        { "*a*", "xyz", 64, "xyzaxyz" },
        { "none", "kr", 64, "none" },
        { "a*b", "", 64, "ab" },
        { "ab*cd", "XYZ", 5, "abXY" },
        { "abc", "kr", 1, "" },
    };
    for (const Case& c : cases)
    {
        // Filled beforehand so that a call which wrote nothing would not pass for one that wrote
        // an empty string.
        char out[64] = "untouched";
        KepGuiResManager::ReplaceCharWithString(out, c.outCount, c.text, '*', c.replacement);
        EXPECT_STREQ(c.expected, out) << c.text << " " << c.outCount;
    }
}

// Follows one manager through a full device life: lists filled without a device, creation, loss
// and reset, destruction, and creation again. The lists hold three fonts and two textures
// throughout; only the device objects behind them come and go.
TEST_F(GuiResManager, DeviceEventsReachFontsBeforeTheSpriteAndKeepTheCache)
{
    engine.files = { "Res/GuiRes/Common" };
    KepGuiResManager manager(&engine.engine);
    manager.SetLanguage("en");
    ASSERT_TRUE(manager.LoadFontList("Res/Script/Font/TTF_Lang.xml"));
    ASSERT_EQ(0, manager.AddEmptyTexture());
    ASSERT_EQ(1, manager.AddTexture("Res/GuiRes/Common", false));
    // Loading the list only notes the fonts. Their D3DX objects need a device and so do not exist
    // yet.
    EXPECT_TRUE(d3dx.d3dx.Fonts().empty());

    ASSERT_EQ(S_OK, manager.OnCreateDevice(Device()));
    EXPECT_EQ(Device(), manager.GetDevice());
    EXPECT_EQ(1024, manager.GetScreenWidth());
    EXPECT_EQ(768, manager.GetScreenHeight());
    ASSERT_EQ(3u, d3dx.d3dx.Fonts().size());
    ASSERT_EQ(1u, d3dx.d3dx.Sprites().size());
    EXPECT_EQ(d3dx.d3dx.Sprites()[0].get(), manager.GetSprite());
    EXPECT_EQ(2u, engine.requests.size());
    // Labels can be given only now that the objects exist. They let the log tell the three fonts
    // apart, so the sequences below check the order of the calls and not just their number.
    d3dx.log.Label(d3dx.d3dx.Sprites()[0].get(), "s");
    for (size_t font = 0; font < 3; ++font)
        d3dx.log.Label(d3dx.d3dx.Fonts()[font].get(), "f" + std::to_string(font));

    // Drops the entries written during creation, leaving only the loss and the reset to compare.
    d3dx.log.Clear();
    // Direct3D 9 refuses to reset a device while resources in the default pool are still held, so
    // fonts and sprite must let go of theirs before the reset and take them up again after it.
    manager.OnLostDevice();
    EXPECT_EQ(S_OK, manager.OnResetDevice());
    EXPECT_EQ((std::vector<std::string>{ "f0.font.OnLostDevice", "f1.font.OnLostDevice", "f2.font.OnLostDevice",
                                         "s.sprite.OnLostDevice", "f0.font.OnResetDevice", "f1.font.OnResetDevice",
                                         "f2.font.OnResetDevice", "s.sprite.OnResetDevice" }),
              d3dx.log.Sequence());
    // A reset keeps every cached texture: nothing is loaded again.
    EXPECT_EQ(2u, engine.requests.size());
    EXPECT_EQ(2, engine.LiveHandles());

    d3dx.log.Clear();
    manager.OnDestroyDevice();
    EXPECT_EQ((std::vector<std::string>{ "f0.font.Release", "f1.font.Release", "f2.font.Release", "s.sprite.Release" }),
              d3dx.log.Sequence());
    EXPECT_EQ(nullptr, manager.GetDevice());
    EXPECT_EQ(nullptr, manager.GetSprite());
    EXPECT_EQ(0, engine.LiveHandles());
    // The lists stay, so a new device rebuilds everything.
    EXPECT_EQ(3, manager.GetFontCount());
    EXPECT_EQ(2, manager.GetTextureCount());

    d3dx.log.Clear();
    // Both textures are asked for again, which brings the engine's total from 2 to 4, while only
    // the two new handles are alive.
    ASSERT_EQ(S_OK, manager.OnCreateDevice(Device()));
    EXPECT_EQ((std::vector<std::string>{ "font.Create", "font.Create", "font.Create", "sprite.Create" }),
              d3dx.log.Sequence());
    EXPECT_EQ(4u, engine.requests.size());
    EXPECT_EQ(2, engine.LiveHandles());
}

// Creation runs through fonts, then textures, then the sprite. The first failure ends it and its
// code is returned, so each part checks that the later kinds were never asked for.
TEST_F(GuiResManager, CreationStopsAtTheFirstFailingDeviceObject)
{
    KepGuiResManager fontFails(&engine.engine);
    ASSERT_TRUE(fontFails.LoadFontList("Res/Script/Font/TTF_Lang.xml"));
    fontFails.AddEmptyTexture();
    d3dx.d3dx.fontAnswer = E_OUTOFMEMORY;
    EXPECT_EQ(E_OUTOFMEMORY, fontFails.OnCreateDevice(Device()));
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_TRUE(d3dx.d3dx.Sprites().empty());

    // Fonts must succeed again here, or the second failure could not be put down to the texture.
    d3dx.d3dx.fontAnswer = D3D_OK;
    // The built-in image is made from memory, so this answer decides whether its creation
    // succeeds.
    engine.inMemoryAnswer = D3DERR_INVALIDCALL;
    KepGuiResManager textureFails(&engine.engine);
    textureFails.AddEmptyTexture();
    EXPECT_EQ(D3DERR_INVALIDCALL, textureFails.OnCreateDevice(Device()));
    EXPECT_TRUE(d3dx.d3dx.Sprites().empty());

    engine.inMemoryAnswer = D3D_OK;
    d3dx.d3dx.spriteAnswer = E_FAIL;
    EXPECT_FALSE(KepGuiResManager::CreateDevice(&engine.engine));
    // A failed creation reports false but leaves the instance standing, here without a sprite.
    EXPECT_EQ(nullptr, KepGuiResManager::GetInstance()->GetSprite());
}

// A null engine is refused before an instance exists. With an engine, the same call also runs
// device creation, so the new instance already has its device.
TEST_F(GuiResManager, TheInstanceLivesFromCreateDeviceToShutdown)
{
    EXPECT_EQ(nullptr, KepGuiResManager::GetInstance());
    EXPECT_FALSE(KepGuiResManager::CreateDevice(nullptr));
    EXPECT_EQ(nullptr, KepGuiResManager::GetInstance());
    ASSERT_TRUE(KepGuiResManager::CreateDevice(&engine.engine));
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(Device(), manager->GetDevice());
    manager->SetLanguage("kr");
    manager->AddEmptyTexture();
    EXPECT_EQ(1, engine.LiveHandles());
    EXPECT_TRUE(KepGuiResManager::Shutdown());
    EXPECT_EQ(nullptr, KepGuiResManager::GetInstance());
    EXPECT_EQ(0, engine.LiveHandles());
    // The factory keeps its sprite double after the manager has released it, which is why it can
    // still be asked.
    EXPECT_TRUE(d3dx.d3dx.Sprites()[0]->IsReleased());
}

TEST_F(GuiResManager, MessagesGoToTheImeHandlerWhenOneIsSet)
{
    KepGuiResManager manager(&engine.engine);
    EXPECT_FALSE(manager.MsgProc(nullptr, WM_CHAR, 'a', 0));
    // A static local can be used in the lambda without a capture, and a lambda without captures
    // still converts to a plain function pointer.
    static UINT s_seen = 0;
    // Static storage outlives the test body, so a repeated run in the same process would start
    // with the old value.
    s_seen = 0;
    KepGuiResManager::SetImeMsgProc(
        [](HWND, UINT message, WPARAM, LPARAM)
        {
            s_seen = message;
            return message == WM_IME_COMPOSITION;
        });
    // The handler's answer becomes the result. WM_CHAR reaches it too and comes back false because
    // the handler declines it.
    EXPECT_TRUE(manager.MsgProc(nullptr, WM_IME_COMPOSITION, 0, 0));
    EXPECT_FALSE(manager.MsgProc(nullptr, WM_CHAR, 'a', 0));
    EXPECT_EQ(static_cast<UINT>(WM_CHAR), s_seen);
    // The handler belongs to the class and not to this manager, so it would otherwise stay set for
    // later tests.
    KepGuiResManager::ResetForTests();
    EXPECT_FALSE(manager.MsgProc(nullptr, WM_IME_COMPOSITION, 0, 0));
}

// Goes further than the loss of a device, which keeps the lists: here the fonts, the texture
// entries and the language are dropped along with the device objects.
TEST_F(GuiResManager, DestroyFreesFontsTexturesAndTheLanguage)
{
    KepGuiResManager manager(&engine.engine);
    manager.SetLanguage("kr");
    ASSERT_TRUE(manager.LoadFontList("Res/Script/Font/TTF_Lang.xml"));
    manager.AddEmptyTexture();
    ASSERT_EQ(S_OK, manager.OnCreateDevice(Device()));
    manager.Destroy();
    EXPECT_EQ(0, manager.GetFontCount());
    EXPECT_EQ(0, manager.GetTextureCount());
    EXPECT_STREQ("", manager.GetLanguage());
    EXPECT_EQ(0, engine.LiveHandles());
    for (const auto& font : d3dx.d3dx.Fonts())
        EXPECT_TRUE(font->IsReleased());
}
