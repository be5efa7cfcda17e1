#pragma once

#include "client/gui/windows/CSprite2D.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/MatchTestBed.h"

#include <cstring>
#include <vector>

// A drawn HUD quad as the gauges' tests compare it: top-left corner, size and alpha.
struct DrawnQuad
{
    float x;
    float y;
    float width;
    float height;
    int alpha;
};

// The match test bed with the window tree's draws going to its engine.
struct GaugeBed
{
    GaugeBed() { gui.engine = &bed.engine; }

    // Each sprite drawn since the bed was made, in order.
    std::vector<DrawnQuad> Quads() const
    {
        std::vector<DrawnQuad> quads;
        for (const std::vector<unsigned char>& bytes : bed.engine.drawnVertices)
        {
            if (bytes.size() < 4 * sizeof(GuiVertex))
                continue;
            GuiVertex corners[4];
            std::memcpy(corners, bytes.data(), sizeof(corners));
            // Sprites sit half a pixel up and left so texels meet pixels.
            quads.push_back({ corners[0].x + 0.5f, corners[0].y + 0.5f, corners[3].x - corners[0].x,
                              corners[3].y - corners[0].y, static_cast<int>(corners[0].colour >> 24) });
        }
        return quads;
    }

    MatchTestBed bed;
    ScriptedGuiSystem gui;
    ScopedGuiSystem guiHanded{ &gui };
};
