/*
 * Holds what the server has told the client about the account: characters, pets, house and cash.
 * HandlePacket picks a handler by command; the handler reads the packet, stores the values and
 * then notifies the stage host. The list and house handlers read into locals first, so a broken
 * packet leaves the old state in place. Update runs beside this and reports pets whose life has
 * ended by the server clock. The selected character is an index into m_chars, and gold and the
 * current pet are reached through it.
 */
#include "client/data/UserInfo.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/ErrorMessage.h"
#include "client/config/IMainSession.h"
#include "client/data/IMatchRoster.h"
#include "client/data/IStageHost.h"
#include "client/data/items/CInventory.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <algorithm>
#include <cmath>
#include <memory>

UserInfo g_userInfo;

namespace
{
// Seconds between two looks at the pet timers.
const float kPetTimerStep = 10.0f;

// Without a main connection the clock reads 0, which is past no pet's end, so Update reports none.
uint64_t MainSessionClock()
{
    CGameNet* main = GetGameNet();
    return main != nullptr ? main->GetServerClock() : 0;
}

UserInfo::ServerClockSource g_serverClock = MainSessionClock;

// The value is 0 for every change except a new character list, which passes its packet command.
void Notify(int value)
{
    GetStageHost()->OnNotify(UserInfo::NotifyDataChanged, nullptr, value);
}

bool SendMain(CSendPacket* packet)
{
    return GetMainSession()->SendTCP(packet);
}
}

// The initialiser list covers the members that Reset leaves alone; a new member belongs in one of
// the two places.
UserInfo::UserInfo()
    : m_accountValue(0), m_chatMark(0), m_listReceived(false), m_minSpeedPercent(0), m_fullSpeedStomach(0),
      m_timerClock(0.0f)
{
    Reset();
}

UserInfo::~UserInfo() = default;

// Clears what belongs to one character list. The pet speed settings, the timer clock, the account
// value, the chat mark and the list-received flag survive. The house level starts again at 1, not
// 0.
void UserInfo::Reset()
{
    m_cash = 0;
    m_tutorialProgress = 0;
    m_charCount = 0;
    m_currentChar = 0;
    m_chars.clear();
    m_pets.clear();
    m_petTimers.clear();
    m_houseLevel = 1;
    m_housePoints = 0;
    m_houseFame = 0;
    m_furnitureCount = 0;
    std::fill(m_houseBonuses, m_houseBonuses + BonusCount, 0);
}

// Adds the members that Reset keeps. The clock source and the match roster stay as they were set.
void UserInfo::ResetForTests()
{
    Reset();
    m_accountValue = 0;
    m_chatMark = 0;
    m_listReceived = false;
    m_minSpeedPercent = 0;
    m_fullSpeedStomach = 0;
    m_timerClock = 0.0f;
}

void UserInfo::SetServerClockSource(ServerClockSource source)
{
    g_serverClock = source != nullptr ? source : MainSessionClock;
}

uint8_t UserInfo::GetHouseBonus(int index) const
{
    return index >= 0 && index < BonusCount ? m_houseBonuses[index] : 0;
}

// Null when there are no characters. The pointer goes into m_chars, so do not keep it across
// AddChar, DeleteChar or a new character list.
CCharInfo* UserInfo::GetCurrentChar()
{
    if (m_charCount <= 0 || m_currentChar < 0 || m_currentChar >= int(m_chars.size()))
        return nullptr;
    return &m_chars[m_currentChar];
}

// With an empty list m_currentChar is 0, so the count decides whether that 0 means the first
// character or none.
int UserInfo::GetCurrentCharIndex() const
{
    return m_charCount > 0 ? m_currentChar : -1;
}

int UserInfo::GetCurrentCharId() const
{
    if (m_charCount <= 0 || m_currentChar >= int(m_chars.size()))
        return -1;
    return m_chars[m_currentChar].m_charId;
}

// Choosing the character that is already current also gives false, so true means the selection
// really changed. No notification is sent from here.
bool UserInfo::SelectChar(int index)
{
    if (m_charCount <= 0 || index < 0 || index >= m_charCount || index == m_currentChar)
        return false;
    m_currentChar = static_cast<int8_t>(index);
    return true;
}

CCharInfo* UserInfo::GetCharByIndex(int index)
{
    if (index < 0 || index >= int(m_chars.size()))
        return nullptr;
    return &m_chars[index];
}

CCharInfo* UserInfo::FindCharById(int id)
{
    for (CCharInfo& character : m_chars)
    {
        if (character.m_charId == id)
            return &character;
    }
    return nullptr;
}

