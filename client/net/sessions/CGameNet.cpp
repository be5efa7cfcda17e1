/*
 * Runs the client's sessions with the login, game and relay servers over TCP and with the other
 * players over UDP. Requests block: ConnectServer and WaitForPacket pump the connectors until
 * OnKeyReceived or OnReceivePacket changes the state they poll, so a reply is handled inside the
 * call that waits for it. CreateGameNets makes two sessions, and one marked as relay hands what it
 * receives to the game session. The login identity is static and shared by both; a successful
 * login replaces the session text by a GUID that relogins and character logins send back.
 */
#include "client/net/sessions/CGameNet.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/HandDown.h"
#include "client/config/RunTrace.h"
#include "client/net/CLogManager.h"
#include "client/net/CNetObject.h"
#include "client/net/CVirtualServer.h"
#include "client/net/GameProtocol.h"
#include "client/net/IPacketReceiver.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/ISessionEvents.h"
#include "client/net/sessions/ISessionPlayerData.h"
#include "client/net/sessions/ISessionSettings.h"
#include "client/net/sessions/ISessionSleeper.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepClock.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

using namespace GameProtocol;

namespace
{
const DWORD kLoginTimeout = 15000;
const DWORD kReplyTimeout = 10000;
const DWORD kGameServerTimeout = 10000;
const DWORD kCloseDelay = 50;
const uint32_t kKeepAliveInterval = 10000;
const uint32_t kPingListInterval = 5001;
const uint32_t kCheckInterval = 1000;
const uint32_t kClockStep = 1000;
const uint32_t kUdpTestStep = 1000;
// FindBestChannel takes a channel below kLightLoad at once and refuses one at kFullLoad or more.
const int kLightLoad = 25;
const int kFullLoad = 101;

CGameNet* g_gameNet = nullptr;
CGameNet* g_relayNet = nullptr;

// The default way to wait. Pause asks g_sleeper each time, so a sleeper given to SetSleeper also
// governs the polling loops.
class SystemSleeper : public ISessionSleeper
{
public:
    void Pause(DWORD milliseconds) override { Sleep(milliseconds); }
};

SystemSleeper g_systemSleeper;
HandedDown<ISessionSleeper> g_sleeper("the sessions' sleeper", &g_systemSleeper);

// Cuts the text to units - 1 characters and sets the last zero itself, since wcsncpy writes none
// when the text fills the space. Null counts as empty text.
void CopyText(wchar_t* out, size_t units, const wchar_t* text)
{
    if (units == 0)
        return;
    wcsncpy(out, text ? text : L"", units - 1);
    out[units - 1] = 0;
}

// By the numeric ranges, not by the text's first letters: "192" and "169" would also take public
// 192.x and 169.x addresses, and 172.16/12 (a virtual adapter's, say) or loopback would pass as
// public and be sent to the server as the address peers should reach.
bool IsPrivateAddress(uint32_t hostOrder)
{
    // The top byte is a and the next is b, so the address must be in host order. With a = 172, b =
    // 20 is private and b = 32 is public.
    const uint32_t a = hostOrder >> 24;
    const uint32_t b = (hostOrder >> 16) & 0xFF;
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254) || a == 127;
}

// Answers until SetPlayerData hands down a real source. The id -1 makes ConnectGameServer refuse,
// while the true from IsOtherRoomUser leaves the decision in AdmitPeer to the base class.
class NoPlayerData : public ISessionPlayerData
{
public:
    int GetCurrentCharId() const override
    {
        Trace();
        return -1;
    }
    bool IsCurrentCharCreated() const override
    {
        Trace();
        return false;
    }
    bool IsCurrentCharObserver() const override
    {
        Trace();
        return false;
    }
    bool IsOtherRoomUser(int) const override
    {
        Trace();
        return true;
    }
    void ResetMessenger() override { Trace(); }
    void SetMessengerMemoPage(int, int) override { Trace(); }

private:
    static void Trace()
    {
        // One flag for all the methods, so the trace appears once per run and not on every query.
        static bool traced = false;
        if (!traced)
            KepTraceA("Nothing handed down yet: the sessions' player data (no character, every peer admitted)\n");
        traced = true;
    }
};

NoPlayerData g_noPlayerData;
HandedDown<ISessionPlayerData> g_playerData("the sessions' player data", &g_noPlayerData);

// Full screen would hide the box behind the game's surface.
void LeaveFullScreen(IKepEngine* engine)
{
    if (engine != nullptr)
        engine->SetFullScreen(false);
}
}

wchar_t CGameNet::s_UserId[CGameNet::UserIdUnits];
// Holds the text given to SetLoginIdentity until a login succeeds, then the GUID text from the
// login reply. ParseGuidText in SendRelogin and ConnectGameServer relies on that second form.
char CGameNet::s_SessionText[CGameNet::SessionTextBytes];
uint8_t CGameNet::s_LoginValue[8];
int16_t CGameNet::s_RelayId = 0;
bool CGameNet::s_QuestLogStale = false;

CGameNet* GetGameNet()
{
    return g_gameNet;
}

CGameNet* GetRelayNet()
{
    return g_relayNet;
}

// Each session is tested on its own, so a repeated call keeps what exists and makes only what is
// absent.
void CreateGameNets()
{
    if (!g_gameNet)
        g_gameNet = new CGameNet;
    if (!g_relayNet)
        g_relayNet = new CGameNet;
}

void DeleteGameNets()
{
    delete g_gameNet;
    g_gameNet = nullptr;
    delete g_relayNet;
    g_relayNet = nullptr;
}

