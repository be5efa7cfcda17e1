/*
 * Holds the state and interface of a dressing screen: which items are listed, how the working
 * character looks and how far a transmutation has run. Clicks arrive by control id in OnCommand,
 * codes with an object and a value in OnNotify, and server answers in OnPacket, while FrameMove
 * brings the elapsed time. The popups and the two map objects are members by value and live as
 * long as the stage; the controls are reached through raw pointers.
 */
#pragma once

#include "client/MapMgr/objects/MapObject.h"
#include "client/data/CCharInfo.h"
#include "client/mapviews/lottery/CGuiPopLottery.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/messenger/CGuiPopSendParcel.h"
#include "client/popups/pet/CGuiPopPetRebirth.h"
#include "client/popups/pet/CGuiPopPetRename.h"
#include "client/popups/pocket/CGuiPopItemSell.h"
#include "client/popups/pocket/CGuiPopSplitItemCount.h"
#include "client/popups/pocket/CGuiPopTransMutation.h"
#include "client/popups/pocket/CGuiPopTransMutationResult.h"
#include "client/stages/CStage.h"

#include <cstdint>
#include <vector>

// These types appear below only as pointers or pointer parameters, so a declaration is enough. The
// popups, MapObject and CCharInfo are members by value and need the full headers above.
class CGuiCtrlCharCard;
class CGuiCtrlCharStats;
class CGuiCtrlCharacter;
class CGuiCtrlFurniture;
class CGuiCtrlMoxiraBox;
class CGuiCtrlPocketItem;
class CGuiCtrlPocketItemDetail;
class CGuiCtrlStatBar;
class KepGuiGauge;
class KepGuiScrollBar;
struct COwnedItem;

// The inventory and dressing screen (stage 12): the owned items by category, tab and page of
// sixteen cells, put on a working copy of the current character (the preview) that leaving sends
// to the server, and the item operations: selling, splitting, merging, parcels, special, pet and
// lottery items, pet revival and renaming, and the transmutation of recipes with the item cube.
class CPocketStage : public CStage
{
public:
    // Where several like controls follow each other, a name stands for the start of the run:
    // sixteen cells from IdFirstItem take 21 to 36, and IdTabParts comes next at 37. A control
    // inserted in the middle moves the numbers behind it, so the later ids and BindingCount have
    // to move together.
    enum
    {
        IdGold = 0,
        IdNotice = 1,
        IdMessenger = 2,
        IdMessengerNotify = 3,
        IdCharName = 4,
        IdCharCard = 5,
        IdCharacter = 6,
        IdMoxiraBox = 7,
        IdFurniture = 8,
        IdPet = 9,
        IdStats = 10,
        IdCharge = 11,
        IdBack = 12,
        IdMenu = 13,
        IdFirstCategory = 14,
        IdCategoryItems = 15,
        IdCategoryPet = 16,
        IdCategoryHouse = 17,
        IdCategoryMaterial = 18,
        IdCategoryRecipe = 19,
        IdCategoryLottery = 20,
        IdFirstItem = 21,
        IdTabParts = 37,
        IdTabItems = 43,
        IdTabItemsQuick = 44,
        IdTabItemsTools = 45,
        IdTabItemsCards = 46,
        IdTabPet = 47,
        IdTabHouse = 49,
        IdTabMaterial = 51,
        IdTabRecipe = 56,
        IdTabLottery = 59,
        IdPage = 60,
        IdPrevPage = 61,
        IdNextPage = 62,
        IdScrollBar = 63,
        IdRestoreLook = 64,
        IdPetItem = 65,
        IdPetRefresh = 67,
        IdPetFeed = 68,
        IdSpecialItem = 69,
        IdToolItem = 71,
        IdQuickItem = 76,
        IdRecipeObtion = 81,
        IdGauge = 82,
        IdProgressBack = 83,
        IdPetStats = 84,
        IdPetLife = 85,
        IdPetEnergy = 86,
        IdPetStomach = 87,
        IdDetailLeft = 88,
        IdDetailRight = 89,
        // One past the highest id, IdDetailRight at 89.
        BindingCount = 90,

