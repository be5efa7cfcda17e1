/*
 * Fills the global switch record from an ini file. The constructor sets the defaults; Load then
 * reads the section Default through a table that ties keys to fields, and after it the server list
 * from its own section. Load also reaches beyond the record: it sets the windowed option in
 * g_clientContext and hands the data key to the engine. The name of the server section can depend
 * on the context's region folder, so a region has to be set before Load.
 */
#include "client/config/CClientConfig.h"

#include "client/config/CClientContext.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cstdio>
#include <cstring>
#include <memory>

CClientConfig g_clientConfig;

namespace
{

// The publisher's portal.
const char* const kPortalAddress = "https://www.korvel-tennis.eu/";
// Upper bound on the loop in ReadServers, whatever number the file gives.
const unsigned kMaxServerCount = 1024;

// Pairs an ini key with a pointer to the int member it fills, so one loop can read all plain
// switches.
struct KeyedSwitch
{
    const char* key;
    int CClientConfig::*field;
};

// A new switch needs a row here and a default in the constructor. Members without a row or a
// lookup of their own in ReadDefaultSection keep their built-in values through Load.
const KeyedSwitch kKeyedSwitches[] = {
    { "AutoCaptureResultScreen", &CClientConfig::m_autoCaptureResultScreen },
    { "SkipTitle", &CClientConfig::m_skipTitle },
    { "EnableBGM", &CClientConfig::m_enableBGM },
    { "EnableDebugKey", &CClientConfig::m_enableDebugKey },
    { "FileLog", &CClientConfig::m_fileLog },
    { "OptimizeLoading", &CClientConfig::m_optimizeLoading },
    { "TutorialCourt", &CClientConfig::m_tutorialCourt },
    { "EnableCashItem", &CClientConfig::m_enableCashItem },
    { "EnableGift", &CClientConfig::m_enableGift },
    { "EnableQuickSlot", &CClientConfig::m_enableQuickSlot },
    { "EnableCard", &CClientConfig::m_enableCard },
    { "EnableHousing", &CClientConfig::m_enableHousing },
    { "EnableRecipe", &CClientConfig::m_enableRecipe },
    { "EnablePet", &CClientConfig::m_enablePet },
    { "EnableRanking", &CClientConfig::m_enableRanking },
    { "EnableBuyHouse", &CClientConfig::m_enableBuyHouse },
    { "EnableGuildSystem", &CClientConfig::m_enableGuildSystem },
    { "EnableGuardianGame", &CClientConfig::m_enableGuardianGame },
    { "EnableAddPet", &CClientConfig::m_enableAddPet },
    { "EnableLottery", &CClientConfig::m_enableLottery },
    { "EnableCoupon", &CClientConfig::m_enableCoupon },
    { "EnableItemContextMenu", &CClientConfig::m_enableItemContextMenu },
    { "EnableParcel", &CClientConfig::m_enableParcel },
    { "EnableObserver", &CClientConfig::m_enableObserver },
    { "EnableSingleMode", &CClientConfig::m_enableSingleMode },
    { "UnlockPlayer", &CClientConfig::m_unlockPlayer },
    { "UnlockNewShopItem", &CClientConfig::m_unlockNewShopItem },
    { "EnableTopRisingBall", &CClientConfig::m_enableTopRisingBall },
    { "UseNewGUI", &CClientConfig::m_useNewGUI },
};

// The field's present value goes in as the fallback, so the defaults must be in place before this
// runs.
void ReadSwitch(IKepIniParser* parser, const char* key, int* field)
{
    unsigned value = 0;
    parser->GetUInt(key, static_cast<unsigned>(*field), &value);
    *field = static_cast<int>(value);
}

void ReadDefaultSection(CClientConfig* config, IKepIniParser* parser)
{
    bool windowed = false;
    // The option is touched only when the query succeeds; otherwise the context keeps its own
    // setting.
    if (parser->QueryBool("Windowed", &windowed))
        g_clientContext.GetOptions().m_windowed = windowed ? 1 : 0;
    for (const KeyedSwitch& entry : kKeyedSwitches)
        ReadSwitch(parser, entry.key, &(config->*entry.field));
    char key[32];
    // Court keys count from 0, EnableCourt_0 to EnableCourt_7, unlike the server keys, which start
    // at 1.
    for (int i = 0; i < CClientConfig::CourtCount; ++i)
    {
        std::snprintf(key, sizeof(key), "EnableChatCourt_%d", i);
        ReadSwitch(parser, key, &config->m_enableChatCourt[i]);
        std::snprintf(key, sizeof(key), "EnableCourt_%d", i);
        ReadSwitch(parser, key, &config->m_enableCourt[i]);
    }
    // The key is handed on and never kept or traced here.
    char dataKey[256];
    // An empty value counts as no key and is not passed on, so it cannot replace one the engine
    // already has.
    if (parser->QueryString("DataKey", dataKey, sizeof(dataKey)) && dataKey[0] != '\0')
        KepSetDataKey(dataKey);
    // A plain memset on a buffer that is not read again may be dropped by the optimiser;
    // SecureZeroMemory is guaranteed to clear the stack copy.
    SecureZeroMemory(dataKey, sizeof(dataKey));
}

// The plain section wins over the regional one. With no region set in the context, the second name
// tried is ServerInfo_EU.
bool SelectServerSection(IKepIniParser* parser)
{
    if (parser->SelectSection("ServerInfo"))
        return true;
    char regional[64];
    std::snprintf(regional, sizeof(regional), "ServerInfo%s", g_clientContext.GetRegionFolder(true));
    return parser->SelectSection(regional);
}

// Reads numbered pairs: a count of 2 looks up IP_1, Port_1, IP_2 and Port_2. An unusable pair is
// skipped without ending the loop, so gaps in the numbering are allowed. Entries are appended to
// what the list already holds.
void ReadServers(CClientConfig* config, IKepIniParser* parser)
{
    unsigned count = 0;
    if (!parser->GetUInt("Count", 0, &count) || count == 0)
        return;
    // A mistyped count must not keep start-up looking up billions of absent keys.
    if (count > kMaxServerCount)
    {
        KepTraceA("Config: server count %u cut to %u\n", count, kMaxServerCount);
        count = kMaxServerCount;
    }
    char key[32];
    char host[256];
    for (unsigned n = 1; n <= count; ++n)
    {
        std::snprintf(key, sizeof(key), "IP_%u", n);
        if (!parser->GetString(key, "", host, sizeof(host)))
            continue;
        std::snprintf(key, sizeof(key), "Port_%u", n);
        // Zero as the fallback means that a port given as 0 or falling back to it is caught by the
        // range check below.
        unsigned port = 0;
        if (!parser->GetUInt(key, 0, &port))
            continue;
        // A port that does not fit 16 bits would connect somewhere else entirely.
        if (port < 1 || port > 65535)
        {
            KepTraceA("Config: server %u has port %u outside 1..65535 and is skipped\n", n, port);
            continue;
        }
        CServerEntry entry = {};
        // A failed conversion may leave part of a name behind, so the host is emptied; the entry
        // is still added with its port. The 256-byte source fits the 257 units of the target with
        // its terminator.
        if (MultiByteToWideChar(CP_ACP, 0, host, -1, entry.m_host, CServerEntry::HostUnits) == 0)
            entry.m_host[0] = L'\0';
        entry.m_host[CServerEntry::HostUnits - 1] = L'\0';
        // The range check makes this cast exact; 65616, for instance, would otherwise turn into
        // port 80.
        entry.m_port = static_cast<uint16_t>(port);
        config->m_servers.push_back(entry);
    }
    // Set only when at least one entry is in the list, so a positive count with nothing but
    // unusable pairs leaves the flag alone.
    if (!config->m_servers.empty())
        config->m_serversPresent = 1;
}

}

