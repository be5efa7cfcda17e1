#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class CGuiCtrlCharCard;
class CGuiCtrlCharStats;
class CGuiCtrlPetInfo;
class CGuiCtrlStatBar;
class CPetInfo;
class KepGuiScrollBar;

// The account's pets, four cells at a time, and the selected pet's card with its 3D preview,
// time left, records, gauges and stats; picking it up or leaving it at home asks the server and
// waits. While open it redraws the time left every second and asks for the pet list every minute.
class CGuiPopPetPickup : public CGuiDialogWindow
{
public:
    enum
    {
        IdClose = 0,
        IdScrollBar = 1,
        IdFirstCell = 2,
        IdPetCard = 6,
        IdName = 7,
        IdLevel = 8,
        IdTimeLeft = 9,
        IdRecordBasic = 10,
        IdRecordBattle = 11,
        IdDisconnect = 12,
        IdStraightWin = 13,
        IdStatExp = 14,
        IdStatLife = 15,
        IdStatEnergy = 16,
        IdStatStomach = 17,
        IdStats = 18,
        IdPickup = 19,
        IdRest = 20,
        BindingCount = 21,
        CellCount = 4,
        NotifyClosed = 12,
        NotifyDataChanged = 37,
        NotifyClearSelection = 51,
        // The match manager's player slot the preview pet takes.
        PreviewSlot = 10,
        DeadPetMotion = 124,
        LivingPetMotion = 0,
        DetailsGroup = 1,
    };

    CGuiPopPetPickup();
    ~CGuiPopPetPickup() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    void ResetList();

    int GetFirstRow() const { return m_firstRow; }
    int GetSelected() const { return m_selected; }
    CGuiCtrlPetInfo* GetCell(int cell) const { return cell >= 0 && cell < CellCount ? m_cells[cell] : nullptr; }
    CGuiCtrlCharCard* GetCard() const { return m_card; }

    // Whole days left of a remaining time in 100-ns units, rounded as the gauge counts them.
    static int DaysLeft(uint64_t remaining);

private:
    CPetInfo* GetSelectedPet() const;
    void ShowButtons(const CPetInfo* pet);
    void ShowDetails(const CPetInfo& pet);
    void ShowTimeLeft(const CPetInfo& pet);
    void ShowPreview(const CPetInfo& pet);
    void SendSelect(int32_t petType);
    void RequestPetList();

    KepGuiScrollBar* m_scrollBar;
    CGuiCtrlPetInfo* m_cells[CellCount];
    CGuiCtrlCharCard* m_card;
    CGuiCtrlStatBar* m_expBar;
    CGuiCtrlStatBar* m_lifeBar;
    CGuiCtrlStatBar* m_energyBar;
    CGuiCtrlStatBar* m_stomachBar;
    CGuiCtrlCharStats* m_stats;
    int m_firstRow;
    int m_selected;
    float m_secondTimer;
    float m_minuteTimer;
};