void UserInfo::AddChar(int charType, int charId, bool flag)
{
    CCharInfo character;
    character.m_own = 1;
    character.m_created = 0;
    // The flag works in reverse: true makes the character not deletable.
    character.m_deletable = flag ? 0 : 1;
    character.m_charId = charId;
    character.m_charType = charType;
    m_chars.push_back(character);
    // The accessors test m_charCount, so it must be updated whenever m_chars changes size. The
    // selection is left alone; in an empty list it is 0, so the first character added becomes the
    // current one.
    m_charCount = static_cast<int8_t>(m_chars.size());
}

bool UserInfo::DeleteChar(int id)
{
    for (size_t i = 0; i < m_chars.size(); ++i)
    {
        if (m_chars[i].m_charId != id)
            continue;
        m_chars.erase(m_chars.begin() + i);
        m_charCount = static_cast<int8_t>(m_chars.size());
        // Keeps the index inside the shorter list: with three characters and index 2 selected,
        // deleting one leaves two and the index becomes 1. An empty list goes back to 0.
        if (m_currentChar >= m_charCount)
            m_currentChar = static_cast<int8_t>(m_charCount > 0 ? m_charCount - 1 : 0);
        return true;
    }
    return false;
}

// A result of 0 can also mean that there is no current character.
int32_t UserInfo::GetGold()
{
    CCharInfo* current = GetCurrentChar();
    return current != nullptr ? current->m_gold : 0;
}

void UserInfo::SetGold(int32_t gold)
{
    CCharInfo* current = GetCurrentChar();
    if (current != nullptr)
        current->m_gold = gold;
}

CPetInfo* UserInfo::GetPet(int index)
{
    if (index < 0 || index >= int(m_pets.size()))
        return nullptr;
    return &m_pets[index];
}

CPetInfo* UserInfo::FindPetByType(int type)
{
    for (CPetInfo& pet : m_pets)
    {
        if (pet.m_type == type)
            return &pet;
    }
    return nullptr;
}

int UserInfo::GetCurrentPetIndex()
{
    CCharInfo* current = GetCurrentChar();
    if (m_pets.empty() || current == nullptr)
        return -1;
    // The key is stored as an unsigned byte and read back as a signed one: SetCurrentPet(-1)
    // stores 255, which becomes -1 here and means no pet. A valid key is the pet's type, not its
    // position in m_pets.
    const int key = static_cast<int8_t>(current->m_petKey);
    if (key < 0)
        return -1;
    for (size_t i = 0; i < m_pets.size(); ++i)
    {
        if (m_pets[i].m_type == key)
            return int(i);
    }
    return -1;
}

bool UserInfo::SetCurrentPet(int key)
{
    // Without pets nothing is stored, and only the request for no pet (-1) counts as done.
    if (m_pets.empty())
        return key == -1;
    CCharInfo* current = GetCurrentChar();
    if (current == nullptr)
        return false;
    current->m_petKey = static_cast<uint8_t>(key);
    return true;
}

CPetInfo* UserInfo::GetCurrentPet()
{
    CCharInfo* current = GetCurrentChar();
    return current != nullptr ? current->GetPetInfo() : nullptr;
}

int UserInfo::CountDeadPets() const
{
    return int(std::count_if(m_pets.begin(), m_pets.end(), [](const CPetInfo& pet) { return pet.m_alive == 0; }));
}

// Replaces what out held. The pets are copies, so later packets do not change them.
int UserInfo::CopyDeadPets(std::vector<CPetInfo>* out) const
{
    if (out == nullptr)
        return 0;
    out->clear();
    for (const CPetInfo& pet : m_pets)
    {
        if (pet.m_alive == 0)
            out->push_back(pet);
    }
    return int(out->size());
}

bool UserInfo::LoadPetSettings()
{
    return LoadPetSpeedIni("Res/Script/ETC/Pet.ini");
}

bool UserInfo::LoadPetSpeedIni(const char* path)
{
    // Declared before the parser that reads from it, so the parser is destroyed first.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
        return false;
    std::unique_ptr<IKepIniParser> parser(IKepIniParserFactory::OpenFromStream(stream.get(), 0));
    if (!parser)
    {
        KepTraceA("An Error has occurred trying to open (%s) for parsing. ", path);
        return false;
    }
    // A file without this section is accepted and the settings keep their values; once the section
    // exists, both labels are required.
    if (!parser->SelectSection("Default"))
        return true;
    if (!parser->QueryInt("MinSpeedPercent", &m_minSpeedPercent))
    {
        ShowNotFoundError("UserInfo", __LINE__, "label", "MinSpeedPercent");
        return false;
    }
    if (!parser->QueryInt("MaxSpeedStomach", &m_fullSpeedStomach))
    {
        ShowNotFoundError("UserInfo", __LINE__, "label", "MaxSpeedStomach");
        return false;
    }
    return true;
}

