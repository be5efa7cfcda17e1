/*
 * Renders single frames of the taiko game on a scripted device and compares what was drawn as
 * lines of text. TaikoPlay builds a game from a list of notes and settings and moves it to a given
 * frame, at 16 frames a second; Render then records one frame, and Drawn turns the record into
 * text in drawing order. The expected places, sizes and alphas follow from the song time and the
 * hits, so the numbers in the tables can be worked out by hand.
 */
#include "tests/MapMgr/minigame/taiko/TaikoFixtures.h"

#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/EffectSoundLog.h"
#include "tests/support/platform/DrawLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The taiko game's frame on the scripted device's draw log: each draw told as its texture, the
// top-left texel of its cell, its place, size and alpha; each viewport as its rectangle. The frame
// is 400 x 93 at (100, 50), the drum at (150, 64), notes move 160 pixels a second.
namespace
{

const char* const kSheet = TaikoMgr::kTextureFiles[0];
const char* const kDigits = TaikoMgr::kTextureFiles[1];

class TaikoDraw : public testing::Test
{
protected:
    TaikoDraw()
    {
        // Files and sizes have to be known before a test builds its TaikoPlay, which requests the
        // textures. Drawn multiplies by the same 256 to get back to texels.
        engine.files = { kSheet, kDigits };
        engine.textureSizes[kSheet] = { 256, 256 };
        engine.textureSizes[kDigits] = { 256, 256 };
        engine.DrawOnDevice();
        gui.engine = &engine.engine;
    }

    // "sheet 0,192 at 150,64 64x64 a255", "viewport 100 0 400 768", ... since the log was cleared.
    std::vector<std::string> Drawn()
    {
        std::vector<std::string> drawn;
        // Two lists are walked in step: the log has the order of viewports and draws, the device's
        // own list has the vertices. The nth DrawPrimitiveUP in one belongs to the nth in the
        // other.
        size_t draw = 0;
        const auto& draws = engine.direct3d.Device().Draws();
        for (const DrawLogEntry& entry : log.Entries())
        {
            char text[96];
            if (entry.what == "device.SetViewport")
            {
                snprintf(text, sizeof text, "viewport %lu %lu %lu %lu", entry.viewport.X, entry.viewport.Y,
                         entry.viewport.Width, entry.viewport.Height);
                drawn.push_back(text);
                continue;
            }
            if (entry.what != "device.DrawPrimitiveUP")
                continue;
            while (draw < draws.size() && draws[draw].method != "DrawPrimitiveUP")
                ++draw;
            if (draw == draws.size())
                break;
            const auto& call = draws[draw++];
            // Corner 0 is the top left and corner 3 the bottom right, so their difference is the
            // size. The copy needs a call with at least four vertices.
            GuiVertex corners[4];
            std::memcpy(corners, call.userVertices.data(), sizeof corners);
            const bool sheet = call.texture0 == engine.HandleFor(kSheet)->GetTexture();
            // Sprites sit half a pixel up and left, and sample half a texel in.
            snprintf(text, sizeof text, "%s %d,%d at %g,%g %gx%g a%u", sheet ? "sheet" : "digits",
                     int(std::lround(corners[0].u * 256 - 0.5f)), int(std::lround(corners[0].v * 256 - 0.5f)),
                     corners[0].x + 0.5f, corners[0].y + 0.5f, corners[3].x - corners[0].x, corners[3].y - corners[0].y,
                     unsigned(corners[0].colour >> 24));
            drawn.push_back(text);
        }
        return drawn;
    }

    // The drawn entries whose text starts with prefix.
    std::vector<std::string> DrawnStarting(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& entry : Drawn())
        {
            if (entry.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry);
        }
        return found;
    }

    void Render(TaikoMgr& game)
    {
        // Log and call list are emptied together so that their draws pair up in Drawn. The log is
        // attached just for the one frame, which keeps texture making and earlier frames out of
        // it.
        log.Clear();
        engine.direct3d.Device().ClearCalls();
        engine.direct3d.Device().drawLog = &log;
        game.Render();
        engine.direct3d.Device().drawLog = nullptr;
    }

    ScriptedGuiEngine engine;
    ScriptedGuiSystem gui;
    ScopedGuiSystem handed{ &gui };
    DrawLog log;
    EffectSoundLog sounds{ 310 };
};

}