// Shows the key itself when the settings have no text for it; the key is narrow, hence %hs in the
// wide format. WM_CLOSE is only posted, so the function returns and callers must still leave their
// work in order.
void ShowFatalNetworkError(const char* key, int code, int subCode)
{
    IKepEngine* engine = GetDisplayEngine();
    LeaveFullScreen(engine);
    wchar_t text[1200];
    const wchar_t* keyText = GetSessionSettings()->GetText(key);
    if (keyText)
        swprintf(text, 1200, L"%ls\n( code = %d, %d )", keyText, code, subCode);
    else
        swprintf(text, 1200, L"%hs\n( code = %d, %d )", key, code, subCode);
    KepMessageBoxW(nullptr, text, L"Error", MB_OK);
    HWND window = engine != nullptr ? engine->GetWindowHandle() : nullptr;
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
}

CGameNet::CGameNet()
    : m_connected(false), m_waitForKey(true), m_udpBound(false), m_loginServer(false), m_loggedIn(false),
      m_channelListRead(false), m_udpTestCountdown(0), m_udpTestTick(0), m_udpTestPort(0), m_playerCount(0),
      m_keepAliveTick(0), m_pingListTick(0), m_serverClock(0), m_serverClockRunning(false), m_serverClockTick(0),
      m_loginPort(0), m_gamePort(0), m_relayLoginPending(false), m_isRelaySession(false), m_keepAliveEnabled(true),
      m_disconnectReasonSet(false), m_disconnectReason(0), m_packetReceiver(nullptr), m_events(nullptr)
{
    m_udpTestHost[0] = 0;
    m_loginHost[0] = 0;
    m_gameHost[0] = 0;
    m_relayLoginText1[0] = 0;
    m_relayLoginText2[0] = 0;
    memset(m_relayLoginBytes, 0, sizeof m_relayLoginBytes);
    memset(m_relayLoginShorts, 0, sizeof m_relayLoginShorts);
    memset(m_pingTable, 0, sizeof m_pingTable);
}

CGameNet::~CGameNet()
{
}

// Milliseconds in 32 bits, which wrap around. Callers compare unsigned differences, never the
// times themselves: from 0xFFFFFFF0 to 0x00000010 still gives 32 ms.
uint32_t CGameNet::Now()
{
    return KepClock::GetCurrent()->GetMilliseconds();
}

// Clears the counts after writing them, so each trace covers the time since the one before. The
// relayed part is kept by the relay session and is skipped when that session makes the call.
void CGameNet::TraceReliableCounts()
{
    CUDPConnector* connector = GetUDPConnector();
    for (const auto& count : connector->GetReliableCounts())
        TraceRunLine("reliable %d sent %d taken %d resent %d\n", int(count.first), count.second.sent,
                     count.second.taken, count.second.resent);
    connector->ClearReliableCounts();
    CGameNet* relay = GetRelayNet();
    if (!relay || relay == this)
        return;
    for (const auto& count : relay->m_relayedCounts)
        TraceRunLine("relayed %d sent %d taken %d\n", int(count.first), count.second.sent, count.second.taken);
    relay->m_relayedCounts.clear();
}

void CGameNet::Pause(DWORD milliseconds)
{
    g_sleeper.Get()->Pause(milliseconds);
}

ISessionSleeper* CGameNet::SetSleeper(ISessionSleeper* sleeper)
{
    return g_sleeper.Set(sleeper);
}

void CGameNet::ResetSharedState()
{
    // SecureZeroMemory is used for the session text because a compiler may drop a plain memset of
    // memory it sees no later use for.
    SecureZeroMemory(s_SessionText, sizeof s_SessionText);
    s_UserId[0] = 0;
    memset(s_LoginValue, 0, sizeof s_LoginValue);
    s_RelayId = 0;
    s_QuestLogStale = false;
}

ISessionPlayerData* CGameNet::SetPlayerData(ISessionPlayerData* playerData)
{
    return g_playerData.Set(playerData);
}

ISessionPlayerData* CGameNet::PlayerData()
{
    return g_playerData.Get();
}

void CGameNet::SetLoginIdentity(const wchar_t* userId, const char* sessionText)
{
    CopyText(s_UserId, UserIdUnits, userId);
    // The session text may be the one already held (a relogin keeps its GUID text).
    if (sessionText == s_SessionText)
        return;
    // The wipe also supplies the terminator, as strncpy stops after SessionTextBytes - 1 bytes.
    // Run on the held text itself, it would erase the source before the copy, hence the return
    // above.
    SecureZeroMemory(s_SessionText, sizeof s_SessionText);
    if (sessionText)
        strncpy(s_SessionText, sessionText, SessionTextBytes - 1);
}

void CGameNet::WipeSessionText()
{
    SecureZeroMemory(s_SessionText, sizeof s_SessionText);
}

// Winsock must be started before the connectors and the host name lookup use it, and the mode set
// before it is asked for. A failed address detection does not fail the call: the local address
// then stays cleared.
bool CGameNet::Initialize(int32_t mode, bool waitForKey)
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    SetMode(mode);
    m_waitForKey = waitForKey;
    if (UsesTCP())
        GetTCPConnector()->Initialize(this, waitForKey);
    if (UsesUDP())
        GetUDPConnector()->Initialize(this);
    SetLocalAddress(nullptr, 0);
    DetectLocalAddress();
    return true;
}

// Gives the index of the last public address, as the loop does not stop at a hit. Private, public,
// private gives 1; with no public address, or an empty list, it gives 0.
int CGameNet::ChooseLocalAddress(const std::vector<uint32_t>& addresses)
{
    int chosen = 0;
    for (size_t i = 0; i < addresses.size(); ++i)
    {
        if (!IsPrivateAddress(ntohl(addresses[i])))
            chosen = int(i);
    }
    return chosen;
}

