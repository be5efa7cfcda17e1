/*
 * Shared ground for the pet popup tests. GivePets writes a pet list packet and lets the user info
 * read it, so the popups see pets as they come out of the packet code. It also sets the current
 * character's pet key, which is why SetUp adds that character first. The preview source takes the
 * place of the real one and records the popup's calls, and the level table helper swaps in sample
 * data for one test.
 */
#pragma once

#include "client/config/CLevelExpTable.h"
#include "client/data/CCharInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "tests/popups/common/PopupsTestFixture.h"
#include "tests/support/net/ShellPackets.h"

#include <string>
#include <vector>

// One pet of a scripted pet list (5403).
struct SamplePet
{
    int type;
    const wchar_t* name;
    int level;
    bool alive;
    // 100-ns units left; the tests have no main session, so the server clock stands at 0.
    uint64_t lifeEnd;
    // The defaults let a pet be written with its first five values alone.
    int experience = 0;
    int lifeDays = 30;
};

// The match manager's roster as the pet preview reaches it: what it was asked, in order.
class RecordingPreviewSource : public ICharacterViewSource
{
public:
    // Registers itself for its lifetime. The destructor sets null and not an earlier source, so
    // only one should exist at a time.
    RecordingPreviewSource() { SetCharacterViewSource(this); }
    ~RecordingPreviewSource() override { SetCharacterViewSource(nullptr); }
    RecordingPreviewSource(const RecordingPreviewSource&) = delete;
    RecordingPreviewSource& operator=(const RecordingPreviewSource&) = delete;

    void RemovePlayer(int id) override { calls.push_back("remove " + std::to_string(id)); }
    bool AddPetPlayer(const CPetInfo* pet, int id) override
    {
        // A null pet is logged as -9, a number none of the sample pets uses as a type.
        calls.push_back("add " + std::to_string(pet != nullptr ? pet->m_type : -9) + " as " + std::to_string(id));
        return true;
    }

    std::vector<std::string> calls;
};

// The pet level table loaded from the sample tree for one test, the start-up's table put back after.
class ScopedPetLevelTable
{
public:
    ScopedPetLevelTable() : m_saved(g_petLevelTable)
    {
        // m_saved has already copied the old table by now. The path is relative, so the current
        // directory must be the sample tree; tests check loaded before they rely on the entries.
        loaded = g_petLevelTable.Load(50, "Res/Script/ETC/LevelExp_Pet.xml");
    }
    ~ScopedPetLevelTable() { g_petLevelTable = m_saved; }
    ScopedPetLevelTable(const ScopedPetLevelTable&) = delete;
    ScopedPetLevelTable& operator=(const ScopedPetLevelTable&) = delete;

    bool loaded = false;

private:
    CLevelExpTable m_saved;
};

// The popup test bed with a current character whose account gets its pets through the pet
// list, as the server sends it.
class PetTest : public PopupsTest
{
protected:
    // One day in 100-ns units: 86400 seconds times 10,000,000.
    static constexpr uint64_t kDay = 864000000000ull;

    void SetUp() override
    {
        PopupsTest::SetUp();
        AddCurrentCharacter(0, 7, L"Ace", true);
    }

    static void GivePets(const std::vector<SamplePet>& pets, int currentType = -1)
    {
        CSendPacket list(5403);
        list.AddByte(uint8_t(pets.size()));
        for (const SamplePet& pet : pets)
        {
            // The fields must stay in the order and width in which the user info reads them; one
            // left out would shift all that follow.
            list.AddByte(uint8_t(pet.type));
            list.AddWString(pet.name, 12);
            list.AddByte(uint8_t(pet.level));
            list.AddInt(pet.experience);
            list.AddInt(300);
            for (uint8_t stat : { 11, 12, 13, 14 })
                list.AddByte(stat);
            list.AddInt(80);
            list.AddInt(90);
            list.AddInt(pet.lifeDays);
            // Sent as the low 32 bits, then the high 32 bits.
            list.AddInt64(uint32_t(pet.lifeEnd), uint32_t(pet.lifeEnd >> 32));
            list.AddByte(pet.alive ? 1 : 0);
            // The counters are 1 to 8, all different, so a record label shows which counter it was
            // made from.
            for (int counter = 0; counter < 8; ++counter)
                list.AddInt(counter + 1);
        }
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(g_userInfo.HandlePacket(Received(list).get()));
        ASSERT_EQ(int(pets.size()), g_userInfo.GetPetCount());
        // The current pet is named by its type, not its place in the list. A negative type stands
        // for no pet, which the unsigned key cannot hold directly.
        g_userInfo.GetCurrentChar()->m_petKey = currentType < 0 ? CCharInfo::NoPet : uint8_t(currentType);
    }

    static SamplePet Living(int type, const wchar_t* name) { return { type, name, 5, true, 10 * kDay }; }
    static SamplePet Dead(int type, const wchar_t* name) { return { type, name, 5, false, 0 }; }

    static std::wstring TextOf(KepGuiControl* control)
    {
        KepGuiStatic* label = control != nullptr ? control->AsStatic() : nullptr;
        return label != nullptr ? std::wstring(label->GetText()) : std::wstring(L"<none>");
    }
    static std::wstring Text(const char* key)
    {
        const wchar_t* text = g_clientContext.GetText(key);
        // A wstring must not be made from a null pointer, so a missing text becomes an empty one.
        return text != nullptr ? text : L"";
    }
    static bool Shown(KepGuiControl* control)
    {
        // Both flags are needed, and a missing control counts as not shown.
        return control != nullptr && control->IsActive() && control->IsVisible();
    }

    std::vector<PopupPacket> PacketsOf(int command) const
    {
        std::vector<PopupPacket> found;
        for (const PopupPacket& packet : bed.Packets())
        {
            // Keeps the order of sending, so tests can count one command while others go out
            // beside it.
            if (packet.command == command)
                found.push_back(packet);
        }
        return found;
    }

    RecordingPreviewSource preview;
};
