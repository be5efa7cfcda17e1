/*
 * Runs popup windows on the sample tree's layouts, texts and item tables, with hosts that record
 * message boxes, stage notifications and sent packets for a test to read. The constructor builds
 * the shared GUI state under a root and an owner window, and the destructor takes it down again. A
 * test adopts a popup, drives it with window messages sent by control name, and answers boxes
 * itself. Replies queued beforehand reach the owner when the code under test waits for a packet.
 * The nested hosts find the bed through the static s_current, so only one bed can be live at a
 * time.
 */
#include "tests/support/screens/PopupTestBed.h"

#include "client/app/CSharedDialogIcons.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemLists.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace
{

std::string SampleTreePath()
{
    return TestProgramPath("fixtures/gui/Sample");
}

// The path is relative, so the working directory must already be the sample tree. A missing key
// fails the test but lets set-up go on with a null key.
void UseSampleDataKey()
{
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    const bool found = config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr;
    EXPECT_TRUE(found) << "the sample tree's Save/Config.ini has no DataKey";
    KepSetDataKey(found ? config->FindValue("DataKey") : nullptr);
}

// The key whose text the popup showed: the very pointer GetText gave, else an equal text.
std::string KeyOfText(const wchar_t* text)
{
    IKepTextTable* table = g_clientContext.GetTextTable();
    if (table == nullptr || text == nullptr)
        return std::string();
    // Several labels may share one text, so identity is tried first. If entries 3 and 7 both read
    // "OK", the pointer of entry 7 gives label 7, while a copy of the text falls through to the
    // second loop and gives label 3.
    for (int index = 0; index < table->GetCount(); ++index)
    {
        if (table->GetTextAt(index) == text)
            return table->GetLabelAt(index);
    }
    for (int index = 0; index < table->GetCount(); ++index)
    {
        if (std::wcscmp(table->GetTextAt(index), text) == 0)
            return table->GetLabelAt(index);
    }
    return std::string();
}

// A body longer than kPacketMaxBodySize is cut to that size. The command is narrowed to 16 bits,
// so 40000 is stored as -25536; WaitForPacket compares as unsigned for that reason.
void FillPacket(CReceivePacket* packet, int command, const std::vector<uint8_t>& body)
{
    const int size =
        static_cast<int>(body.size()) < kPacketMaxBodySize ? static_cast<int>(body.size()) : kPacketMaxBodySize;
    packet->SetCommand(static_cast<int16_t>(command));
    packet->SetBodySize(static_cast<int16_t>(size));
    if (size > 0)
        std::memcpy(packet->GetBuffer() + kPacketHeaderSize, body.data(), static_cast<size_t>(size));
    packet->Rewind();
}

// Code 0 means there is nothing to notify: AnswerBox closes a box with such a record without
// calling the owner.
const GuiNotifyRecord kEmptyRecord = { 0, nullptr, 0 };

}

void PrintTo(const PopupNotification& notification, std::ostream* out)
{
    *out << "{" << notification.code << ", " << notification.object << ", " << notification.value << "}";
}

void PopupTestOwner::OnNotify(int code, void* object, int value)
{
    // Recorded before the base class handles it, so notifications raised during that handling come
    // later in the list.
    notifications.push_back({ code, object, value });
    CGuiDialogWindow::OnNotify(code, object, value);
}

bool PopupTestOwner::OnPacket(CReceivePacket* packet)
{
    // Counts every packet offered, whether or not the window takes it.
    ++packetsOffered;
    return CGuiDialogWindow::OnPacket(packet);
}