TEST_F(TaikoDraw, InitializeMakesBothTexturesAndReleaseLetsThemGo)
{
    TaikoPlay play({ { 0, "1.0", "Note_1", "C", "none" } }, {}, &engine.engine);
    ASSERT_EQ(2u, engine.requests.size());
    for (const ScriptedGuiEngine::TextureRequest& request : engine.requests)
    {
        EXPECT_EQ(1, request.mipLevels) << request.name;
        EXPECT_EQ(0, request.filter) << request.name;
        EXPECT_EQ(D3DFMT_A8R8G8B8, request.format) << request.name;
    }
    EXPECT_EQ(kSheet, engine.requests[0].name);
    EXPECT_EQ(kDigits, engine.requests[1].name);
    // Release gives back both texture handles and empties song 0 of its notes, yet GetSong(0)
    // still returns a song and Render may still be called.
    play.game.Release();
    EXPECT_EQ(0, engine.LiveHandles());
    EXPECT_FALSE(play.game.IsInitialized());
    EXPECT_TRUE(play.game.GetSong(0)->notes.empty());
    Render(play.game);
    EXPECT_TRUE(Drawn().empty()) << "nothing drawn once released";
}

TEST_F(TaikoDraw, NotesAreClippedToTheFrameAndTheViewportIsPutBack)
{
    struct Case
    {
        const char* frameX;
        const char* viewport;
        std::vector<std::string> notes;
    };
    // Notes at -0.3125 s and 2.1875 s lie on the frame's left and right edges and are not drawn.
    const Case cases[] = {
        { "FLOAT 100",
          "viewport 100 0 400 768",
          { "sheet 0,192 at 150,64 64x64 a255", "sheet 0,192 at 310,64 64x64 a255" } },
        // Past the screen's right side the viewport ends at the screen's edge.
        { "FLOAT 800",
          "viewport 800 0 224 768",
          { "sheet 0,192 at 850,64 64x64 a255", "sheet 0,192 at 1010,64 64x64 a255" } },
    };
    for (const Case& c : cases)
    {
        // The drum is 50 right of the frame's left edge, so with the frame at 100 a note lies at
        // 150 + 160 * time: 1.0 s gives 310, while -0.3125 s gives 100 and 2.1875 s gives 500, the
        // two edges. With the frame at 800 the notes move along by 700, and the width left is 1024
        // - 800 = 224.
        TaikoPlay play({ { 0, "-0.3125", "Note_1", "C", "none" },
                         { 0, "0.0", "Note_1", "C", "none" },
                         { 0, "1.0", "Note_1", "C", "none" },
                         { 0, "2.1875", "Note_1", "C", "none" },
                         { 0, "1.5", "Note_9", "C", "none" } },
                       { { "Taiko_Pos_X", c.frameX } }, &engine.engine);
        Render(play.game);
        const std::vector<std::string> drawn = Drawn();
        std::vector<std::string> clipped;
        bool inside = false;
        for (const std::string& entry : drawn)
        {
            if (entry.compare(0, 8, "viewport") == 0)
            {
                // Draws count as clipped while the frame's viewport is set; the full-screen one
                // ends that stretch, and a third rectangle would fail the check below.
                inside = entry == c.viewport;
                EXPECT_TRUE(inside || entry == "viewport 0 0 1024 768") << entry;
                continue;
            }
            if (inside)
                clipped.push_back(entry);
        }
        EXPECT_EQ(c.notes, clipped) << c.frameX << ": the unknown button is never drawn";
        ASSERT_EQ(2u, engine.direct3d.Device().CallsOf("SetViewport").size()) << c.frameX;
        EXPECT_EQ("viewport 0 0 1024 768", DrawnStarting("viewport").back()) << c.frameX;
    }
}

