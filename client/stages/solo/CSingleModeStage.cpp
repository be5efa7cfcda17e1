/*
 * Runs the location menu: it builds the layout and its two popups, turns a location button into
 * the map-mode popup for that location, and shows the buttons according to the quest log. The log
 * lives in MapQuestMgr: a log packet is stored there, and the unlock rule reads it from there. The
 * popups read it back through this stage, which is their IMapModeSource. The selected location
 * outlives a change of stage, so OnOpen can bring its popup back.
 */
#include "client/stages/solo/CSingleModeStage.h"

#include "client/MapMgr/quest/MapQuestMgr.h"
#include "client/config/CClientContext.h"
#include "client/data/ContextPackets.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/PopupServices.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"

namespace
{

const unsigned kStatic = 0;
const unsigned kButton = 1;

// The location ids must stay consecutive, because a location number is its id minus
// IdFirstLocation: btLoc03 has id 8, which gives location 3.
const GuiControlBinding kBindings[CSingleModeStage::BindingCount] = {
    { 0, "stBack", kStatic },
    { 1, "btBack", kButton },
    { 2, "btMessenger", kButton },
    { 3, "btQuestLog", kButton },
    { 4, "stMessengerNotify", kStatic },
    { 5, "btLoc00", kButton },
    { 6, "btLoc01", kButton },
    { 7, "btLoc02", kButton },
    { 8, "btLoc03", kButton },
    { 9, "btLoc04", kButton },
    { 10, "btLoc05", kButton },
    { 11, "btLoc06", kButton },
    { 12, "btLoc07", kButton },
    { 13, "btLoc08", kButton },
    { 14, "btLoc09", kButton },
    { 15, "btLoc10", kButton },
    { 16, "btLoc11", kButton },
    { 17, "btLoc12", kButton },
    { 18, "btLoc13", kButton },
    { 19, "btLoc14", kButton },
};

// The quest-map music of the sound manager's kinds.
const int kQuestMapMusic = 2;

}

CSingleModeStage::CSingleModeStage() : m_selectedLocation(NoLocation)
{
}

CSingleModeStage::~CSingleModeStage()
{
    // The qualified call runs this class's cleanup whether or not Destroy was called before, so
    // Destroy has to stand being run twice.
    CSingleModeStage::Destroy();
}

void CSingleModeStage::Destroy()
{
    // The popups were created with this stage as parent, so they go before the base window does.
    m_mapGameMode.Destroy();
    m_progressLog.Destroy();
    CStage::Destroy();
}

void CSingleModeStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    SetName("Map Room");
    // If the layout fails to load, the popups stay without parent and source and the map quest
    // file is not loaded.
    if (!LoadLayout("Gui_SingleMode.xml", kBindings, BindingCount, nullptr, false))
        return;
    GetSharedPopup(PopupMessenger);
    m_mapGameMode.CreateInParent(this);
    // Both popups ask this stage for their quest data, so the source has to be set before one of
    // them is opened.
    m_mapGameMode.SetSource(this);
    m_progressLog.CreateInParent(this);
    m_progressLog.SetSource(this);
    m_selectedLocation = NoLocation;
    MapQuestMgr::GetInstance()->LoadMapQuestFile("Res/Script/ETC/MapQuest.xml");
}

bool CSingleModeStage::OnOpen()
{
    if (CGameNet::IsQuestLogStale())
    {
        // Sent only while the main session speaks TCP; otherwise the log already held serves.
        CSendPacket request(CommandQuestLogRequest);
        SendPopupRequest(&request);
    }
    UpdateLocationButtons();
    // The popup of the last location comes back after a challenge or the tutorial.
    if (m_selectedLocation >= 0 && m_mapGameMode.SetMapStage(m_selectedLocation))
        OpenPopup(&m_mapGameMode, true);
    CSoundManager::GetInstance()->PlayBGM(kQuestMapMusic, TRUE);
    return true;
}

void CSingleModeStage::Refresh()
{
    if (KepGuiControl* notify = GetControl(IdMessengerNotify))
        notify->SetActive(g_clientContext.GetMessengerFirstEntry());
}