// These values stand wherever the file is absent or silent. The court at index 4 starts switched
// off in both court lists, and the charge page address starts empty.
CClientConfig::CClientConfig()
    : m_homepageAddress(kPortalAddress), m_secondPageAddress(kPortalAddress), m_autoCaptureResultScreen(0),
      m_skipTitle(0), m_enableBGM(1), m_enableDebugKey(0), m_unkeyedScreenSwitch1(1), m_unkeyedScreenSwitch2(1),
      m_fileLog(0), m_optimizeLoading(1),
      m_tutorialCourt(0), m_enableChatCourt{ 0, 1, 1, 1, 0, 1, 1, 1 }, m_enableCourt{ 1, 1, 1, 1, 0, 1, 1, 1 },
      m_loginScreen(1), m_enableCashItem(1), m_unkeyedPopupSwitch(1),
      m_enableGift(1), m_unkeyedShopSwitches{ 1, 0, 1, 0 }, m_unkeyedPocketSwitch(1), m_enableQuickSlot(1),
      m_enableCard(0), m_enableHousing(1), m_enableRecipe(1), m_enablePet(1), m_unkeyedMainMenuSwitch(0),
      m_questSwitch(0), m_enableRanking(1), m_enableBuyHouse(1), m_enableGuildSystem(1), m_enableGuardianGame(0),
      m_enableAddPet(0), m_enableLottery(0), m_enableCoupon(0), m_enableItemContextMenu(1), m_enableParcel(1),
      m_enableObserver(0), m_enableSingleMode(0), m_unlockPlayer(0), m_unlockNewShopItem(0), m_serversPresent(0),
      m_enableTopRisingBall(0), m_useNewGUI(1), m_giftToFriendsCashOnly(1), m_giftToOwnCharsGoldOnly(0),
      m_showWinRateLine(1), m_internetCafeBonus(0)
{
}

CClientConfig::~CClientConfig()
{
}

// The result tells only whether the file opened: missing sections still return 1. The parser is
// owned by the unique_ptr and is deleted on each way out.
int CClientConfig::Load(const char* path)
{
    if (path == nullptr)
        return 0;
    std::unique_ptr<IKepIniParser> parser(IKepIniParserFactory::OpenFromFile(path, 0));
    if (!parser)
        return 0;
    if (parser->SelectSection("Default"))
        ReadDefaultSection(this, parser.get());
    if (SelectServerSection(parser.get()))
        ReadServers(this, parser.get());
    return 1;
}