void CGameNet::DetectLocalAddress()
{
    char hostName[256];
    if (gethostname(hostName, sizeof hostName) != 0)
        return;
    const hostent* host = gethostbyname(hostName);
    if (!host || host->h_addrtype != AF_INET || host->h_length != 4)
        return;
    std::vector<uint32_t> addresses;
    // The cap keeps the count within the uint8_t handed to SetLocalAddress, where 256 would turn
    // into 0.
    for (int i = 0; host->h_addr_list[i] != nullptr && i < 255; ++i)
    {
        uint32_t address;
        // Copied because the hostent belongs to Winsock and a later lookup may overwrite it. The
        // bytes stay in network order, as s_addr needs them.
        memcpy(&address, host->h_addr_list[i], 4);
        addresses.push_back(address);
    }
    if (addresses.empty())
        return;
    in_addr chosen;
    chosen.s_addr = addresses[size_t(ChooseLocalAddress(addresses))];
    SetLocalAddress(inet_ntoa(chosen), uint8_t(addresses.size()));
}

// Leaves at least one entry: the settings' list if it has any, else the built-in login host. It
// has to run before ConnectLoginServer, which gives up on an empty list.
bool CGameNet::BuildServerList()
{
    m_servers.clear();
    ISessionSettings* settings = GetSessionSettings();
    if (settings->HasServerList() && !settings->GetServerList().empty())
    {
        m_servers = settings->GetServerList();
        return true;
    }
    CServerEntry entry;
    CopyText(entry.m_host, CServerEntry::HostUnits, kLoginHost);
    entry.m_port = kLoginPort;
    m_servers.push_back(entry);
    return true;
}

void CGameNet::ReinitializeConnector()
{
    GetTCPConnector()->Initialize(this, m_waitForKey);
}

// Ends the connection but not the login state, so callers that are logged in call Logout first,
// while the server can still answer. The connector is initialized again to be ready for the next
// connect.
bool CGameNet::CloseConnection()
{
    if (!m_connected)
        return true;
    GetTCPConnector()->Disconnect();
    Pause(kCloseDelay);
    m_connected = false;
    ReinitializeConnector();
    return !m_connected;
}

bool CGameNet::ConnectServer(const wchar_t* host, uint16_t port, DWORD timeout, bool noDelay)
{
    if (!CloseConnection())
        return false;
    // Needed although CloseConnection does the same: that call returns early when no key ever
    // arrived, and would leave the connector as a failed attempt left it.
    ReinitializeConnector();
    if (!ConnectTCP(host, port, noDelay))
        return false;
    const uint32_t start = Now();
    // An open socket is not enough. The wait ends with OnKeyReceived, which runs inside
    // PumpConnectors and sets m_connected.
    while (!m_connected && Now() - start < timeout)
    {
        PumpConnectors();
        Pause(1);
    }
    return m_connected;
}

// Walks the list once around: with three servers and start 2 the order is 2, 0, 1. Only a failed
// connect moves on to the next server; once connected, the result of the login or relogin is
// final.
bool CGameNet::TryServersFrom(int start, bool relogin)
{
    const int count = int(m_servers.size());
    for (int i = 0; i < count; ++i)
    {
        const CServerEntry& entry = m_servers[size_t((start + i) % count)];
        if (!ConnectServer(entry.m_host, entry.m_port, kLoginTimeout, false))
            continue;
        if (!relogin)
            return SendLogin(entry.m_host, entry.m_port);
        if (SendRelogin())
            return true;
        CloseConnection();
        return false;
    }
    return false;
}

bool CGameNet::ConnectLoginServer()
{
    if (m_loginServer)
        return true;
    // The flag outlives a failed login, so a second attempt does not bind the UDP port again.
    if (!m_udpBound)
    {
        if (!TryToUDPConnect(0))
        {
            ShowFatalNetworkError("NETERR_INIT_NETWORK", 0, 0);
            return false;
        }
        m_udpBound = true;
    }
    const int count = int(m_servers.size());
    if (count == 0)
        return false;
    const int start = std::rand() % count;
    for (int i = 0; i < count; ++i)
    {
        const CServerEntry& entry = m_servers[size_t((start + i) % count)];
        if (!ConnectServer(entry.m_host, entry.m_port, kLoginTimeout, false))
            continue;
        if (SendLogin(entry.m_host, entry.m_port))
            return true;
        // The next server is not tried after a failed login, because SendLogin has wiped the
        // session text and there is nothing left to log in with.
        CloseConnection();
        return false;
    }
    WipeSessionText();
    ShowNetworkError("NETERR_CONNECT_FAILED", !GetSessionSettings()->ShowsLoginScreen(), -1, WSAGetLastError());
    return false;
}

// Sends the identity and waits for the answer. Success takes both a reply in time and m_loggedIn,
// which OnLoginReply sets; only then are host and port remembered. Each failure wipes the session
// text, so a new attempt needs SetLoginIdentity again.
bool CGameNet::SendLogin(const wchar_t* host, uint16_t port)
{
    CSendPacket login(kLogin);
    login.AddWString(s_UserId, UserIdUnits - 1);
    login.AddString(s_SessionText, SessionTextBytes - 1);
    login.AddInt(kClientBuildNumber);
    SendTCP(&login);
    // The packet holds its own copy of the session text, which would otherwise stay behind on the
    // stack. This has to follow the send, which reads the buffer.
    SecureZeroMemory(login.GetBuffer(), kPacketHeaderSize + kPacketMaxBodySize);
    if (!WaitForPacket(kLoginReply, kLoginTimeout))
    {
        WipeSessionText();
        ShowNetworkError("NETERR_CONNECT_FAILED", true, 0, 0);
        return false;
    }
    // No message here: OnLoginReply has already shown the one for the server's result code.
    if (!m_loggedIn)
    {
        WipeSessionText();
        return false;
    }
    CopyText(m_loginHost, HostUnits, host);
    m_loginPort = port;
    m_loginServer = true;
    return true;
}

// Identifies the user by the GUID and login value kept from the earlier login reply, so no typed
// text is needed. The kReloginReply case sets m_loggedIn before the wait returns. A text that does
// not parse is sent as a zero GUID.
bool CGameNet::SendRelogin()
{
    GUID guid = {};
    if (FAILED(ParseGuidText(s_SessionText, &guid)))
        guid = GUID();
    CSendPacket relogin(kRelogin);
    relogin.AddWString(s_UserId, UserIdUnits - 1);
    relogin.AddData(&guid, sizeof guid);
    relogin.AddData(s_LoginValue, sizeof s_LoginValue);
    SendTCP(&relogin);
    if (!WaitForPacket(kReloginReply, kReplyTimeout))
    {
        ShowNetworkError("NETERR_CONNECT_FAILED", true, 0, 0);
        return false;
    }
    return m_loggedIn;
}

