/*
 * Runs one event of a map spot. Build copies the record's fields, makes the trigger and the NPC
 * action and parses the commands; after that CheckConditions has to be asked ahead of Update,
 * since it is what puts the NPC on the map. Update lets the trigger set its running flag, and
 * while that is set the commands run in order through AdvanceCommand; otherwise the NPC action has
 * the frame. The flag and the command index hold the progress of a run, so an event that is passed
 * over for some frames goes on where it stopped.
 */
#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/tables/NpcInfoList.h"

#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/events/MapEventSpot.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/config/CClientContext.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "engine/include/KepExports.h"

namespace
{

const D3DCOLOR kNameColour = 0xFFFFFF00;
const D3DCOLOR kNameOutline = 0xFF000080;
// DT_CENTER, as the tag has always been drawn.
const DWORD kNameFormat = 1;
const int kNameOutlineMode = 2;

}

MapEvent::MapEvent(MapEventSpot* spot)
    : m_spot(spot), m_conditionEnabled(false), m_slotEnabled{ false, false, false, false }, m_threshold{ 0, 0, 0, 0 },
      m_npcIndex(-1), m_npcScale(1.0f), m_walkOn(false), m_npc(nullptr), m_npcFailed(false), m_commandIndex(0)
{
}

MapEvent::~MapEvent()
{
    Release();
}

void MapEvent::Release()
{
    m_npcAction.reset();
    m_trigger.reset();
    // The map's list holds plain pointers to these commands, so it must not be used for them after
    // this.
    m_commands.clear();
    m_commandIndex = 0;
}

int MapEvent::Build(std::vector<EventCommand*>* mapCommands, const MapEventFields& fields)
{
    m_conditionEnabled = fields.m_conditionEnabled;
    m_talkFlagName = fields.m_talkFlagName;
    for (int slot = 0; slot < 4; ++slot)
    {
        m_slotEnabled[slot] = fields.m_slotEnabled[slot];
        m_threshold[slot] = fields.m_threshold[slot];
    }
    m_npcIndex = fields.m_npcIndex;
    m_npcScale = fields.m_npcScale;
    m_walkOn = fields.m_walkOn;
    m_trigger.reset(EventTrigger::Create(fields.m_triggerKind, this));
    if (!m_trigger)
        KepTraceA("An event of the spot %s has the trigger kind %d; it never starts.\n", m_spot->GetName(),
                  fields.m_triggerKind);
    if (m_npcIndex >= 0)
    {
        m_npcAction.reset(EventNpcAction::Create(fields.m_npcActionKind));
        if (m_npcAction)
            m_npcAction->Init(this, fields.m_npcActionValues[0], fields.m_npcActionValues[1], fields.m_npcActionPairs);
        else
            KepTraceA("An event of the spot %s has the NPC action kind %d; its NPC stands.\n", m_spot->GetName(),
                      fields.m_npcActionKind);
    }
    ParseEventCommands(this, fields.m_commandLines, &m_commands);
    AppendCommandsTo(mapCommands);
    return GetCommandCount();
}

void MapEvent::BuildWithCommand(std::vector<EventCommand*>* mapCommands, int triggerKind, EventCommand* command)
{
    m_trigger.reset(EventTrigger::Create(triggerKind, this));
    if (command == nullptr)
        return;
    // Its map changes reach the maps through the event.
    command->SetOwner(this);
    // The event owns the command from here; the map's list below gets a plain pointer to it.
    m_commands.emplace_back(command);
    if (mapCommands != nullptr)
        mapCommands->push_back(command);
}

void MapEvent::AppendCommandsTo(std::vector<EventCommand*>* mapCommands) const
{
    if (mapCommands == nullptr)
        return;
    for (const std::unique_ptr<EventCommand>& command : m_commands)
        mapCommands->push_back(command.get());
}

void MapEvent::GetSpotCell(int* col, int* row) const
{
    m_spot->GetCell(col, row);
}

IEventMaps* MapEvent::GetMaps() const
{
    return m_spot != nullptr ? m_spot->GetMaps() : GetNoEventMaps();
}

