#pragma once

#include "client/config/CClientConfig.h"
#include "client/config/IMainSession.h"
#include "client/net/CChannelInfo.h"
#include "client/net/CClientNet.h"

#include <cstdint>
#include <map>
#include <vector>

class IPacketReceiver;
class ISessionEvents;
class ISessionPlayerData;
class ISessionSleeper;

// The game's network session. The main session talks to the login server, then to one game
// server (a channel), and carries a match's UDP traffic; the relay session connects to a relay
// server when direct UDP between the players fails. client/app hands the main one down to the
// configuration library as its IMainSession.
class CGameNet : public CClientNet, public IMainSession
{
public:
    enum
    {
        HostUnits = 257,
        UserIdUnits = 257,
        SessionTextBytes = 1025,
        ChannelTypeCount = 9,
        PingTableSize = 4,
    };

    CGameNet();
    ~CGameNet() override;

    bool Initialize(int32_t mode, bool waitForKey);
    void DetectLocalAddress();
    // Index of the address that becomes the local one: the last public one, else the first.
    static int ChooseLocalAddress(const std::vector<uint32_t>& addresses);
    bool BuildServerList();
    const std::vector<CServerEntry>& GetServerList() const { return m_servers; }

    bool ConnectServer(const wchar_t* host, uint16_t port, DWORD timeout, bool noDelay);
    bool ConnectLoginServer();
    bool SendLogin(const wchar_t* host, uint16_t port);
    bool SendRelogin();
    // True whether or not the server answered: the session is logged out either way.
    bool Logout(bool report);
    bool ReconnectLoginServer();
    bool ConnectGameServer(const wchar_t* host, uint16_t port, bool loadMessenger);
    bool RequestChannelList(bool wait);
    bool WaitForPacket(int16_t command, DWORD timeout) override;
    int32_t GetSessionMode() const override { return GetMode(); }
    // A run line per command of the reliable match packets the peers' connector sent and took,
    // "reliable <command> sent <n> taken <n> resent <n>", and of every match packet the relay carried,
    // "relayed <command> sent <n> taken <n>"; then the counts start again.
    void TraceReliableCounts();
    // On the relay session: the match packets it wrapped for the relay server and those it took
    // from it, by command. Over TCP every one arrives; the counts show none lost or doubled on
    // the way through the relay server.
    const std::map<int16_t, CUDPConnector::ReliableCount>& GetRelayedCounts() const { return m_relayedCounts; }

    int GetChannelCount() const { return int(m_channels.size()); }
    const CChannelInfo* GetChannel(int index) const;
    const CChannelInfo* FindChannel(int16_t id) const;
    const CChannelInfo* FindConnectedChannel() const override;
    const CChannelInfo* FindBestChannel(int type) const override;
    // ConnectGameServer with the channel's host and port, the messenger left as it is.
    bool ConnectChannel(const CChannelInfo* channel) override;
    void ClearChannels();

    int GetPingGrade(int playerIndex) const;
    uint64_t GetTimeUntil(uint64_t time) const;
    uint64_t GetServerClock() const { return m_serverClock; }
    bool IsConnected() const override { return m_connected; }
    bool IsLoggedIn() const { return m_loggedIn; }
    bool IsLoginServer() const { return m_loginServer; }
    bool HasChannelList() const { return m_channelListRead; }
    void DisconnectRelay();
    void SetRelaySession(bool isRelay) { m_isRelaySession = isRelay; }
    bool IsRelaySession() const { return m_isRelaySession; }
    void SetKeepAliveEnabled(bool enabled) { m_keepAliveEnabled = enabled; }
    bool IsKeepAliveEnabled() const { return m_keepAliveEnabled; }
    void SetPlayerCount(int count) { m_playerCount = count; }
    const int32_t* GetPingTable() const { return m_pingTable; }
    int16_t GetUdpTestCountdown() const { return m_udpTestCountdown; }
    // Where the server's UDP test listens (5908); the room's host greeting 6103 goes there.
    const wchar_t* GetUdpTestHost() const { return m_udpTestHost; }
    uint16_t GetUdpTestPort() const { return uint16_t(m_udpTestPort); }
    bool IsRelayLoginPending() const { return m_relayLoginPending; }

    void ShowNetworkError(const char* key, bool quit, int code, int subCode);

    // Handed down by client/app at start-up (null takes them back): where packets the session does
    // not read go, and the screens' side of disconnects and errors. Each answers the one before.
    IPacketReceiver* SetPacketReceiver(IPacketReceiver* receiver);
    ISessionEvents* SetEvents(ISessionEvents* events);

    // Per-frame work.
    void PumpNetObjects();
    void PumpConnectors();
    void UpdateUdpTest();
    void SendKeepAlive();
    void SendPingList();
    void UpdateServerClock();