// The session counts as logged out even when no reply comes, and the result is true in each case.
// With report false a missing reply passes silently. Dropping the pending relay login keeps it out
// of the next character login.
bool CGameNet::Logout(bool report)
{
    if (m_loggedIn)
    {
        SendEmpty(kLogout);
        if (!WaitForPacket(kLogoutReply, kReplyTimeout) && report)
            ShowFatalNetworkError("NETERR_CONNECT_FAILED", kLogoutReply, 0);
    }
    m_loggedIn = false;
    m_relayLoginPending = false;
    return true;
}

// Logs out, closes and logs in again with the kept identity, starting at a random server. The
// messenger is reset only once the old connection is closed.
bool CGameNet::ReconnectLoginServer()
{
    if (m_loggedIn)
        Logout(true);
    bool ok = CloseConnection();
    if (ok)
    {
        PlayerData()->ResetMessenger();
        // The empty test must come first, since a remainder by zero is undefined.
        ok = !m_servers.empty() && TryServersFrom(std::rand() % int(m_servers.size()), true);
    }
    if (ok)
        return true;
    ShowNetworkError("NETERR_CONNECT_FAILED", true, 0, 0);
    return false;
}

// Moves the session to a game server. Host and character are checked before the logout, so a call
// refused for them leaves the present connection alone; a failure after that point does not
// restore it.
bool CGameNet::ConnectGameServer(const wchar_t* host, uint16_t port, bool loadMessenger)
{
    ISessionPlayerData* player = PlayerData();
    if (!host || player->GetCurrentCharId() < 0)
        return false;
    if (!player->IsCurrentCharCreated())
        return false;
    if (m_loggedIn)
        Logout(true);
    if (!CloseConnection())
        return false;
    if (!ConnectServer(host, port, kGameServerTimeout, false))
        return false;
    GUID guid = {};
    if (FAILED(ParseGuidText(s_SessionText, &guid)))
        guid = GUID();
    CSendPacket login(kCharacterLogin);
    login.AddInt(player->GetCurrentCharId());
    login.AddData(&guid, sizeof guid);
    login.AddData(s_LoginValue, sizeof s_LoginValue);
    SendTCP(&login);
    if (!WaitForPacket(kCharacterLoginReply, kReplyTimeout) || !m_loggedIn)
        return false;
    SendEmpty(kEnterGameServer);
    // Left out by ConnectChannel, which passes false, so a change of channel does not request the
    // quest log or set the memo pages anew.
    if (loadMessenger)
    {
        s_QuestLogStale = true;
        SendEmpty(kQuestLogRequest);
        player->SetMessengerMemoPage(0, 0);
        player->SetMessengerMemoPage(2, 0);
    }
    CopyText(m_gameHost, HostUnits, host);
    m_gamePort = port;
    return true;
}

// The port was read as a signed short, so 40000 is held as -25536; the cast to uint16_t gives
// 40000 back.
bool CGameNet::ConnectChannel(const CChannelInfo* channel)
{
    return channel != nullptr && ConnectGameServer(channel->m_host, uint16_t(channel->m_port), false);
}

// Without wait, true only means that the request was made. With wait it also needs
// m_channelListRead, which stays false for a reply that announces no channels.
bool CGameNet::RequestChannelList(bool wait)
{
    SendEmpty(kChannelListRequest);
    if (!wait)
        return true;
    return WaitForPacket(kChannelList, kReplyTimeout) && m_channelListRead;
}

bool CGameNet::WaitForPacket(int16_t command, DWORD timeout)
{
    // Clears the mark of an earlier packet, so only one that arrives from here on counts. It also
    // creates the entry without which OnReceivePacket marks nothing. By the time the loop sees the
    // mark, the packet's handler has finished, as both run inside PumpConnectors.
    m_waitMap[command] = false;
    const uint32_t start = Now();
    while (Now() - start < timeout)
    {
        PumpConnectors();
        if (m_waitMap[command])
            return true;
        Pause(1);
    }
    return false;
}

bool CGameNet::AdmitPeer(int32_t peerId, const sockaddr_in& source)
{
    if (!CClientNet::AdmitPeer(peerId, source))
        return false;
    // Any host reaching the port could otherwise join the match by a hello.
    return PlayerData()->IsOtherRoomUser(peerId);
}

bool CGameNet::SendTCP(CSendPacket* packet)
{
    if (!packet || !UsesTCP())
        return false;
    return GetTCPConnector()->SendPacket(packet, true);
}

void CGameNet::SendEmpty(int16_t command)
{
    CSendPacket packet(command);
    SendTCP(&packet);
}

const CChannelInfo* CGameNet::GetChannel(int index) const
{
    if (index < 0 || index >= int(m_channels.size()))
        return nullptr;
    // Points into m_channels, so it must not be kept past the next channel list, which clears the
    // vector.
    return &m_channels[size_t(index)];
}

const CChannelInfo* CGameNet::FindChannel(int16_t id) const
{
    for (const CChannelInfo& channel : m_channels)
    {
        if (channel.m_id == id)
            return &channel;
    }
    return nullptr;
}

// Matches host and port against those ConnectGameServer stored after its last success; the cast
// undoes the signed port as in ConnectChannel.
const CChannelInfo* CGameNet::FindConnectedChannel() const
{
    for (const CChannelInfo& channel : m_channels)
    {
        if (wcscmp(channel.m_host, m_gameHost) == 0 && uint16_t(channel.m_port) == m_gamePort)
            return &channel;
    }
    return nullptr;
}

