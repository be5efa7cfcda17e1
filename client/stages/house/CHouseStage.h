#pragma once

#include "client/mapviews/house/CGuiPopHouseItem.h"
#include "client/popups/options/CGuiPopHelp.h"
#include "client/popups/pet/CGuiPopPetPickup.h"
#include "client/stages/CStage.h"
#include "client/stages/house/HousePackets.h"

#include <vector>

class IKepEngine;
class IKepInput;
class KepGuiStatic;
class MapFurniture;
struct COwnedItem;

// Stage 15: the player's own house, a project of the map mode with three maps (0 inside, 1
// outside, 2 the pet house) chosen by the account's house level. The server's arrangement (9551)
// is placed on entry; the player selects, moves, turns, adds and removes pieces with the mouse.
// Removing a listed piece (9553), using a house part (9552) and clearing the house (9554) are
// reported at once; new and moved pieces together (9552) on the way back to the main menu. The
// screen also sums the house's bonuses from the placed items.
class CHouseStage : public CStage
{
public:
    enum
    {
        IdGold = 0,
        IdNotice = 1,
        IdHousingInfo = 2,
        IdInHouse = 3,
        IdOutHouse = 4,
        IdPetHouse = 5,
        IdArrowUp = 6,
        IdArrowDown = 7,
        IdArrowLeft = 8,
        IdArrowRight = 9,
        IdHouseItem = 10,
        IdPetSelect = 11,
        IdHelp = 12,
        IdBack = 13,
        BindingCount = 14,
        MapCount = 3,
        StageMainMenu = 3,
        NotifyGotoMain = 4,
        NotifyRemovePiece = 63,
        MessageOk = 1,
        MessageYesNo = 2,
        // The camera mode of the house screen, and the music kind of home.
        HouseCameraMode = 8,
        HouseMusic = 6,
        // A decoration of this Kind is a part of the house shell.
        ShellPartKind = 1,
        // DirectInput codes of the arrow keys: up, down, left, right.
        KeyUp = 0xC8,
        KeyDown = 0xD0,
        KeyLeft = 0xCB,
        KeyRight = 0xCD,
        // The control states an arrow button pans the camera in, and those it blinks in.
        StateNormal = 0,
        StateOver = 1,
        StatePressed = 3,
    };
    // The five bonus sums.
    struct Bonus
    {
        int m_housingPoints;
        int m_basicGold;
        int m_basicExp;
        int m_battleGold;
        int m_battleExp;
    };

    CHouseStage();
    ~CHouseStage() override;

    void Destroy() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;

    CGuiPopHouseItem& GetHouseItemPopup() { return m_houseItem; }
    CGuiPopPetPickup& GetPetPickupPopup() { return m_petPickup; }
    CGuiPopHelp& GetHelpPopup() { return m_help; }
    bool IsListLoaded() const { return m_listLoaded; }
    bool IsRemoveQuestionPending() const { return m_removeQuestion; }
    const Bonus& GetBonus() const { return m_bonus; }
    int GetCurrentMap() const { return m_currentMap; }
    const std::vector<HouseFurnitureRecord>& GetShellList() const { return m_shellList; }
    const std::vector<HouseFurnitureRecord>& GetServerList() const { return m_serverList; }
    const std::vector<HouseFurnitureRecord>& GetCurrentList() const { return m_currentList; }

    // The records 9552 would carry now: the listed pieces moved and the new pieces.
    std::vector<HouseFurnitureRecord> CollectArrangement() const;

private:
    void RequestFurnitureList();
    void SendRemoveFurniture(int32_t placedId);
    void SendArrangement();
    void OnFurnitureList(CReceivePacket* packet);
    void OnItemList(CReceivePacket* packet);
    void RemoveEveryMapsFurniture();
    void ChangeMap(int map);
    void PlaceNewPiece(COwnedItem* item);
    void UseShellPart(COwnedItem* item);
    void ClearHouse();
    void OnBack();
    void RemoveSelectedPiece();
    void UpdateButtons();
    void UpdateArrows(IKepInput* input);
    void DrawScene(IKepEngine* engine);
    void EditWithMouse(IKepInput* input, IKepEngine* engine);
    // Picks the tile under the cursor in the engine window's client area.
    void PickAtCursor(IKepEngine* engine);
    // The first record of the current list that stands for the piece; -1 when none does.
    int FindRecordOf(const MapFurniture& piece) const;
    // The record leaves the current list; a piece from the inventory goes back to the popup.
    void ForgetRecordOf(const MapFurniture& piece);
    void KeepPlacement(const MapFurniture& piece);
    bool IsListedPiece(int32_t placedId) const;
    void SumBonus();
    void ShowHousingInfo();

    CGuiPopHouseItem m_houseItem;
    CGuiPopPetPickup m_petPickup;
    CGuiPopHelp m_help;
    bool m_listLoaded;
    bool m_removeQuestion;
    Bonus m_bonus;
    int m_currentMap;
    std::vector<HouseFurnitureRecord> m_shellList;
    std::vector<HouseFurnitureRecord> m_serverList;
    std::vector<HouseFurnitureRecord> m_currentList;
    KepGuiStatic* m_housingInfo;
};