void CSingleModeStage::OnCommand(int id)
{
    switch (id)
    {
    case IdBack:
        ::ChangeStage(StageMainMenu);
        break;
    case IdMessenger:
        OpenSharedPopup(PopupMessenger);
        break;
    case IdQuestLog:
        OpenPopup(&m_progressLog, true);
        break;
    case IdFirstLocation:
        ChooseGameMode(GameModeTutorial);
        ::ChangeStage(StageTutorial);
        break;
    default:
        // The first location has its own case, so the range starts one above it: ids 6 to 19 give
        // locations 1 to 14, for example 12 - 5 = 7.
        if (id > IdFirstLocation && id < IdFirstLocation + LocationCount)
            OpenLocation(id - IdFirstLocation);
        break;
    }
}

void CSingleModeStage::OpenLocation(int location)
{
    // A location the popup does not know leaves the popup closed and the selection as it was.
    if (!m_mapGameMode.SetMapStage(location))
        return;
    m_selectedLocation = location;
    OpenPopup(&m_mapGameMode, true);
}

// The log is stored before the progress log refreshes, because that popup reads its entries back
// from the manager. The packet goes on to the base window even when it was handled here.
bool CSingleModeStage::OnPacket(CReceivePacket* packet)
{
    if (packet != nullptr && packet->GetCommand() == CommandQuestLog)
    {
        MapQuestMgr::GetInstance()->OnQuestLogPacket(packet);
        if (m_progressLog.IsOpen())
            m_progressLog.Refresh();
    }
    return CGuiDialogWindow::OnPacket(packet);
}

// States {1, -1, 1} unlock the location, {1, 0, 1} lock it at the second entry, and {-1, -1} leave
// it locked.
bool CSingleModeStage::IsLocationUnlocked(const LocationFacts& facts)
{
    if (!facts.m_exists || facts.m_gameType != LocationTypeChallenge)
        return false;
    if (facts.m_conditionStates.empty())
        return true;
    // Starting from false keeps a location locked when the log holds none of the entries its list
    // names.
    bool unlocked = false;
    for (int state : facts.m_conditionStates)
    {
        if (state < 0)
            continue;
        unlocked = state > 0;
        if (!unlocked)
            break;
    }
    return unlocked;
}

// An unknown location returns the default facts, which IsLocationUnlocked treats as locked.
CSingleModeStage::LocationFacts CSingleModeStage::ReadLocationFacts(int location)
{
    LocationFacts facts;
    MapQuestMgr* quests = MapQuestMgr::GetInstance();
    const MapQuestLocation* found = quests->FindLocation(location);
    facts.m_exists = found != nullptr;
    if (found == nullptr)
        return facts;
    facts.m_gameType = found->m_gameType;
    // A condition names a quest log entry: -1 when the log has none, else whether it is cleared.
    for (int number : found->m_indexCondition)
    {
        const MapQuestLogEntry* entry = quests->GetQuestLogEntry(UnlockLog, number);
        facts.m_conditionStates.push_back(entry == nullptr ? -1 : (entry->m_completed ? 1 : 0));
    }
    return facts;
}

void CSingleModeStage::UpdateLocationButtons()
{
    // btLoc00, the tutorial, is never touched.
    for (int location = 1; location < LocationCount; ++location)
    {
        if (KepGuiControl* button = GetControl(IdFirstLocation + location))
            button->SetActive(IsLocationUnlocked(ReadLocationFacts(location)));
    }
}

// The manager's pointer is passed on unchanged, including null for a location it does not know.
const MapQuestLocation* CSingleModeStage::FindLocation(int mapLocation)
{
    return MapQuestMgr::GetInstance()->FindLocation(mapLocation);
}

const MapQuestChallenge* CSingleModeStage::FindChallenge(int index)
{
    return MapQuestMgr::GetInstance()->FindChallenge(index);
}

int CSingleModeStage::GetQuestLogSize(int log)
{
    return MapQuestMgr::GetInstance()->GetQuestLogSize(log);
}

const MapQuestLogEntry* CSingleModeStage::GetQuestLogEntry(int log, int n)
{
    return MapQuestMgr::GetInstance()->GetQuestLogEntry(log, n);
}

void CSingleModeStage::SortQuestLog(int log, int column, bool ascending)
{
    MapQuestMgr::GetInstance()->SortQuestLog(log, column, ascending);
}