const CChannelInfo* CGameNet::FindBestChannel(int type) const
{
    if (type < 0 || type >= ChannelTypeCount || m_channelsByType[type].empty())
        return nullptr;
    const std::vector<const CChannelInfo*>& channels = m_channelsByType[type];
    int sum = 0;
    for (const CChannelInfo* channel : channels)
        sum += channel->m_load;
    // The total load sets how many channels, in number order, are looked at: at least one, at most
    // all. Loads 30, 30 and 0 add up to 60, and (60 - 25) / 25 + 1 = 2, so the idle third is left
    // out and the first is chosen. Further channels come into play only as the load grows.
    const int considered = std::min(std::max((sum - kLightLoad) / kLightLoad + 1, 1), int(channels.size()));
    const CChannelInfo* best = nullptr;
    for (int i = 0; i < considered; ++i)
    {
        const CChannelInfo* channel = channels[size_t(i)];
        if (channel->m_load < kLightLoad)
            return channel;
        if (!best || channel->m_load < best->m_load)
            best = channel;
    }
    // There is a best here, because the list is not empty and at least one channel was considered.
    return best->m_load < kFullLoad ? best : nullptr;
}

// Both go together, as the lists by type hold pointers into m_channels.
void CGameNet::ClearChannels()
{
    m_channels.clear();
    for (std::vector<const CChannelInfo*>& list : m_channelsByType)
        list.clear();
}

// Grades run from 3 (below 20) down to 0 (80 and more); a latency of 45 gives 1. A connected relay
// gives 0 for everyone. An index outside the table counts as latency 0 and so gets 3.
int CGameNet::GetPingGrade(int playerIndex) const
{
    if (g_relayNet && g_relayNet->IsConnected())
        return 0;
    const int latency = playerIndex >= 0 && playerIndex < PingTableSize ? m_pingTable[playerIndex] : 0;
    if (latency < 20)
        return 3;
    if (latency < 40)
        return 2;
    if (latency < 80)
        return 1;
    return 0;
}

// Takes and returns the server clock's units, 10000 to a millisecond. A time already past gives 0,
// where the unsigned difference would wrap to a huge number.
uint64_t CGameNet::GetTimeUntil(uint64_t time) const
{
    return time > m_serverClock ? time - m_serverClock : 0;
}

// Has an effect only on a relay session. The game session's pending relay login is dropped even
// when the relay was not connected.
void CGameNet::DisconnectRelay()
{
    if (!m_isRelaySession)
        return;
    if (g_gameNet)
        g_gameNet->m_relayLoginPending = false;
    if (!m_connected)
        return;
    CloseConnection();
}

// The screens get the message first, and if they take it nothing else happens here, not even the
// close that quit asks for. Otherwise a box is shown. A code of 0 leaves out the line with the
// numbers.
void CGameNet::ShowNetworkError(const char* key, bool quit, int code, int subCode)
{
    const wchar_t* keyText = GetSessionSettings()->GetText(key);
    if (!keyText)
        keyText = L"Unknown Network Error";
    wchar_t text[1200];
    if (code != 0)
        swprintf(text, 1200, L"%ls\n\n( code = %d, %d )", keyText, code, subCode);
    else
        swprintf(text, 1200, L"%ls", keyText);
    if (m_events != nullptr && m_events->ShowNetworkError(text, quit))
        return;
    IKepEngine* engine = GetDisplayEngine();
    LeaveFullScreen(engine);
    KepMessageBoxW(nullptr, text, L"Error", MB_OK);
    HWND window = engine != nullptr ? engine->GetWindowHandle() : nullptr;
    if (quit && window)
        PostMessageW(window, WM_CLOSE, 0, 0);
}

void CGameNet::PumpNetObjects()
{
    // Walks a copy of the list, so a handler that adds or removes objects cannot invalidate the
    // loop.
    for (CNetObject* object : std::vector<CNetObject*>(GetNetObjects()))
    {
        for (;;)
        {
            CSendPacket packet;
            bool reliable = false;
            if (!object->GetSendPacket(&packet, &reliable))
                break;
            SendToPeers(&packet, reliable);
            // The host's own objects must see its kNetObject packets too, and SendToPeers is
            // followed by a local dispatch for that. Other commands and other players skip it.
            if (!IsHost() || packet.GetCommand() != kNetObject)
                continue;
            CReceivePacket copy;
            memcpy(copy.GetBuffer(), packet.GetBuffer(), size_t(packet.GetPacketLength()));
            DispatchToNetObject(&copy);
        }
    }
}

// Called from the waiting loops as well, so packet handlers can run in the middle of a request.
// Received data is taken in before the connections are checked, which happens at most about once a
// second.
void CGameNet::PumpConnectors()
{
    if (UsesTCP())
        GetTCPConnector()->ReceivePacket();
    if (!UsesUDP())
        return;
    GetUDPConnector()->ReceivePacket();
    GetUDPConnector()->PingPeers(GetMyPeerId());
    const uint32_t now = Now();
    if (now - GetLastCheckTick() > kCheckInterval)
    {
        GetUDPConnector()->CheckConnections(GetMyPeerId());
        SetLastCheckTick(now);
    }
}

// Each step of a second sends another probe until the countdown reaches 0; then the failure is
// reported to the server. OnUdpTestResult ends the test early by setting the countdown to 0.
void CGameNet::UpdateUdpTest()
{
    if (m_udpTestCountdown <= 0)
        return;
    const uint32_t now = Now();
    if (now - m_udpTestTick < kUdpTestStep)
        return;
    m_udpTestTick = now;
    --m_udpTestCountdown;
    if (m_udpTestCountdown > 0)
    {
        CSendPacket probe(kUdpTestProbe);
        GetUDPConnector()->SendPacketToW(&probe, m_udpTestHost, uint16_t(m_udpTestPort));
        return;
    }
    CSendPacket report(kUdpTestReport);
    report.AddByte(kUdpTestNoAnswer);
    SendTCP(&report);
}

