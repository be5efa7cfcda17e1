/*
 * Reads the plain XML texts into memory first, then makes the generated tree the current directory
 * and loads its config and language. Each run times a full load through the client's own tables
 * and shop, empties them, and then times TinyXML over the texts held in memory. The fastest run of
 * each side gives the final ratio, so the two figures may come from different runs.
 */
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/items/IIconImageRegistry.h"
#include "client/data/items/ItemLists.h"
#include "client/data/items/ProductInfo.h"
#include "engine/include/KepExports.h"

#include <tinyxml.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Run by hand: tools/wine-run bin/ShopLoadBench.exe [TREE]. Times CreateItemLists and
// ProductInfo::Load over the generated tree against a plain TinyXML parse of the same files'
// readable text, and prints both times and their ratio (goal 1.5 or less).
namespace
{
typedef std::chrono::steady_clock Clock;
const int kRuns = 3;
const int kEnglish = 3;
const char* const kFiles[] = {
    "Res/Script/Item/Info_Item_Icon.xml", "Res/Script/Item/Info_Item_Mesh.xml", "Res/Script/Item/Item_Char.xml",
    "Res/Script/Item/Item_Parts.xml",     "Res/Script/Item/Item_Parts_EU.xml",  "Res/Script/Item/Item_Special.xml",
    "Res/Script/Item/Item_Tools.xml",     "Res/Script/Item/Item_Cards.xml",     "Res/Script/Item/Item_HouseDeco.xml",
    "Res/Script/Item/Item_Material.xml",  "Res/Script/Item/Item_Recipe.xml",    "Res/Script/Item/Item_Quick.xml",
    "Res/Script/Item/Item_PetChar.xml",   "Res/Script/Item/Item_PetItem.xml",   "Res/Script/Item/Item_House.xml",
    "Res/Script/Item/Item_Lottery.xml",   "Res/Script/Shop/EU/Shop_EU.xml",
};

// Takes every icon: the shared dialog itself is the GUI's, which the bench leaves out.
class AcceptingIcons : public IIconImageRegistry
{
public:
    int AddTexture(const char*) override { return m_textures++; }
    bool AddImage(const char*, int, int, int, int, int) override { return true; }

private:
    // Gives each AddTexture call a new number, 0, 1, 2 and so on; every run builds a new object,
    // so numbering restarts at 0.
    int m_textures = 0;
};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened yields an empty
// string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}

int main(int argc, char** argv)
{
    const std::string tree = argc > 1 ? argv[1] : KORVEL_SHOP_BENCH_TREE;
    std::vector<std::string> texts;
    // Must come before the directory change below, or a relative tree argument would resolve
    // against the wrong place.
    for (const char* file : kFiles)
        texts.push_back(ReadText(tree + "/Source/" + file));
    // The config path is relative, so the directory change has to be the left operand.
    if (!SetCurrentDirectoryA((tree + "/Tree").c_str()) || g_clientConfig.Load("Save/Config.ini") != 1)
    {
        std::printf("cannot enter the tree %s\n", tree.c_str());
        return 1;
    }
    g_clientContext.SetLanguage(kEnglish);

    double loadBest = 1e30;
    double parseBest = 1e30;
    for (int run = 0; run < kRuns; ++run)
    {
        Clock::time_point start = Clock::now();
        AcceptingIcons icons;
        const bool tables = CreateItemLists(&icons);
        const double tableSeconds = SecondsSince(start);
        const bool loaded = tables && ProductInfo::GetInstance()->Load();
        // The clock still runs from before the tables: with tables at 40 ms and this at 100 ms,
        // the shop prints as 60 ms and loadBest takes 100.
        const double loadSeconds = SecondsSince(start);
        loadBest = std::min(loadBest, loadSeconds);
        std::printf("run %d: tables %.1f ms, shop %.1f ms\n", run, tableSeconds * 1000,
                    (loadSeconds - tableSeconds) * 1000);
        std::fflush(stdout);
        if (!loaded)
        {
            std::printf("the tables or the shop did not load\n");
            return 1;
        }
        const int products = ProductInfo::GetInstance()->GetProductCount();
        // Emptying falls between the two timed spans, so it counts in neither.
        ProductInfo::GetInstance()->Clear();
        ClearItemLists();

        start = Clock::now();
        for (const std::string& text : texts)
        {
            // Built and destroyed inside the timed loop, so the parse figure includes freeing each
            // document.
            TiXmlDocument document;
            document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        }
        parseBest = std::min(parseBest, SecondsSince(start));
        if (run == 0)
            std::printf("%d products loaded\n", products);
    }
    std::printf("CreateItemLists + ProductInfo::Load: %.1f ms; TinyXML parse: %.1f ms; ratio %.2f (goal <= 1.5)\n",
                loadBest * 1000, parseBest * 1000, loadBest / parseBest);
    // A ratio above the goal still exits with 0; only a failed set-up or load returns 1.
    return 0;
}