        // Sizes m_tabs and bounds GetTab; the ids from IdFirstCategory at 14 to IdCategoryLottery
        // at 20 make the same seven.
        CategoryCount = 7,
        // Sizes m_items and bounds GetItemCell. Raising it would run the cell ids past 36 into the
        // tab ids, which start at 37.
        ItemsPerPage = 16,
        CubeMotionIdle = 0,
        CubeMotionLoop = 1,
        CubeMotionOpen = 2,
        // GaugeRange combines this with GaugeUnitsOpening: a recipe of 3 loops gives 3 * 253 + 126
        // = 885, and 0 loops still give 126, so the range does not shrink to nothing.
        GaugeUnitsPerLoop = 253,
        GaugeUnitsOpening = 126,
        SoundCubeLoop = 264,
        SoundCubeOpen = 265,
        TransmuteFailed = 5,
        // How long a transmutation's request waits for its answer while the popup's buttons stay off:
        // the popups' wait for a reply.
        TransmuteAnswerWaitMs = PopupReplyTimeout,

        // These codes and the control ids are separate number spaces that overlap: 71 is
        // NotifyTransmuteCancel as a code but IdToolItem as a control, so a value must not be
        // carried from one to the other.
        NotifyNotice = 9,
        NotifyTicked = 47,
        NotifyCleared = 48,
        NotifyItemRemoved = 49,
        NotifyUseConfirmed = 52,
        NotifyTransmute = 70,
        NotifyTransmuteCancel = 71,
        NotifyTransmuteResultClosed = 72,
        NotifyHover = 90,
    };

    CPocketStage();
    ~CPocketStage() override;

    void CreateWithId(CGuiWindow* parent, int id) override;
    void Destroy() override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    bool OnPacket(CReceivePacket* packet) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;
    void OnMenuCommand(int menuId, int row, KepGuiContextMenu* menu, KepGuiControl* control) override;

    int GetItemCategory() const;
    int GetItemSub() const;
    void SelectCategory(int index);
    void UpdatePageCount();
    void ApplyPreview();
    void UseItem(COwnedItem* item);
    void TakeOffItem(COwnedItem* item);
    void UpdatePetLife(const CPetInfo* pet);
    void SendParts();
    void SendCards();
    void SendSpecialItems();
    void SendQuickItems();
    void SendToolItems();
    void SendPetItems();

    // Whole days left of a life ending after remaining (100-nanosecond units), as the pet popups count.
    static int PetLifeDays(uint64_t remaining);
    // The gauge's range for a recipe's loops: each loop and the opening's first half.
    static int GaugeRange(int loops) { return loops * GaugeUnitsPerLoop + GaugeUnitsOpening; }