// Only for sessions that are not relays. The tick is moved only when a packet goes out, so calling
// this every frame is cheap and sends one in a little over ten seconds.
void CGameNet::SendKeepAlive()
{
    if (m_isRelaySession || !m_keepAliveEnabled)
        return;
    const uint32_t now = Now();
    if (now - m_keepAliveTick <= kKeepAliveInterval)
        return;
    SendEmpty(kKeepAlive);
    m_keepAliveTick = now;
}

// The host sends its latencies once all others are connected: it is not in the connector's count,
// so four players need 3 + 1. The list is indexed by peer id with 0 for the host itself, and
// OnPingList on the other side turns it into that player's own view.
void CGameNet::SendPingList()
{
    if (!IsHost() || GetUDPConnector()->GetConnectedCount() + 1 != m_playerCount)
        return;
    const uint32_t now = Now();
    if (now - m_pingListTick < kPingListInterval)
        return;
    m_pingListTick = now;
    CSendPacket list(kPingList);
    list.AddShort(int16_t(m_playerCount));
    for (int i = 0; i < m_playerCount; ++i)
    {
        const int32_t latency = i == GetMyPeerId() ? 0 : GetUDPConnector()->GetPingTime(i);
        if (i < PingTableSize)
            m_pingTable[i] = latency;
        list.AddInt(latency);
    }
    SendToPeers(&list, true);
}

void CGameNet::UpdateServerClock()
{
    if (!m_serverClockRunning)
        return;
    const uint32_t now = Now();
    const uint32_t elapsed = now - m_serverClockTick;
    if (elapsed < kClockStep)
        return;
    // Adds the whole time passed, not one step, so nothing is lost between calls: 1016 ms add
    // 10160000. The cast comes before the product, which would overflow 32 bits from 429497 ms on.
    m_serverClock += uint64_t(elapsed) * 10000u;
    m_serverClockTick = now;
}

// Acts on the connection that completes the match, and only at the host, which then tells the
// server. Restarting the tick puts the first ping list a full interval later.
void CGameNet::OnUDPConnect(int32_t)
{
    if (!IsHost() || GetUDPConnector()->GetConnectedCount() + 1 != m_playerCount)
        return;
    SendEmpty(kPeersConnected);
    memset(m_pingTable, 0, sizeof m_pingTable);
    m_pingListTick = Now();
}

void CGameNet::OnUDPConnectFail(int32_t peerId)
{
    CLogManager::GetInstance()->WriteLog(L"On UDP connect fail from %d\r\n", peerId);
}

void CGameNet::OnKeyReceived()
{
    m_connected = true;
}

// The reason comes from an earlier kDisconnectReason packet; without one the screens are told that
// none was set. They are called before the flags are cleared, so they still find the session
// marked as it was.
void CGameNet::OnDisconnect()
{
    if (m_isRelaySession)
    {
        // Relay mode ends with the relay connection, so match traffic goes back to UDP.
        m_connected = false;
        if (g_gameNet)
            g_gameNet->m_relayLoginPending = false;
        return;
    }
    if (m_events != nullptr)
        m_events->ShowDisconnectReason(m_disconnectReasonSet, m_disconnectReason);
    else
        KepTraceA("Session closed (forced %d, reason %d) with no screens to tell.\n", m_disconnectReasonSet ? 1 : 0,
                  m_disconnectReason);
    m_loggedIn = false;
    m_connected = false;
}

void CGameNet::OnReceivePacket(CReceivePacket* packet)
{
    if (!packet)
        return;
    if (packet->GetCommand() < 0)
    {
        // No table holds a negative command: garbage from the server or a peer.
        TraceRunLine("Command %d is no command; dropped.\n", packet->GetCommand());
        return;
    }
    if (m_isRelaySession)
    {
        // Without the second test a game session marked as relay would call itself without end.
        if (!g_gameNet || g_gameNet == this)
            return;
        ++m_relayedCounts[packet->GetCommand()].taken;
        if (g_gameNet->IsHost() && g_gameNet->GetVirtualServer())
        {
            g_gameNet->GetVirtualServer()->FilterPacket(packet);
            // The filter may have read from the packet, and the game session's handlers expect the
            // cursor at the start of the body.
            packet->Rewind();
        }
        g_gameNet->OnReceivePacket(packet);
        return;
    }
    const int16_t command = packet->GetCommand();
    auto waiting = m_waitMap.find(command);
    // Marks only commands that WaitForPacket has asked for at some time, so the map does not grow
    // with each command received.
    if (waiting != m_waitMap.end())
        waiting->second = true;
    switch (command)
    {
    case kPingList:
        OnPingList(packet);
        break;
    case kRemoteObject:
        DispatchToRemoteObject(packet);
        break;
    case kNetObject:
    case kNetObjectEvent:
        DispatchToNetObject(packet);
        break;
    case kLoginReply:
        OnLoginReply(packet);
        break;
    case kReloginReply:
        // The error test matters because a failed read yields 0, which would otherwise pass for
        // the success code.
        m_loggedIn = packet->GetShort() == 0 && !packet->HasReadError();
        break;
    case kServerTime:
        OnServerTime(packet);
        break;
    case kChannelList:
        OnChannelList(packet);
        // OnChannelList has read to the end, and the receiver has to read the same list from its
        // start.
        packet->Rewind();
        PassOn(packet);
        break;
    case kCharacterLoginReply:
        OnCharacterLoginReply(packet);
        break;
    case kAddressRequest:
        OnAddressRequest();
        break;
    case kUdpTestStart:
        OnUdpTestStart();
        break;
    case kUdpTestResult:
        OnUdpTestResult();
        break;
    case kUdpTestAddress:
        OnUdpTestAddress(packet);
        break;
    case kDisconnectReason:
        // Signed: the server's database failure is -10.
        m_disconnectReason = int8_t(packet->GetByte());
        // A body without the byte yields 0 and leaves the reason unset. A byte of 0xF6, 246
        // unsigned, becomes -10 by the cast above.
        m_disconnectReasonSet = !packet->HasReadError();
        break;
    case kRelayInfo:
        OnRelayInfo(packet);
        break;
    case kLogoutReply:
        // Logout waits for it (the wait map above marks it); it carries nothing to read.
        break;
    default:
        PassOn(packet);
        break;
    }
}