PopupTestBed::PopupTestBed() : m_cwd(SampleTreePath())
{
    // Set before anything else, as the hosts' methods dereference it without a check.
    s_current = this;
    UseSampleDataKey();
    g_clientContext.Reset();
    EXPECT_TRUE(g_clientContext.LoadTextTables()) << "the sample texts did not load";
    KepGuiDialog::ResetForTests();
    // Popup layouts hold custom controls by type name, as at start-up.
    CGuiCustomControl::RegisterTypes();
    m_engine.direct3d.Device().drawLog = &m_d3dx.log;
    for (const char* texture : { "Res/GuiRes/Common.png", "Res/GuiRes/ETC/Cursor_Normal.png",
                                 "Res/GuiRes/ETC/Cursor_Loading.png", "Res/Gui/Icon/Icon_Char",
                                 "Res/Gui/Icon/Icon_Parts", "Res/Gui/Icon/Icon_Etc", "Res/Gui/Icon/Item_Special00" })
        m_engine.files.insert(texture);

    m_system.engine = &m_engine.engine;

    EXPECT_TRUE(KepGuiResManager::CreateDevice(&m_engine.engine));
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    EXPECT_TRUE(manager->LoadFontList("Res/Script/Font/TTF.xml"));
    EXPECT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"));
    if (KepGuiDialog::GetSharedDialog() != nullptr)
        KepGuiDialog::GetSharedDialog()->SetTextTable(g_clientContext.GetTextTable());
    // The item tables, their icons on the shared dialog, as start-up loads them before any screen.
    CSharedDialogIcons icons(KepGuiDialog::GetSharedDialog());
    // The icons go onto the shared dialog, so this has to follow LoadSharedDialog.
    EXPECT_TRUE(CreateItemLists(&icons)) << "the sample item tables did not load";
    g_clientContext.SetDefaultFont(manager->GetDefaultFontFace() != nullptr ? manager->GetDefaultFontFace() : L"",
                                   manager->GetDefaultFontHeight());

    m_root.Create(nullptr, &m_engine.engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
    m_root.SetRect(CGuiRect(0, 0, m_engine.screenWidth, m_engine.screenHeight));
    m_owner.SetName("owner");
    m_owner.CreateWithId(&m_root, 1);
}

// The owner lets go of its popup before the popups are cleared, and they go before the windows
// above them. s_current is cleared last, so a host called during the teardown still finds the bed.
PopupTestBed::~PopupTestBed()
{
    m_owner.ForgetPopup();
    m_popups.clear();
    m_owner.Destroy();
    m_root.Destroy();
    CGuiFontCache::GetInstance()->Clear();
    ClearItemLists();
    KepGuiDialog::ResetForTests();
    KepGuiResManager::ResetForTests();
    g_clientContext.Reset();
    KepSetDataKey(nullptr);
    s_current = nullptr;
}

// The popup adopted last becomes the one Find searches; earlier ones stay in m_popups until the
// destructor.
void PopupTestBed::Adopt(CGuiDialogWindow* popup)
{
    m_popups.emplace_back(popup);
    m_target = popup;
}

KepGuiControl* PopupTestBed::Find(const char* controlName) const
{
    if (m_target == nullptr || m_target->GetLayout() == nullptr)
        return nullptr;
    KepGuiDialog* layout = m_target->GetLayout();
    // The lookup needs a type the caller does not give, so types 0 to 63 are tried in turn; if
    // controls of different types share the name, the lowest type wins.
    for (int type = 0; type < 64; ++type)
    {
        KepGuiControl* control = layout->GetControlByName(controlName, type);
        if (control != nullptr)
            return control;
    }
    return nullptr;
}

bool PopupTestBed::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return InputWindow()->MsgProc(message, wParam, lParam);
}

// Aims at the control's centre: a layout at x 100 with a control at 20, 51 wide, gives 100 + 20 +
// 25 = 145. True means the control was found and the messages sent, not that it reacted.
bool PopupTestBed::Click(const char* controlName)
{
    KepGuiControl* control = Find(controlName);
    if (control == nullptr)
        return false;
    KepGuiDialog* layout = control->GetDialog();
    const int x = layout->GetX() + control->GetX() + control->GetWidth() / 2;
    const int y = layout->GetY() + control->GetY() + control->GetHeight() / 2;
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return true;
}

bool PopupTestBed::Type(const char* controlName, const wchar_t* text)
{
    KepGuiControl* control = Find(controlName);
    if (control == nullptr)
        return false;
    KepGuiDialog::RequestFocus(control);
    for (const wchar_t* at = text; at != nullptr && *at != L'\0'; ++at)
        Send(WM_CHAR, static_cast<WPARAM>(*at), 0);
    return true;
}

// The same value goes out as key and as character, which agree for Return (13), Escape (27),
// digits and capital letters, but not for keys such as the arrows. Both messages are sent even
// when the first is handled.
bool PopupTestBed::Key(WPARAM key)
{
    const bool down = Send(WM_KEYDOWN, key, 0);
    const bool typed = Send(WM_CHAR, key, 0);
    Send(WM_KEYUP, key, 0);
    return down || typed;
}

void PopupTestBed::Enter()
{
    Key(VK_RETURN);
}

void PopupTestBed::Escape()
{
    Key(VK_ESCAPE);
}

// Each frame advances the owner by the full time given, so 3 frames of 16 move it by 48.
void PopupTestBed::Frames(int count, float milliseconds)
{
    for (int frame = 0; frame < count; ++frame)
    {
        m_owner.FrameMove(milliseconds);
        m_root.Render();
    }
}

void PopupTestBed::QueueReply(int command, const std::vector<uint8_t>& body)
{
    m_replies.push_back({ command, body });
}