void UserInfo::Update(float seconds)
{
    m_timerClock += seconds;
    if (m_timerClock <= kPetTimerStep)
        return;
    // Keeps the remainder so the steps do not drift: 10.25 leaves 0.25. A long frame gives one
    // look, not several: 35 leaves 5.
    m_timerClock = std::fmod(m_timerClock, kPetTimerStep);
    if (m_petTimers.empty())
        return;
    // Kept in arrival order and only the first looked at: the server ends pets itself too.
    if (g_serverClock() > m_petTimers.front().m_lifeEnd)
        SendPetLifeEnded();
}

// The caller must make sure m_petTimers is not empty. Only the timer is removed; the pet stays in
// m_pets, and its state changes when the server sends an update.
void UserInfo::SendPetLifeEnded()
{
    CSendPacket packet(GameProtocol::kPetLifeEnded);
    packet.AddByte(m_petTimers.front().m_petType);
    SendMain(&packet);
    // Reported once, sent or not: the next step looks at the next pet.
    m_petTimers.erase(m_petTimers.begin());
}

// True means the command belongs to this class, not that its contents were usable: a handler that
// meets a read error simply returns.
bool UserInfo::HandlePacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case GameProtocol::kCharacterList:
        OnCharacterList(packet);
        return true;
    case GameProtocol::kCurrentCharacter:
        OnCurrentCharacter(packet);
        return true;
    case GameProtocol::kHouseInfo:
        OnHouseInfo(packet);
        return true;
    case GameProtocol::kPetList:
        OnPetList(packet);
        return true;
    case GameProtocol::kPetUpdate:
        OnPetUpdate(packet);
        return true;
    case GameProtocol::kPetSelectReply:
        OnPetSelectReply(packet);
        return true;
    case GameProtocol::kNewPet:
        OnNewPet(packet);
        return true;
    case GameProtocol::kStatsChanged:
        OnStatsChanged(packet);
        return true;
    case GameProtocol::kMatchRecordUpdate:
        OnMatchRecord(packet);
        return true;
    // Claimed here so that they count as handled, but they change nothing.
    case GameProtocol::kAccountNotice1:
    case GameProtocol::kAccountNotice2:
        return true;
    default:
        return false;
    }
}

void UserInfo::OnCharacterList(CReceivePacket* packet)
{
    const int32_t accountValue = packet->GetInt();
    const int32_t cash = packet->GetInt();
    const uint8_t tutorialProgress = packet->GetByte();
    const int32_t selectedId = packet->GetInt();
    const uint8_t chatMark = packet->GetByte();
    // The count is a signed byte: 255 becomes -1, the loop does not run and the list is empty.
    const int count = static_cast<int8_t>(packet->GetByte());
    if (packet->HasReadError())
        return;
    // Collected aside, so an entry that cannot be read leaves the present characters, pets and
    // house as they are.
    std::vector<CCharInfo> chars;
    // Stays 0 when no character has the selected id, which selects the first.
    int current = 0;
    for (int i = 0; i < count; ++i)
    {
        CCharInfo character;
        if (!character.ReadListEntry(packet))
            return;
        // The mark is sent once for the account and copied to each character.
        character.m_chatMark = chatMark;
        if (character.m_charId == selectedId)
            current = i;
        chars.push_back(character);
    }
    // Must come before the assignments below, as it would wipe the cash, the tutorial progress and
    // the characters. It also drops the pets and the house, which arrive in packets of their own.
    Reset();
    // The characters the match showed belong to the list that is gone.
    if (IMatchRoster* roster = m_matchRoster.Get())
        roster->RemoveAllPlayers();
    m_accountValue = accountValue;
    m_cash = cash;
    m_tutorialProgress = tutorialProgress;
    m_chatMark = chatMark;
    m_chars.swap(chars);
    m_charCount = static_cast<int8_t>(m_chars.size());
    m_currentChar = static_cast<int8_t>(current);
    m_listReceived = true;
    // Sent last, so whoever reacts to it finds the complete new list.
    Notify(GameProtocol::kCharacterList);
}

IMatchRoster* UserInfo::SetMatchRoster(IMatchRoster* roster)
{
    return m_matchRoster.Set(roster);
}

void UserInfo::OnCurrentCharacter(CReceivePacket* packet)
{
    CCharInfo* current = GetCurrentChar();
    // Without a current character the packet is not read, but the notification still goes out;
    // only a failed read holds it back.
    if (current != nullptr && !current->ReadFull(packet))
        return;
    Notify(0);
}