    void OnReceivePacket(CReceivePacket* packet) override;
    void OnDisconnect() override;
    void OnUDPConnect(int32_t peerId) override;
    void OnUDPConnectFail(int32_t peerId) override;
    void OnKeyReceived() override;
    bool SendToPeers(CSendPacket* packet, bool reliable) override;
    bool AdmitPeer(int32_t peerId, const sockaddr_in& source) override;

    // The relay messages the stage manager routes here (main session); false for other commands.
    bool HandleRelayPacket(CReceivePacket* packet);
    void DispatchToNetObject(CReceivePacket* packet);
    bool SendTCP(CSendPacket* packet) override;

    // The login identity both sessions share: the user id and the session text (the typed
    // password or the session GUID text).
    static void SetLoginIdentity(const wchar_t* userId, const char* sessionText);
    static const char* GetSessionText() { return s_SessionText; }
    static int16_t GetRelayId() { return s_RelayId; }
    static bool IsQuestLogStale() { return s_QuestLogStale; }
    static void SetQuestLogStale(bool stale) { s_QuestLogStale = stale; }
    // The pause of waits (null: the system's sleep); answers the one it replaces (null: the
    // system's).
    static ISessionSleeper* SetSleeper(ISessionSleeper* sleeper);
    static void ResetSharedState();
    // The player data both sessions read, handed down by client/app (null takes it back);
    // answers the one it replaces. Without it there is no current character, every peer is
    // admitted and the messenger is left alone (traced once).
    static ISessionPlayerData* SetPlayerData(ISessionPlayerData* playerData);
    static uint32_t Now();
    static void Pause(DWORD milliseconds);

private:
    static ISessionPlayerData* PlayerData();
    void ReinitializeConnector();
    bool CloseConnection();
    bool TryServersFrom(int start, bool relogin);
    void WipeSessionText();
    void SendEmpty(int16_t command);
    void PassOn(CReceivePacket* packet);

    void OnPingList(CReceivePacket* packet);
    void DispatchToRemoteObject(CReceivePacket* packet);
    void OnLoginReply(CReceivePacket* packet);
    void OnServerTime(CReceivePacket* packet);
    void OnChannelList(CReceivePacket* packet);
    void OnCharacterLoginReply(CReceivePacket* packet);
    void OnAddressRequest();
    void OnUdpTestStart();
    void OnUdpTestResult();
    void OnUdpTestAddress(CReceivePacket* packet);
    void OnRelayInfo(CReceivePacket* packet);
    void SendRelayLogin();

    void OnRelayServer(CReceivePacket* packet);
    void OnRelayJoinResult(CReceivePacket* packet);
    void OnRelayFailed();
    void OnRelayHostServer(CReceivePacket* packet);
    void OnRelayPeerInfo(CReceivePacket* packet);
    void OnRelayClosed();
    void ReportRelayProblem(int code, int subCode);

    bool m_connected;
    bool m_waitForKey;
    bool m_udpBound;
    bool m_loginServer;
    bool m_loggedIn;
    bool m_channelListRead;
    int16_t m_udpTestCountdown;
    uint32_t m_udpTestTick;
    wchar_t m_udpTestHost[HostUnits];
    int16_t m_udpTestPort;
    int m_playerCount;
    uint32_t m_keepAliveTick;
    uint32_t m_pingListTick;
    int32_t m_pingTable[PingTableSize];
    uint64_t m_serverClock;
    bool m_serverClockRunning;
    uint32_t m_serverClockTick;
    wchar_t m_loginHost[HostUnits];
    uint16_t m_loginPort;
    wchar_t m_gameHost[HostUnits];
    uint16_t m_gamePort;
    bool m_relayLoginPending;
    wchar_t m_relayLoginText1[HostUnits];
    wchar_t m_relayLoginText2[HostUnits];
    uint8_t m_relayLoginBytes[3];
    int16_t m_relayLoginShorts[2];
    bool m_isRelaySession;
    bool m_keepAliveEnabled;
    bool m_disconnectReasonSet;
    int8_t m_disconnectReason;
    IPacketReceiver* m_packetReceiver;
    ISessionEvents* m_events;
    std::map<int16_t, bool> m_waitMap;
    std::map<int16_t, CUDPConnector::ReliableCount> m_relayedCounts;
    std::vector<CServerEntry> m_servers;
    std::vector<CChannelInfo> m_channels;
    std::vector<const CChannelInfo*> m_channelsByType[ChannelTypeCount];

    static wchar_t s_UserId[UserIdUnits];
    static char s_SessionText[SessionTextBytes];
    static uint8_t s_LoginValue[8];
    static int16_t s_RelayId;
    static bool s_QuestLogStale;
};

CGameNet* GetGameNet();
CGameNet* GetRelayNet();
// Makes the main and the relay session (the network pools must exist).
void CreateGameNets();
void DeleteGameNets();

void ShowFatalNetworkError(const char* key, int code, int subCode);