bool MapEvent::CheckConditions()
{
    if (m_conditionEnabled)
    {
        if (m_talkFlagName.empty())
            return false;
        // Each enabled slot must reach its threshold. With slots 0 and 2 enabled at 1 and 5, flag
        // values of 1 and 4 fail on slot 2, and 1 and 5 pass.
        for (int slot = 0; slot < 4; ++slot)
        {
            if (m_slotEnabled[slot] && GetMaps()->GetTalkFlag(m_talkFlagName.c_str(), slot) < m_threshold[slot])
                return false;
        }
    }
    // Making the NPC waits for the conditions, but nothing in this class takes it away if they
    // fail later.
    if (m_npcIndex >= 0 && m_npc == nullptr && !m_npcFailed)
        CreateNpc();
    return true;
}

void MapEvent::CreateNpc()
{
    const MapResEntry* entry = MapObjRes::GetInstance()->GetByIndex(m_npcIndex);
    // An NPC of a walk-on event lets characters onto its cell.
    MapObject* object = entry != nullptr ? GetMaps()->CreateMapObject(3, entry->m_path, !m_walkOn) : nullptr;
    if (object == nullptr)
    {
        m_npcFailed = true;
        KepTraceA("The NPC %d of the event spot %s cannot be made; the event goes on without it.\n", m_npcIndex,
                  m_spot->GetName());
        return;
    }
    // The cast is unchecked, so object type 3 has to stay the one that makes a MapNpc.
    m_npc = static_cast<MapNpc*>(object);
    int col = 0;
    int row = 0;
    GetSpotCell(&col, &row);
    m_npc->SetCell(col, row);
    m_npc->m_facing = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    m_npc->m_scale = m_npcScale;
}

bool MapEvent::Update(float seconds)
{
    // Asked on running frames too: this keeps a step trigger's memory of the cell current, and a
    // trigger that fires during a run only sets a flag that is already set.
    if (m_trigger && m_trigger->IsTriggered())
        m_trigger->SetRunning();
    if (!IsRunning())
    {
        if (m_npcAction)
            m_npcAction->Act(seconds);
        return false;
    }
    // Noted before AdvanceCommand moves the index, because the answer below is about the command
    // this frame began with. An unfinished run counts as busy except on the frames that execute an
    // entry-enemy command.
    const bool onEntryEnemy =
        m_commandIndex < GetCommandCount() && GetCommand(m_commandIndex)->GetKind() == EventCommand::KindEntryEnemy;
    if (!AdvanceCommand())
        return !onEntryEnemy;
    m_trigger->ClearRunning();
    return false;
}

bool MapEvent::AdvanceCommand()
{
    if (m_commandIndex >= GetCommandCount())
        return false;
    // A command that answers false keeps its index and is executed again on the next frame. Three
    // commands that each finish at once take three frames: the index goes 0, 1, 2 and back to 0,
    // and only the third call answers true.
    if (!GetCommand(m_commandIndex)->Execute())
        return false;
    ++m_commandIndex;
    if (m_commandIndex < GetCommandCount())
        return false;
    m_commandIndex = 0;
    return true;
}

void MapEvent::DrawNameTag() const
{
    if (m_npc == nullptr)
        return;
    const MapResEntry* entry = MapObjRes::GetInstance()->GetByIndex(m_npcIndex);
    if (entry == nullptr)
        return;
    // The name comes from the NPC table, found by the id of the model's resource entry; an id the
    // table lacks draws no tag.
    const NpcInfo* npc = NpcInfoList::GetInstance()->FindByName(entry->m_id);
    if (npc == nullptr)
        return;
    const wchar_t* name = npc->m_name.c_str();
    D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
    m_npc->GetNameTagScreenPos(&point);
    DrawEventNameTag(point, name);
}

void DrawEventNameTag(const D3DXVECTOR3& screenPoint, const wchar_t* name)
{
    // Written as a negated range so that a depth that is not a number is refused as well.
    if (!(screenPoint.z > 0.0f && screenPoint.z < 1.0f))
        return;
    CGuiCachedFont* font = CGuiFontCache::GetInstance()->GetFont(
        g_clientContext.GetDefaultFontFace().c_str(), g_clientContext.GetDefaultFontHeight() + 6, kNameFormat);
    if (font == nullptr)
        return;
    // A point at 400, 200 gives x 400 and y 205, so the name is drawn in a box from 300 to 500
    // across and 210 to 230 down.
    const int x = static_cast<int>(screenPoint.x);
    const int y = static_cast<int>(screenPoint.y + 5.0f);
    font->DrawTextInRect(CGuiRect(x - 100, y + 5, x + 100, y + 25), name, kNameOutlineMode, kNameColour, kNameOutline);
}
