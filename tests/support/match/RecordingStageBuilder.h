#pragma once

#include "client/Tennis/court/CStageInfo.h"

#include <set>
#include <string>
#include <vector>

// A stage builder that makes nothing and keeps what the parser hands it, in order: "tint r g b a",
// "sky <file>" ("sky" without one), "world <file>", "section" before each section after Default,
// "object <file>", "deco <file>" and "effect <file>". A world or object named in failing cannot be
// made.
class RecordingStageBuilder : public IStageBuilder
{
public:
    struct Decoration
    {
        StageDecoration decoration;
        D3DXVECTOR3 position;
        float rotation;
    };

    void SetShadowColor(const unsigned char rgba[4]) override
    {
        calls.push_back("tint " + std::to_string(rgba[0]) + " " + std::to_string(rgba[1]) + " " +
                        std::to_string(rgba[2]) + " " + std::to_string(rgba[3]));
    }
    void BuildSky(const CStageInfo& info) override
    {
        calls.push_back(info.m_skyFile.empty() ? "sky" : "sky " + info.m_skyFile);
    }
    bool BuildWorld(const std::string& file) override
    {
        calls.push_back("world " + file);
        return failing.count(file) == 0;
    }
    void BeginSection() override
    {
        calls.push_back("section");
        ++sections;
    }
    bool BuildObject(const std::string& file) override
    {
        calls.push_back("object " + file);
        objects.push_back(file);
        return failing.count(file) == 0;
    }
    void BuildDecoration(const StageDecoration& decoration, const D3DXVECTOR3& position, float rotation) override
    {
        calls.push_back("deco " + decoration.m_file);
        decorations.push_back({ decoration, position, rotation });
    }
    void BuildEffect(const StageEffectEntry& effect) override
    {
        calls.push_back("effect " + effect.m_file);
        effects.push_back(effect);
    }

    // The built sections in file order, without the Default section's items and the keep-alives.
    std::vector<std::string> Built() const
    {
        std::vector<std::string> built;
        for (const std::string& call : calls)
        {
            if (call.rfind("object ", 0) == 0 || call.rfind("deco ", 0) == 0 || call.rfind("effect ", 0) == 0)
                built.push_back(call);
        }
        return built;
    }

    std::set<std::string> failing;
    std::vector<std::string> calls;
    int sections = 0;
    std::vector<std::string> objects;
    std::vector<Decoration> decorations;
    std::vector<StageEffectEntry> effects;
};