TEST_F(TaikoDraw, TheScoreShowsOneTwoOrThreeDigits)
{
    struct Case
    {
        // The score is hits * 100 / notes: 1 of 20 is 5, 1 of 4 is 25, 4 of 4 is 100. Digit d is
        // the cell at 24 * d, so 5 is found at 120.
        int notes;
        int hits;
        std::vector<std::string> digits;
    };
    // Digits are 24 x 28 at y = 75, x from the frame's left (100).
    const Case cases[] = {
        { 4, 0, { "digits 0,0 at 127,75 24x28 a255" } },
        { 20, 1, { "digits 120,0 at 127,75 24x28 a255" } },
        { 4, 1, { "digits 48,0 at 113,75 24x28 a255", "digits 120,0 at 137,75 24x28 a255" } },
        { 4,
          4,
          { "digits 24,0 at 102,75 24x28 a255", "digits 0,0 at 122,75 24x28 a255",
            "digits 0,0 at 146,75 24x28 a255" } },
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> times;
        std::vector<SongNote> notes;
        for (int note = 1; note <= c.notes; ++note)
            times.push_back(std::to_string(note) + ".0");
        // The pointers are taken once times has stopped growing; a reallocation could move the
        // strings and leave earlier pointers dangling.
        for (const std::string& time : times)
            notes.push_back({ 0, time.c_str(), "Note_1", "C", "none" });
        TaikoPlay play(notes, {}, &engine.engine);
        for (int note = 1; note <= c.hits; ++note)
            play.PressAtFrame(16 * note);
        Render(play.game);
        EXPECT_EQ(c.digits, DrawnStarting("digits")) << c.notes << " notes, " << c.hits << " hits";
    }
}

TEST_F(TaikoDraw, TheBurstGrowsFromTwiceToNearlyThriceItsSizeAsTheGlowRunsDown)
{
    struct Case
    {
        // At frame 19 the glow has 0.5 - 3 / 16 = 0.3125 s left: scale 2 * 1.1875 = 2.375, size 64
        // * 2.375 = 152, left edge 182 - 76 = 106, alpha 255 * 0.3125 / 0.5 = 159. At frame 24 it
        // has reached 0.
        int frame;
        const char* burst;
    };
    // Scale 2 x (1.5 - timer) about the drum's centre (182, 96); the glow starts at 0.5 s.
    const Case cases[] = {
        { 16, "sheet 0,64 at 118,32 128x128 a255" },
        { 19, "sheet 0,64 at 106,20 152x152 a159" },
        { 23, "sheet 0,64 at 90,4 184x184 a31" },
        { 24, nullptr },
    };
    // One game runs through the whole table, so the frames must rise. The burst is the last thing
    // drawn, hence back() below.
    TaikoPlay play({ { 0, "1.0", "Note_1", "C", "none" } }, {}, &engine.engine);
    play.PressAtFrame(16);
    for (const Case& c : cases)
    {
        play.ToFrame(c.frame);
        Render(play.game);
        const std::vector<std::string> drawn = Drawn();
        if (c.burst == nullptr)
            EXPECT_EQ(std::string::npos, drawn.back().find("sheet 0,64"))
                << c.frame << ": no burst once the glow is out";
        else
            EXPECT_EQ(c.burst, drawn.back()) << c.frame;
    }
}

TEST_F(TaikoDraw, TheShinyLaneShimmersAndTheBasicLaneIsOpaque)
{
    struct Case
    {
        // Frame 3 is 0.1875 s, an angle of 18.75 degrees and an alpha of 255 * 0.9469 = 241; frame
        // 7 is 43.75 degrees, wrapped to 3.75, so 254. At frame 0 the change to the shiny lane has
        // not yet taken effect, which gives the opaque basic cell.
        int frame;
        const char* lane;
    };
    // cos(song time x 100 degrees, modulo 40): 0.4 s a cycle.
    const Case cases[] = {
        { 0, "sheet 0,0 at 175,58 310x77 a255" },  { 1, "sheet 0,14 at 175,58 310x77 a253" },
        { 3, "sheet 0,14 at 175,58 310x77 a241" }, { 4, "sheet 0,14 at 175,58 310x77 a231" },
        { 6, "sheet 0,14 at 175,58 310x77 a202" }, { 7, "sheet 0,14 at 175,58 310x77 a254" },
    };
    TaikoPlay play({ { 0, "0.0", "none", "none", "Shiny" }, { 0, "9.0", "Note_1", "C", "none" } }, {}, &engine.engine);
    for (const Case& c : cases)
    {
        play.ToFrame(c.frame);
        Render(play.game);
        EXPECT_EQ(c.lane, Drawn().front()) << c.frame;
    }
}