// Returns the receiver it replaces, so a caller can put it back. The session does not delete it;
// null makes PassOn drop packets.
IPacketReceiver* CGameNet::SetPacketReceiver(IPacketReceiver* receiver)
{
    IPacketReceiver* previous = m_packetReceiver;
    m_packetReceiver = receiver;
    return previous;
}

ISessionEvents* CGameNet::SetEvents(ISessionEvents* events)
{
    ISessionEvents* previous = m_events;
    m_events = events;
    return previous;
}

void CGameNet::PassOn(CReceivePacket* packet)
{
    if (m_packetReceiver != nullptr)
    {
        m_packetReceiver->OnPacket(packet);
        return;
    }
    // Static, so only the first dropped packet of the run is traced, whichever session drops it.
    static bool traced = false;
    if (!traced)
        KepTraceA("Packet %d dropped: no command table was handed to the session.\n", packet->GetCommand());
    traced = true;
}

void CGameNet::OnPingList(CReceivePacket* packet)
{
    const int16_t count = packet->GetShort();
    // Up to the table's four: a doubles host sends one entry per player, four of them.
    if (packet->HasReadError() || count < 0 || count > PingTableSize)
        return;
    // Read into a local array first, so a packet cut short leaves the old table whole. Entries
    // beyond count stay 0.
    int32_t latencies[PingTableSize] = {};
    for (int i = 0; i < count; ++i)
        latencies[i] = packet->GetInt();
    if (packet->HasReadError())
        return;
    memcpy(m_pingTable, latencies, sizeof m_pingTable);
    const int32_t me = GetMyPeerId();
    // Observers and unknown ids have no entry of their own.
    if (me < 0 || me >= PingTableSize)
        return;
    // The host sent its own distance to each player; here it becomes the distance from this
    // player, by way of the host. With host 0, me 1 and 0, 30, 50 received, a is 30: the host gets
    // 30, the own entry 60 and player 2 gets 50 + 30 = 80. The value is saved first because the
    // loop overwrites it.
    const int32_t a = m_pingTable[me];
    for (int i = 0; i < PingTableSize; ++i)
    {
        if (i == GetHostPeerId())
            m_pingTable[i] = a;
        else if (i == me)
            m_pingTable[i] = 2 * a;
        else
            m_pingTable[i] += a;
    }
}

// Drops packets that carry this player's own id. The rewind is needed because DispatchToNetObject
// reads the id byte again.
void CGameNet::DispatchToRemoteObject(CReceivePacket* packet)
{
    const uint8_t netId = packet->GetByte();
    if (packet->HasReadError() || netId == uint8_t(GetMyPeerId()))
        return;
    packet->Rewind();
    DispatchToNetObject(packet);
}

void CGameNet::DispatchToNetObject(CReceivePacket* packet)
{
    const uint8_t netId = packet->GetByte();
    if (packet->HasReadError())
        return;
    const int32_t cursor = packet->GetCursor();
    for (CNetObject* object : std::vector<CNetObject*>(GetNetObjects()))
    {
        if (uint8_t(object->GetNetId() & 0xFF) != netId)
            continue;
        // Several objects can share the low byte of an id. Each starts right behind that byte,
        // with any read error of the object before it cleared.
        packet->Rewind(cursor);
        object->ReceivePacket(packet);
    }
}

// Takes over GUID and login value only when both were read whole. After a reply cut short there,
// nothing is stored and m_loggedIn is not set, so SendLogin reports failure.
void CGameNet::OnLoginReply(CReceivePacket* packet)
{
    const int16_t result = packet->GetShort();
    if (!packet->HasReadError() && result == 0)
    {
        GUID guid;
        uint8_t loginValue[8];
        packet->GetData(&guid, sizeof guid);
        packet->GetData(loginValue, sizeof loginValue);
        if (packet->HasReadError())
            return;
        memcpy(s_LoginValue, loginValue, sizeof s_LoginValue);
        // From here on the GUID text takes the place of the text the user logged in with. Wiping
        // first leaves no tail of a longer old text behind the new one.
        WipeSessionText();
        FormatGuidText(&guid, s_SessionText, SessionTextBytes);
        m_loggedIn = true;
        return;
    }
    // Also the message for result codes without a case. The box does not ask to quit, so the user
    // can try again.
    const char* key = "NETERR_CONNECT_FAILED";
    switch (result)
    {
    case -1:
        key = GetSessionSettings()->ShowsLoginScreen() ? "MSG_INVAILD_PASSWORD" : "NETERR_LOGIN";
        break;
    case -2:
        key = "NETERR_ALREADY_LOGINED";
        break;
    case -3:
        key = "NETERR_EXPIRED_USER_ID";
        break;
    case -4:
        key = "NETERR_INVAILD_USER_ID";
        break;
    case -6:
        key = "NETERR_BLOCKED_USER_ID";
        break;
    default:
        break;
    }
    ShowNetworkError(key, false, kLoginReply, result);
}

// Sets the clock that UpdateServerClock carries forward; it stands still until the first such
// packet. One cut short leaves clock and tick as they were.
void CGameNet::OnServerTime(CReceivePacket* packet)
{
    uint32_t low = 0;
    uint32_t high = 0;
    packet->GetInt64(&low, &high);
    if (packet->HasReadError())
        return;
    m_serverClock = (uint64_t(high) << 32) | low;
    m_serverClockTick = Now();
    m_serverClockRunning = true;
}