    int GetCategoryIndex() const { return m_categoryIndex; }
    // Returns -1 outside categories 0 to 6, so a caller can tell a bad index from tab 0.
    int GetTab(int index) const { return index >= 0 && index < CategoryCount ? m_tabs[index] : -1; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    // Hands out the stage's own working copy, not a snapshot: a change made through the reference
    // changes the preview itself.
    CCharInfo& GetPreview() { return m_preview; }
    const std::vector<int32_t>& GetPendingDecorations() const { return m_pendingDecorations; }
    // Reads m_started alone; whether the request has gone out is a separate question, answered by
    // IsTransmuteRequested.
    bool IsTransmuteStarted() const { return m_started != 0; }
    bool IsTransmuteRequested() const { return m_requestSent != 0; }
    int GetLoopsLeft() const { return m_loopsLeft; }
    float GetGaugeProgress() const { return m_progress; }
    MapObject& GetCube() { return m_cube; }
    MapObject& GetKeeper() { return m_keeper; }
    // Returns null for a cell outside 0 to 15 and also when the stored pointer is null, so the
    // result needs a test even for a valid cell.
    CGuiCtrlPocketItem* GetItemCell(int cell) const
    {
        return cell >= 0 && cell < ItemsPerPage ? m_items[cell] : nullptr;
    }
    CGuiPopTransMutation& GetTransMutationPopup() { return m_transMutation; }
    CGuiPopTransMutationResult& GetTransMutationResultPopup() { return m_transMutationResult; }
    CGuiPopPetRebirth& GetRebirthPopup() { return m_rebirth; }
    CGuiPopPetRename& GetRenamePopup() { return m_rename; }
    CGuiPopLottery& GetLotteryPopup() { return m_lottery; }
    CGuiPopItemSell& GetSellPopup() { return m_sell; }
    CGuiPopSendParcel& GetParcelPopup() { return m_parcel; }
    CGuiPopSplitItemCount& GetSplitPopup() { return m_split; }

private:
    void CacheControls();
    void EnableBySwitches();
    void SetEnabled(int id, bool enabled);
    void SetActive(int id, bool active);
    void ShowSlotButtons(int firstId, const int32_t* slots, int count);
    void ShowHover(COwnedItem* item, int tag);
    // The pointer carries no length, so count must not exceed the array behind values.
    void SendSlots(int16_t command, const int32_t* values, int count);
    void ResetPreview();
    void UseSpecial(COwnedItem* item);
    void UsePetItem(COwnedItem* item);
    void UseHouseDeco(COwnedItem* item);
    void MarkPendingDecorations();
    void ClearSlot(int32_t* slot);
    void StartTransmute();
    void RunTransmute(float elapsed);
    // The answer awaited too long: the mix ends and says so.
    void GiveUpTransmute();
    void SetCubeMotion(int motion);
    void OnTransmutationResult(CReceivePacket* packet);
    void OnSellPrice(CReceivePacket* packet);
    void OnSold(CReceivePacket* packet);
    void OnItemsSold(CReceivePacket* packet);
    // The two text keys come from the caller, which lets replies of the same shape report in their
    // own words.
    void OnItemList(CReceivePacket* packet, const char* noItemKey, const char* failedKey);
    void OnParcelSent(CReceivePacket* packet);

    float m_iconTimer;
    KepGuiStatic* m_charName;
    CGuiCtrlCharCard* m_charCard;
    CGuiCtrlCharacter* m_character;
    CGuiCtrlCharacter* m_pet;
    CGuiCtrlMoxiraBox* m_moxiraBox;
    CGuiCtrlFurniture* m_furniture;
    CGuiCtrlCharStats* m_stats;
    CGuiCtrlCharStats* m_petStats;
    CGuiCtrlStatBar* m_petLife;
    CGuiCtrlStatBar* m_petEnergy;
    CGuiCtrlStatBar* m_petStomach;
    KepGuiScrollBar* m_scrollBar;
    CGuiCtrlPocketItemDetail* m_detailLeft;
    CGuiCtrlPocketItemDetail* m_detailRight;
    CGuiCtrlPocketItem* m_items[ItemsPerPage];
    KepGuiGauge* m_gauge;
    // Members are destroyed in reverse order after the destructor's body, so the popups still
    // exist while that body runs.
    CGuiPopTransMutation m_transMutation;
    CGuiPopTransMutationResult m_transMutationResult;
    CGuiPopPetRebirth m_rebirth;
    CGuiPopPetRename m_rename;
    CGuiPopLottery m_lottery;
    CGuiPopItemSell m_sell;
    CGuiPopSendParcel m_parcel;
    CGuiPopSplitItemCount m_split;
    bool m_parcelMade;
    std::vector<int32_t> m_pendingDecorations;
    uint8_t m_started;
    uint8_t m_requestSent;
    uint8_t m_opened;
    int32_t m_loopsLeft;
    float m_progress;
    // Milliseconds the transmutation's request still waits for its answer; 0 while none is awaited.
    float m_answerWaitMs;
    CCharInfo m_preview;
    MapObject m_cube;
    MapObject m_keeper;
    int32_t m_categoryIndex;
    // One tab number per category, so a change of category need not lose the tab chosen in the one
    // left behind.
    int32_t m_tabs[CategoryCount];
    int32_t m_page;
    int32_t m_pageCount;
};