void UserInfo::OnHouseInfo(CReceivePacket* packet)
{
    const uint8_t level = packet->GetByte();
    const int32_t points = packet->GetInt();
    const int32_t fame = packet->GetInt();
    const int32_t furniture = packet->GetInt();
    uint8_t bonuses[BonusCount];
    for (uint8_t& bonus : bonuses)
        bonus = packet->GetByte();
    // Checked once after the last read and before any member changes, so the house is replaced as
    // a whole or not at all.
    if (packet->HasReadError())
        return;
    m_houseLevel = level;
    m_housePoints = points;
    m_houseFame = fame;
    m_furnitureCount = furniture;
    std::copy(bonuses, bonuses + BonusCount, m_houseBonuses);
    Notify(0);
}

void UserInfo::OnPetList(CReceivePacket* packet)
{
    const uint8_t count = packet->GetByte();
    if (packet->HasReadError())
        return;
    std::vector<CPetInfo> pets;
    for (int i = 0; i < count; ++i)
    {
        CPetInfo pet;
        pet.Read(packet, CPetInfo::ReadListEntry);
        if (packet->HasReadError())
            return;
        pets.push_back(pet);
    }
    // Pets and timers are emptied together, because AddAccountPet adds one of each. An empty list
    // is valid and is notified too.
    m_pets.clear();
    m_petTimers.clear();
    for (const CPetInfo& pet : pets)
        AddAccountPet(pet);
    Notify(0);
}

void UserInfo::AddAccountPet(const CPetInfo& pet)
{
    m_pets.push_back(pet);
    // Marks the stored copy; the caller's pet is not changed.
    m_pets.back().m_accountPet = 1;
    // The type is cut to a byte, the size in which SendPetLifeEnded sends it.
    PetTimer timer = { static_cast<uint8_t>(pet.m_type), pet.m_lifeEnd };
    m_petTimers.push_back(timer);
}

void UserInfo::OnPetUpdate(CReceivePacket* packet)
{
    const uint8_t type = packet->GetByte();
    if (packet->HasReadError())
        return;
    CPetInfo* pet = FindPetByType(type);
    if (pet == nullptr)
        return;
    // Remembered before Read overwrites it, as the change from alive to dead is what matters
    // below.
    const bool wasAlive = pet->m_alive != 0;
    if (!pet->Read(packet, CPetInfo::ReadUpdate))
        return;
    CPetInfo* currentPet = GetCurrentPet();
    // Only a current pet that dies in this very update is deselected; one that was already dead is
    // left alone. GetCurrentChar cannot be null here, since a current pet was found through it.
    if (currentPet != nullptr && currentPet->m_type == pet->m_type && wasAlive && pet->m_alive == 0)
        GetCurrentChar()->m_petKey = CCharInfo::NoPet;
    Notify(0);
}

void UserInfo::OnPetSelectReply(CReceivePacket* packet)
{
    // Any result but 0 leaves the selection as it is, without reading a key or sending a
    // notification.
    const int16_t result = packet->GetShort();
    if (packet->HasReadError() || result != 0)
        return;
    const int32_t key = packet->GetInt();
    if (packet->HasReadError())
        return;
    SetCurrentPet(key);
    Notify(0);
}

void UserInfo::OnNewPet(CReceivePacket* packet)
{
    CPetInfo pet;
    pet.Read(packet, CPetInfo::ReadNew);
    // Checked before the pet is added, so a half-read one reaches neither m_pets nor the timers.
    if (packet->HasReadError())
        return;
    AddAccountPet(pet);
    Notify(0);
}

void UserInfo::OnStatsChanged(CReceivePacket* packet)
{
    CCharInfo* current = GetCurrentChar();
    if (current == nullptr)
        return;
    // The hit points come before the stats in the packet. They wait in a local until ReadStats
    // succeeds.
    const int32_t hp = packet->GetInt();
    if (packet->HasReadError() || !current->ReadStats(packet, true))
        return;
    current->m_hp = hp;
    Notify(0);
    const SceneKind scene = GetStageHost()->GetCurrentScene();
    // In other scenes the player gets no box, only the notification. The box has just an OK button
    // and sends nothing when closed.
    if (scene == SceneKind::MainMenu || scene == SceneKind::Lobby)
        GetStageHost()->ShowMessageBox(g_clientContext.GetText("MSG_STATS_CHANGED"), 1, 0, 0);
}

void UserInfo::OnMatchRecord(CReceivePacket* packet)
{
    CCharInfo* current = GetCurrentChar();
    if (current == nullptr)
        return;
    // The context's record slot picks which of the character's records is filled, and only a
    // successful read is notified.
    if (current->GetMatchRecord(g_clientContext.GetRecordSlot())->ReadFromPacket(packet, false))
        Notify(0);
}

// Lets callers ask without including the inventory class.
bool HasSpecialItem11()
{
    return CInventory::GetInstance()->HasSpecialItem11();
}
