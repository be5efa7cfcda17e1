#pragma once

#include "client/MapMgr/objects/MapObject.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/pocket/CGuiPopTransMutationResult.h"
#include "client/popups/pocket/LotteryReply.h"

#include <cstdint>
#include <vector>

class CGuiCtrlLotteryBox;

// The capsule machine: a lottery coin is spent on a pull (8070), the NPC turns the handle, opens
// the machine and lets a ball out, and opening the ball shows the prizes the answer (8071)
// brought in the popup's own result list.
class CGuiPopLottery : public CGuiDialogWindow
{
public:
    enum
    {
        IdClose = 0,
        IdView = 1,
        IdCoin = 2,
        IdCoinCount = 3,
        IdPull = 4,
        IdOpen = 5,
        BindingCount = 6,
    };
    // The NPC's motions drive the sequence.
    enum
    {
        MotionIdle = 0,
        MotionTurning = 1,
        MotionOpening = 2,
        MotionBallOut = 3,
    };
    enum
    {
        SoundPull = 326,
        SoundMachineOpens = 327,
        SoundBallOpened = 328,
    };
    static const uint32_t NoCoin = 0xFFFFFFFFu;

    CGuiPopLottery();
    ~CGuiPopLottery() override;

    void CreateInParent(CGuiWindow* parent) override;
    void Destroy() override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;
    void Refresh() override;

    // The owner's coin, before it opens the popup.
    void SetLotteryInfo(uint32_t coinUid) { m_coinUid = coinUid; }
    void ResetModels();

    bool HasResult() const { return m_resultReceived; }
    bool IsBallOut() const { return m_ballOut; }
    bool IsPulling() const { return m_pulling; }
    const std::vector<LotteryPrize>& GetPrizes() const { return m_prizes; }
    CGuiCtrlLotteryBox* GetView() const { return m_view; }
    CGuiPopTransMutationResult* GetResultPopup() { return &m_result; }
    MapObject* GetNpc() { return &m_npc; }
    MapObject* GetMachine() { return &m_machine; }
    MapObject* GetOpenMachine() { return &m_openMachine; }

private:
    void SetMotion(MapObject* model, int motion);
    void Pull();
    void OpenBall();

    MapObject m_npc;
    MapObject m_machine;
    MapObject m_openMachine;
    CGuiCtrlLotteryBox* m_view;
    uint32_t m_coinUid;
    CGuiPopTransMutationResult m_result;
    std::vector<LotteryPrize> m_prizes;
    bool m_resultReceived;
    bool m_ballOut;
    bool m_pulling;
};
