// The interfaces' special members as the engine and renderer libraries export them: a caller
// constructs, copies and destroys interface objects across the library boundary through these.
#include "engine/include/IKepNavigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const char* const kInterfaces[] = {
    "IKepBuffer",         "IKepCollide",   "IKepCustomMesh", "IKepEffParticleObj", "IKepEffTrailObj",
    "IKepEffect",         "IKepEngine",    "IKepFont",       "IKepIniParser",      "IKepMesh",
    "IKepNavigationMesh", "IKepNavigator", "IKepObject",     "IKepOctree",         "IKepParticleMgr",
    "IKepRender",         "IKepStream",    "IKepTextTable",  "IKepTextureHandle",  "IKepXmlParser",
};

// The exported names of an interface's constructors, copy constructor, destructors, assignment
// and table of operations, as the compiler spells them.
std::vector<std::string> SpecialMembers(const std::string& interfaceName)
{
    const std::string name = std::to_string(interfaceName.size()) + interfaceName;
    return {
        "_ZN" + name + "C1Ev",    "_ZN" + name + "C2Ev",    "_ZN" + name + "C1ERKS_",
        "_ZN" + name + "C2ERKS_", "_ZN" + name + "D0Ev",    "_ZN" + name + "D1Ev",
        "_ZN" + name + "D2Ev",    "_ZN" + name + "aSERKS_", "_ZTV" + name,
    };
}

// Which of an interface's special members a library exports, by name; "all" or "none" when they
// agree.
std::string ExportedMembers(HMODULE library, const std::string& interfaceName)
{
    std::string found;
    std::string missing;
    for (const std::string& symbol : SpecialMembers(interfaceName))
        (GetProcAddress(library, symbol.c_str()) != nullptr ? found : missing) += " " + symbol;
    if (missing.empty())
        return "all";
    return found.empty() ? "none" : "only" + found;
}

// Two implementations that answer differently, so a copied table would show.
class WalkingNavigator : public IKepNavigator
{
public:
    void Reset() override {}
    int SetPosition(const D3DXVECTOR3*) override { return 0; }
    int Query(void*) override { return 0; }
};

class StuckNavigator : public IKepNavigator
{
public:
    void Reset() override {}
    int SetPosition(const D3DXVECTOR3*) override { return 1; }
    int Query(void*) override { return 1; }
};

}

TEST(KepInterfaceStubs, TheEngineExportsEveryInterfacesSpecialMembers)
{
    HMODULE engine = LoadLibraryA("KepEngineDll.dll");
    ASSERT_NE(nullptr, engine);
    for (const char* name : kInterfaces)
        EXPECT_EQ("all", ExportedMembers(engine, name)) << name;
    EXPECT_NE(nullptr, GetProcAddress(engine, "_ZN15IKepParticleMgr7ReleaseEv"));
    FreeLibrary(engine);
}

TEST(KepInterfaceStubs, TheRendererExportsIKepRendersAlone)
{
    HMODULE render = LoadLibraryA("KepRenderDll.dll");
    ASSERT_NE(nullptr, render);
    for (const char* name : kInterfaces)
        EXPECT_EQ(std::string(name) == "IKepRender" ? "all" : "none", ExportedMembers(render, name)) << name;
    FreeLibrary(render);
}

TEST(KepInterfaceStubs, AssigningThroughAnInterfaceKeepsTheTargetsOperations)
{
    WalkingNavigator walking;
    StuckNavigator stuck;
    IKepNavigator& target = walking;
    IKepNavigator& result = (target = static_cast<const IKepNavigator&>(stuck));
    EXPECT_EQ(&target, &result);
    EXPECT_EQ(0, target.SetPosition(nullptr));
    EXPECT_EQ(0, target.Query(nullptr));
}