// Hands the packet to the owner at once, past the queue of replies, and returns whether the owner
// took it.
bool PopupTestBed::Deliver(int command, const std::vector<uint8_t>& body)
{
    std::unique_ptr<CReceivePacket> packet(new CReceivePacket());
    FillPacket(packet.get(), command, body);
    return m_owner.OnPacket(packet.get());
}

bool PopupTestBed::AnswerBox(Answer answer)
{
    if (!m_boxOpen || m_boxes.empty())
        return false;
    // The box is marked closed and its record copied before the owner is notified, because the
    // handler may open another box, which adds to m_boxes.
    m_boxOpen = false;
    const GuiNotifyRecord record = answer == No ? m_boxes.back().no : m_boxes.back().yes;
    if (record.m_code != 0)
        m_owner.OnNotify(record.m_code, record.m_object, record.m_value);
    return true;
}

bool PopupTestBed::BoxHost::ShowMessageBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes,
                                           const GuiNotifyRecord* no)
{
    return RecordBox(text, mode, yes, no);
}

bool PopupTestBed::BoxHost::IsMessageBoxOpen() const
{
    return s_current->m_boxOpen;
}

// Neither record is notified; the box stays in m_boxes for the test to read.
void PopupTestBed::BoxHost::CloseMessageBox()
{
    s_current->m_boxOpen = false;
}

void PopupTestBed::StageHost::OnNotify(int code, void* object, int value)
{
    s_current->m_stageNotifications.push_back({ code, object, value });
}

SceneKind PopupTestBed::StageHost::GetCurrentScene() const
{
    return s_current->m_currentScene;
}

void PopupTestBed::StageHost::ShowMessageBox(const wchar_t* text, int mode, int notifyCode, int notifyValue)
{
    const GuiNotifyRecord record = { notifyCode, nullptr, notifyValue };
    // The code goes out on any answer but No, which has an empty record here. A box asked for
    // while another is open is dropped, as the result is not passed on.
    RecordBox(text, mode, &record, nullptr);
}

bool PopupTestBed::StageHost::IsMessageBoxOpen() const
{
    return s_current->m_boxOpen;
}

// One box can be open at a time: a second is refused and not recorded. The records are stored by
// value, since a caller's may be locals, as in the stage host.
bool PopupTestBed::RecordBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no)
{
    PopupTestBed* bed = s_current;
    if (bed->m_boxOpen)
        return false;
    bed->m_boxOpen = true;
    bed->m_boxes.push_back({ KeyOfText(text), text != nullptr ? text : L"", mode, yes != nullptr ? *yes : kEmptyRecord,
                             no != nullptr ? *no : kEmptyRecord });
    return true;
}

int32_t PopupTestBed::Session::GetSessionMode() const
{
    return s_current->m_sessionMode;
}

bool PopupTestBed::Session::IsConnected() const
{
    return s_current->m_connected;
}

bool PopupTestBed::Session::SendTCP(CSendPacket* packet)
{
    // As the game session: TCP only in modes 0 (TCP) and 2 (both).
    if (s_current->m_sessionMode != 0 && s_current->m_sessionMode != 2)
        return false;
    const uint8_t* body = packet->GetBuffer() + kPacketHeaderSize;
    s_current->m_packets.push_back({ packet->GetCommand(), std::vector<uint8_t>(body, body + packet->GetBodySize()) });
    return true;
}

// Never blocks: it delivers queued replies in order until one has the command. With 5001, 5012 and
// 6007 queued, waiting for 5012 delivers the first two and leaves 6007 for a later wait. A command
// not in the queue empties it and returns false.
bool PopupTestBed::Session::WaitForPacket(int16_t command, DWORD timeout)
{
    PopupTestBed* bed = s_current;
    const unsigned short reply = static_cast<unsigned short>(command);
    bool answered = false;
    while (!bed->m_replies.empty() && !answered)
    {
        const PopupPacket queued = bed->m_replies.front();
        // Taken off the queue before delivery, as the handler may itself wait or queue and must
        // not meet this reply again.
        bed->m_replies.erase(bed->m_replies.begin());
        bed->Deliver(queued.command, queued.body);
        answered = static_cast<unsigned short>(queued.command) == reply;
    }
    bed->m_waits.push_back({ reply, timeout, answered });
    return answered;
}

// Low byte first: 0x1234 is stored as 34 12.
void PopupTestBed::AddShort(std::vector<uint8_t>* body, int value)
{
    body->push_back(static_cast<uint8_t>(value & 0xFF));
    body->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Low half first, so 0x12345678 becomes 78 56 34 12.
void PopupTestBed::AddInt(std::vector<uint8_t>* body, int value)
{
    AddShort(body, value & 0xFFFF);
    AddShort(body, (value >> 16) & 0xFFFF);
}
