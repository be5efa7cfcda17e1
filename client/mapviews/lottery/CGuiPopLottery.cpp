/*
 * Runs the lottery as a sequence paced by the NPC's motions. Pull checks the coin, starts the
 * turning and sends the request; FrameMove takes the end of one motion as the cue for the next;
 * OpenBall shows the prizes and returns everything to idle. OnPacket stores the reply apart from
 * the animation, and OpenBall brings the two together. m_pulling and m_ballOut hold the current
 * stage, and Refresh derives the buttons from them. The coin's uid must be set before the popup
 * opens, since opening already looks it up.
 */
#include "client/mapviews/lottery/CGuiPopLottery.h"

#include "client/config/IClientSound.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/mapviews/lottery/CGuiCtrlLotteryBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

namespace
{
// The first number in a row is the id that GetControl, GetButton and GetStatic are called with, so
// it must match the enum in the header. The array takes its size from BindingCount, so a new row
// needs a new id and a higher count.
const GuiControlBinding kBindings[CGuiPopLottery::BindingCount] = {
    { 0, "btClose", 1 },       { 1, "cLotteryBox", CGuiCtrlLotteryBox::TypeId },
    { 2, "stLotteryCoin", 0 }, { 3, "stCoinCount", 0 },
    { 4, "btStickPull", 1 },   { 5, "btGachaOpen", 1 },
};

const char* const kNpcFile = "Res/StageObj/Extra/Cube_Npc.dat";
const char* const kMachineFile = "Res/StageObj/Extra/Gacha.dat";
const char* const kOpenMachineFile = "Res/StageObj/Extra/Gacha_Open.dat";

void PlaySound(int index)
{
    GetClientSound()->PlayEffectSound(index, false);
}

void LoadModel(MapObject* model, const char* file)
{
    // A failed load is only traced, and the popup goes on; SetMotion and ResetModels test GetModel
    // for null because of this.
    if (!model->LoadModel(file))
        KepTraceA("Lottery model %s did not load; the machine is not drawn.\n", file);
}
}

CGuiPopLottery::CGuiPopLottery()
    : m_view(nullptr), m_coinUid(NoCoin), m_resultReceived(false), m_ballOut(false), m_pulling(false)
{
}

CGuiPopLottery::~CGuiPopLottery()
{
    Destroy();
}

void CGuiPopLottery::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    // If the layout fails, no model is loaded and the view pointer stays null, which is why its
    // users test it first.
    if (!LoadLayout("GuiPop_Lottery.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_view = dynamic_cast<CGuiCtrlLotteryBox*>(GetControl(IdView));
    LoadModel(&m_npc, kNpcFile);
    LoadModel(&m_machine, kMachineFile);
    LoadModel(&m_openMachine, kOpenMachineFile);
    // The view gets the addresses of this popup's own members, so the models have to outlive its
    // use of them.
    if (m_view != nullptr)
        m_view->SetModels(&m_npc, &m_machine, &m_openMachine);
    m_result.CreateInParent(this);
    // Puts models, flags and buttons in their starting state once, before the popup is hidden to
    // wait for its owner.
    OnOpen();
    SetOpen(false);
}

void CGuiPopLottery::Destroy()
{
    // The destructor runs this too, so it can run a second time after an explicit call. The view
    // is one of the layout's controls, so its pointer is cleared before the base class takes the
    // window down.
    m_npc.ReleaseModel();
    m_machine.ReleaseModel();
    m_openMachine.ReleaseModel();
    m_result.Destroy();
    m_view = nullptr;
    CGuiDialogWindow::Destroy();
}

bool CGuiPopLottery::OnOpen()
{
    ResetModels();
    Refresh();
    return true;
}

void CGuiPopLottery::SetMotion(MapObject* model, int motion)
{
    model->SetMotion(motion, 0.0f, 0);
    // The rewind makes the motion start from its beginning, also when the model is given the
    // motion it already has.
    if (model->GetModel() != nullptr)
        model->GetModel()->SetAnimationPosition(0.0f);
}

void CGuiPopLottery::ResetModels()
{
    for (MapObject* model : { &m_npc, &m_machine, &m_openMachine })
    {
        if (model->GetModel() != nullptr)
            SetMotion(model, MotionIdle);
    }
    ShuffleCapsuleColors(&m_machine, &m_openMachine);
    // With the three flags false, Refresh enables the close button, shows the pull button and
    // hides the open button.
    m_resultReceived = false;
    m_ballOut = false;
    m_pulling = false;
}

void CGuiPopLottery::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    KepGuiButton* close = GetButton(IdClose);
    KepGuiButton* pull = GetButton(IdPull);
    KepGuiButton* open = GetButton(IdOpen);
    // During a pull the buttons are disabled but keep their visibility. The ball is already marked
    // as out while the machine opens, yet the open button appears only once m_pulling is false.
    if (m_pulling)
    {
        close->SetEnabled(false);
        pull->SetEnabled(false);
        open->SetEnabled(false);
    }
    else
    {
        close->SetEnabled(true);
        pull->SetEnabled(true);
        open->SetEnabled(true);
        // The player has to open the ball before closing; OpenBall clears the flag that holds this
        // button back.
        if (m_ballOut)
            close->SetEnabled(false);
        pull->Show(!m_ballOut);
        open->Show(m_ballOut);
    }
    // The default NoCoin becomes -1 in this cast. A uid that finds no item shows "000" and leaves
    // the coin picture as it was.
    const COwnedItem* coin = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_coinUid));
    KepGuiStatic* count = GetStatic(IdCoinCount);
    if (coin == nullptr)
    {
        count->SetText(L"000");
        return;
    }
    if (coin->m_record != nullptr)
        GetStatic(IdCoin)->SetElementImage(coin->m_record->m_icon.c_str(), 0);
    wchar_t text[16] = {};
    // Pads to three digits: 7 coins show as "007", while 1234 shows in full.
    FormatPopupText(text, 16, L"%03d", { coin->m_count });
    count->SetText(text);
}