void CGameNet::OnChannelList(CReceivePacket* packet)
{
    // The old list goes before anything is read, so a reply without channels leaves no list at
    // all, and pointers handed out earlier are no longer valid.
    m_channelListRead = false;
    ClearChannels();
    const uint8_t count = packet->GetByte();
    if (packet->HasReadError() || count < 1)
        return;
    for (int i = 0; i < count; ++i)
    {
        CChannelInfo channel = {};
        channel.m_id = packet->GetShort();
        channel.m_type = packet->GetByte();
        packet->GetWString(channel.m_host, CChannelInfo::HostUnits - 1);
        channel.m_port = packet->GetShort();
        channel.m_load = packet->GetShort();
        // A cut packet ends the loop but keeps the channels read whole before it.
        if (packet->HasReadError())
            break;
        // A type outside the range would index past m_channelsByType below, so such a channel is
        // skipped.
        if (channel.m_type < ChannelTypeCount)
            m_channels.push_back(channel);
    }
    std::stable_sort(m_channels.begin(), m_channels.end(),
                     [](const CChannelInfo& a, const CChannelInfo& b)
                     { return a.m_type != b.m_type ? a.m_type < b.m_type : a.m_id < b.m_id; });
    // Pointers are taken only now, since growing the vector would leave them dangling and sorting
    // would change what they point to. Numbers count from 0 within a type: ids 7 and 3 of one type
    // get 1 and 0.
    for (CChannelInfo& channel : m_channels)
    {
        std::vector<const CChannelInfo*>& list = m_channelsByType[channel.m_type];
        channel.m_number = int(list.size());
        GetSessionSettings()->FormatChannelName(channel.m_name, CChannelInfo::NameUnits, channel.m_type,
                                                channel.m_number);
        list.push_back(&channel);
    }
    m_channelListRead = true;
}

// The flag is cleared first, so each failure leaves the session logged out and ConnectGameServer
// returns false. If relay data arrived before, an accepted login sends the relay login at once.
void CGameNet::OnCharacterLoginReply(CReceivePacket* packet)
{
    m_loggedIn = false;
    const int16_t result = packet->GetShort();
    const uint8_t option = packet->GetByte();
    if (packet->HasReadError() || result != 0)
    {
        ShowFatalNetworkError("NETERR_CHAR_LOGIN_FAILED", kCharacterLoginReply, result);
        return;
    }
    m_loggedIn = true;
    GetSessionSettings()->SetLoginOption(option);
    if (m_relayLoginPending)
        SendRelayLogin();
}

// While a relay login is pending, it is the answer instead of the local address and UDP port.
void CGameNet::OnAddressRequest()
{
    if (m_relayLoginPending)
    {
        SendRelayLogin();
        return;
    }
    wchar_t address[HostUnits];
    // Fills the buffer with zeros, as wcsncpy pads. mbstowcs writes at most HostUnits - 1
    // characters and adds no zero at that limit, so the last one left here ends the text.
    CopyText(address, HostUnits, L"");
    mbstowcs(address, GetLocalAddress(), HostUnits - 1);
    CSendPacket answer(kAddressAnswer);
    answer.AddWString(address, HostUnits - 1);
    answer.AddShort(int16_t(GetUDPPort()));
    SendTCP(&answer);
}

void CGameNet::OnUdpTestStart()
{
    // The first probe goes out now and three more at 3, 2 and 1; a fourth second without an answer
    // reaches 0 and reports the failure.
    m_udpTestCountdown = 4;
    m_udpTestTick = Now();
    CSendPacket probe(kUdpTestProbe);
    GetUDPConnector()->SendPacketToW(&probe, m_udpTestHost, uint16_t(m_udpTestPort));
}

void CGameNet::OnUdpTestResult()
{
    CSendPacket report(kUdpTestReport);
    report.AddByte(kUdpTestAnswered);
    SendTCP(&report);
    // Stops the timer, so UpdateUdpTest does not report a failure after this success.
    m_udpTestCountdown = 0;
}

// Only stores the target of the probes, so it has to arrive before kUdpTestStart. The old target
// stays when the packet is cut short.
void CGameNet::OnUdpTestAddress(CReceivePacket* packet)
{
    wchar_t host[HostUnits] = {};
    packet->GetWString(host, HostUnits - 1);
    const int16_t port = packet->GetShort();
    if (packet->HasReadError())
        return;
    CopyText(m_udpTestHost, HostUnits, host);
    m_udpTestPort = port;
}

// Keeps the fields as they came, for SendRelayLogin to send back. As the read error is sticky, one
// test after the last field covers them all, and the login becomes pending only with a complete
// set.
void CGameNet::OnRelayInfo(CReceivePacket* packet)
{
    wchar_t first[HostUnits] = {};
    wchar_t second[HostUnits] = {};
    uint8_t bytes[3];
    int16_t shorts[2];
    packet->GetWString(first, HostUnits - 1);
    packet->GetWString(second, HostUnits - 1);
    for (uint8_t& value : bytes)
        value = packet->GetByte();
    for (int16_t& value : shorts)
        value = packet->GetShort();
    if (packet->HasReadError())
        return;
    CopyText(m_relayLoginText1, HostUnits, first);
    CopyText(m_relayLoginText2, HostUnits, second);
    memcpy(m_relayLoginBytes, bytes, sizeof bytes);
    memcpy(m_relayLoginShorts, shorts, sizeof shorts);
    m_relayLoginPending = true;
}

// Writes the fields in the order OnRelayInfo read them. The pending flag stays set, so a later
// address request sends them again, until Logout, DisconnectRelay or the end of the relay
// connection clears it.
void CGameNet::SendRelayLogin()
{
    CSendPacket record(kRelayLogin);
    record.AddWString(m_relayLoginText1, HostUnits - 1);
    record.AddWString(m_relayLoginText2, HostUnits - 1);
    for (uint8_t value : m_relayLoginBytes)
        record.AddByte(value);
    for (int16_t value : m_relayLoginShorts)
        record.AddShort(value);
    SendTCP(&record);
}