void CGuiPopLottery::Pull()
{
    const COwnedItem* coin = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_coinUid));
    // Tested before anything changes, so without a coin no motion starts and no request is sent.
    // The count is not reduced here; it is read from the inventory again on each Refresh.
    if (coin == nullptr || coin->m_count <= 0)
    {
        ShowPopupMessageKey("MSG_LOTTERY_YOU_NOT_HAVE_COIN", 1);
        return;
    }
    // Locks the buttons through the Refresh that ends OnCommand, so a second pull cannot start
    // before FrameMove clears the flag.
    m_pulling = true;
    // The NPC and the closed machine start turning together, but FrameMove watches only the NPC to
    // tell when the turn is over.
    SetMotion(&m_npc, MotionTurning);
    SetMotion(&m_machine, MotionTurning);
    SetMotion(&m_openMachine, MotionIdle);
    CSendPacket packet(GameProtocol::kLotteryPull);
    packet.AddInt(static_cast<int32_t>(m_coinUid));
    SendPopupRequest(&packet);
    PlaySound(SoundPull);
    if (m_view != nullptr)
        m_view->PlayLoopEffect();
}

void CGuiPopLottery::OpenBall()
{
    if (m_view != nullptr)
        m_view->StopBallEffect();
    // The list is refilled from the stored prizes at each opening, but it is shown only if a
    // winning reply came in.
    m_result.ClearResults();
    for (const LotteryPrize& prize : m_prizes)
        m_result.AddResult(prize.m_uid, prize.m_gained);
    if (m_resultReceived)
        OpenPopup(&m_result, true);
    PlaySound(SoundBallOpened);
    // Idle ends the sequence, as FrameMove has no step for that motion.
    for (MapObject* model : { &m_npc, &m_machine, &m_openMachine })
        SetMotion(model, MotionIdle);
    // Dropped once handed to the result list, so the next ball does not show them again.
    m_prizes.clear();
    m_ballOut = false;
}

void CGuiPopLottery::OnCommand(int id)
{
    switch (id)
    {
    case IdClose:
        SetOpen(false);
        break;
    case IdPull:
        Pull();
        break;
    case IdOpen:
        OpenBall();
        break;
    default:
        break;
    }
    Refresh();
}

bool CGuiPopLottery::FrameMove(float elapsed)
{
    // Motion and progress are read once, before a step changes them, and the else-if allows one
    // step per frame. The end of the turning therefore cannot also count as the end of the
    // opening.
    const int motion = m_npc.GetRequestedMotion();
    const bool ended = m_npc.GetAnimProgress() >= 1.0f;
    if (motion == MotionTurning && ended && !m_ballOut)
    {
        PlaySound(SoundMachineOpens);
        SetMotion(&m_npc, MotionOpening);
        SetMotion(&m_openMachine, MotionIdle);
        if (m_view != nullptr)
        {
            m_view->StopLoopEffect();
            m_view->PlayOpenEffects();
        }
        // Set while m_pulling is still true, so the buttons stay locked until the opening motion
        // has ended too.
        m_ballOut = true;
    }
    else if (motion == MotionOpening && ended && m_pulling)
    {
        // Together with the change to MotionBallOut this makes the step run once, and the Refresh
        // below can then offer the open button.
        m_pulling = false;
        SetMotion(&m_npc, MotionBallOut);
        if (m_view != nullptr)
        {
            m_view->StopLoopEffect();
            m_view->PlayBallEffect();
        }
        Refresh();
    }
    return CGuiDialogWindow::FrameMove(elapsed);
}

bool CGuiPopLottery::OnPacket(CReceivePacket* packet)
{
    bool taken = false;
    if (packet != nullptr && packet->GetCommand() == GameProtocol::kLotteryResult)
    {
        taken = true;
        // Cleared before reading, so a reply that is not a win leaves no earlier result behind.
        // The stage flags are not touched: the animation runs on, and OpenBall then skips the
        // list.
        m_resultReceived = false;
        int color = 0;
        const LotteryReplyOutcome outcome = ReadLotteryReply(packet, &color, &m_prizes);
        if (outcome == LotteryReplyWon)
        {
            m_resultReceived = true;
            if (m_view != nullptr)
                m_view->SetBallColor(color);
        }
        else if (outcome == LotteryReplyFailed)
        {
            ShowPopupMessageKey("MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR", 1);
        }
    }
    // The base class call stands left of the || so that it runs even when the packet was already
    // taken here; the other way round it would be skipped.
    taken = CGuiDialogWindow::OnPacket(packet) || taken;
    Refresh();
    return taken;
}
