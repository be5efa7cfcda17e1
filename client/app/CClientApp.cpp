#include "client/app/CClientApp.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/MapMgr/effects/FloatingNumberMgr.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/quest/KorvelQuestListMgr.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "client/MapMgr/tables/MonsterInfoMgr.h"
#include "client/MapMgr/tables/NpcInfoList.h"
#include "client/MapMgr/tables/QVMEnemyInfo.h"
#include "client/MapMgr/talk/TalkInfoRes.h"
#include "client/Tennis/camera/CEffSeqMgr.h"
#include "client/app/CClientSoundAdapter.h"
#include "client/app/CGuiSystemAdapter.h"
#include "client/app/CMatchSoundAdapter.h"
#include "client/app/CSharedDialogIcons.h"
#include "client/app/CStageSwitcherAdapter.h"
#include "client/app/ClientLinksWiring.h"
#include "client/app/ClientWiring.h"
#include "client/camera/KepCamera.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/CHelpService.h"
#include "client/config/CLevelExpTable.h"
#include "client/config/CWordFilter.h"
#include "client/data/UserInfo.h"
#include "client/data/items/ItemLists.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/windows/CSprite2D.h"
#include "client/input/CPlayerControlInput.h"
#include "client/input/KepInput.h"
#include "client/net/CLogManager.h"
#include "client/net/NetworkPools.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CHouseVisit.h"
#include "client/stages/CStageManager.h"
#include "client/stages/match/CGameStage.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepState.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepMessageBox.h"
#include "engine/include/KepWholeFile.h"

#include <d3dx9.h>
#include <mmsystem.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

CClientApp g_clientApp;

namespace
{

IKepEngine* g_engine = nullptr;
IKepInput* g_input = nullptr;
bool g_initFinished = false;
// The client's screenshot as the finished match's screens save it.
class ResultScreenShots : public IResultScreenShots
{
public:
    void SaveScreenShot() override { g_clientApp.SaveScreenShot(); }
};
ResultScreenShots g_resultScreenShots;

bool g_dragging = false;
RECT g_dragStartRect = {};
short g_anchorX = 0;
short g_anchorY = 0;
POINT g_lastCursor = {};

bool g_cursorClipped = false;

// Set by the environment variable KORVEL_STARTUP_TIMES: the end of each start-up step and of the
// first frames goes to the standard error as "startup-ms <performance counter in ms> <step>", for
// the road benchmark (the counter is the machine's, so the bench subtracts its own start).
bool g_reportStartup = false;
int g_startupFramesLeft = 0;

void MarkStartup(const char* step)
{
    if (!g_reportStartup)
        return;
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    if (!QueryPerformanceCounter(&now) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
        return;
    std::fprintf(stderr, "startup-ms %.3f %s\n", double(now.QuadPart) * 1000.0 / double(frequency.QuadPart), step);
    std::fflush(stderr);
}

CClientSoundAdapter g_clientSound;
CMatchSoundAdapter g_matchSound;
CStageSwitcherAdapter g_stageSwitcher;

// The names FormatScreenShotPath gives.
const char* const kScreenShotJpgShape = "ScreenShot/########_####_##_###.jpg";
const char* const kScreenShotBmpShape = "ScreenShot/########_####_##_###.bmp";

const int kKeyLeftAlt = 56;
const int kKeyEnter = 28;
const int kKeyPrintScreen = 183;

void ShowTextBox(const char* key, const wchar_t* caption)
{
    KepMessageBoxW(nullptr, g_clientContext.GetText(key), caption, MB_OK);
}

// The map data of start-up. Only the random-map infos must load (false otherwise): the other
// lists' results are not looked at: a missing list leaves the placed objects and house shells
// without their meshes, the talk commands without lines, the events' matches without opponents
// and their NPCs without name tags.
bool LoadMapData()
{
    MapMgr::GetInstance()->SetEngine(g_engine);
    // The random floors lead back to the dungeon gate that opened them, which opens them on the maps.
    MapMgr::GetInstance()->SetRandomFloorGate(DungeonGateMgr::GetInstance());
    DungeonGateMgr::GetInstance()->SetMaps(MapMgr::GetInstance());
    FloatingNumberMgr::GetInstance()->SetNameTags(MapMgr::GetInstance());
    if (!RandomMapBuilder::GetInstance()->LoadInfoList())
        return false;
    MapQuadTree::GetInstance()->Build();
    MapObjRes::GetInstance()->Load();
    MapHouseRes::GetInstance()->Load();
    TalkInfoRes::GetInstance()->LoadTalkList();
    NpcInfoList::GetInstance()->LoadNpcList();
    QVMEnemyInfo::GetInstance()->LoadEnemyList();
    MonsterInfoMgr::GetInstance()->LoadMonsterList();
    // The switch has no configuration key and stays off (tests aside): the dungeon quests are not offered.
    if (g_clientConfig.m_questSwitch != 0)
        KorvelQuestListMgr::GetInstance()->LoadQuestList();
    return true;
}

void ReleaseMapData()
{
    MapMgr::GetInstance()->Release();
    RandomMapBuilder::GetInstance()->Clear();
    MapMgr::GetInstance()->SetRandomFloorGate(nullptr);
    DungeonGateMgr::GetInstance()->SetMaps(nullptr);
    FloatingNumberMgr::GetInstance()->SetNameTags(nullptr);
    MapQuadTree::GetInstance()->Release();
    MapObjRes::GetInstance()->Clear();
    MapHouseRes::GetInstance()->Clear();
    TalkInfoRes::GetInstance()->Clear();
    QVMEnemyInfo::GetInstance()->Clear();
    MonsterInfoMgr::GetInstance()->Clear();
    NpcInfoList::GetInstance()->Clear();
    KorvelQuestListMgr::GetInstance()->Clear();
}

// Full screen would hide the box behind the game's surface.
void ShowTextBoxWindowed(const char* key)
{
    if (g_engine != nullptr)
        g_engine->SetFullScreen(false);
    ShowTextBox(key, L"Error");
}

bool FolderExists(const char* pattern)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

void EnsureFolder(const char* name)
{
    if (!FolderExists(name))
        CreateDirectoryA(name, nullptr);
}

}

IKepEngine* GetClientEngine()
{
    return g_engine;
}

IKepInput* GetClientInput()
{
    return g_input;
}

void SetClientDevicesForTests(IKepEngine* engine, IKepInput* input)
{
    g_engine = engine;
    g_input = input;
}

CClientApp::CClientApp()
    : m_instance(nullptr), m_commandLine(nullptr), m_reportFrameTimes(false), m_profileFrames(false),
      m_lastFrameCounter(), m_windowedToggleTaken(false), m_windowedToggle(false)
{
}

CClientApp::~CClientApp()
{
}

bool CClientApp::Create(HINSTANCE instance, const char* commandLine)
{
    m_instance = instance;
    m_commandLine = commandLine;
    return Initialize();
}

bool CClientApp::Initialize()
{
    if (InitializeSteps())
        return true;
    ShutdownClient();
    return false;
}

bool CClientApp::InitializeSteps()
{
    std::srand(timeGetTime());
    m_reportFrameTimes = std::getenv("KORVEL_FRAME_TIMES") != nullptr;
    m_profileFrames = std::getenv("KORVEL_PROFILE") != nullptr;
    g_reportStartup = std::getenv("KORVEL_STARTUP_TIMES") != nullptr;
    g_startupFramesLeft = 3;
    MarkStartup("entered");
    if (!CheckDirectories())
        return false;
    // First: the options read next apply their volumes through it (the sound manager keeps them
    // until its device starts).
    SetClientSound(&g_clientSound);
    g_clientContext.InitOptions();
    g_clientConfig.Load("Save/Config.ini");
    // The quest switch has no configuration key: whole-client tests turn it on here to walk a
    // house room into its dungeon; production sets nothing and the switch stays off.
    if (std::getenv("KORVEL_QUEST_SWITCH") != nullptr)
    {
        g_clientConfig.m_questSwitch = 1;
        KepTraceA("quest switch: on for this run\n");
    }
    g_clientContext.BuildCourtLists();
    MarkStartup("options and court lists");

    CreateNetworkPools();
    HandDownSessionSettings();
    CreateGameNetSessions();
    HandDownSessionLinks();
    MarkStartup("network sessions made");

    g_engine = CreateKepEngine();
    if (g_engine == nullptr)
    {
        KepMessageBoxA(nullptr, "Could not run application", "Error", MB_OK);
        return false;
    }
    if (g_engine->InitResources() != 0)
    {
        KepMessageBoxA(nullptr, "Could not initialize application", "Error", MB_OK);
        return false;
    }
    MarkStartup("engine resources");
    g_engine->SetResourcePaths("Res");
    LoadTextureDirectories();
    char adFolder[MAX_PATH];
    std::snprintf(adFolder, sizeof(adFolder), "Res/Ad/%s", g_clientContext.GetRegionFolder(false));
    g_engine->AddTexturePath(adFolder);
    MarkStartup("texture folders");

    // This step and the map data and effect sequences below say why they stop, so a damaged
    // installation does not just vanish; without texts the box is fixed English.
    if (!g_clientContext.LoadTextTables())
    {
        KepMessageBoxA(nullptr, "Failed to load the text tables.", "Error", MB_OK);
        return false;
    }
    MarkStartup("text tables");
    if (!HasLauncherArgument(m_commandLine))
    {
        KepMessageBoxW(nullptr, g_clientContext.GetText("NETERR_RUN_LAUNCHER"), nullptr, MB_OK);
        return false;
    }
    g_clientContext.SetDefaultChatMacros();
    if (!g_playerLevelTable.Load(LevelCount, "Res/Script/ETC/LevelExp.xml"))
    {
        KepMessageBoxA(nullptr, "Failed to load player level info.", "Error", MB_OK);
        return false;
    }
    if (!g_petLevelTable.Load(LevelCount, "Res/Script/ETC/LevelExp_Pet.xml"))
    {
        KepMessageBoxA(nullptr, "Failed to load pet level info.", "Error", MB_OK);
        return false;
    }
    MarkStartup("level tables");

    KepEngineInitParams params = {};
    params.m_width = WindowWidth;
    params.m_height = WindowHeight;
    params.m_colourBits = 0;
    params.m_fullScreen = g_clientContext.GetOptions().m_windowed == 0;
    wcscpy_s(params.m_title, L"Korvel");
    params.m_messageHook = ClientWndProc;
    params.m_instance = m_instance;
    params.m_window = nullptr;
    IKepState status;
    if (g_engine->Create(&status, &params, false) != 0)
    {
        ShowTextBox("APPERR_CHECK_VGA", L"Error");
        return false;
    }
    HWND window = g_engine->GetWindowHandle();
    g_engine->SetDeviceLostCallback(OnDeviceLostCallback);
    g_engine->SetDeviceResetCallback(OnDeviceResetCallback);
    HandDownDisplayLinks(g_engine);
    SetForegroundWindow(window);
    SetFocus(window);
    MarkStartup("device and window");

    ShowLoadingScreen();
    MarkStartup("loading picture");

    StartSound(window);
    SetMatchSound(&g_matchSound);
    MarkStartup("sound list");

    FloatingNumberMgr::GetInstance()->Initialize(g_engine);

    g_input = KepInput::GetInstance();
    // False on a machine without a game controller, after mouse and keyboard were made.
    g_input->Create(window, WindowWidth, WindowHeight, false, true, true);
    GetKepCamera()->SetMode(0);
    CLogManager::GetInstance()->EnableFileLog(g_clientConfig.m_fileLog);
    MarkStartup("input");

    if (!StartGameNetSessions())
    {
        ShowTextBoxWindowed("APPERR_INIT_NETWORK");
        return false;
    }
    MarkStartup("network started");
    if (!LoadGuiFontLists())
    {
        if (g_engine != nullptr)
            g_engine->SetFullScreen(false);
        KepMessageBoxW(nullptr, L"Failed to load True Type Font list.", L"Error", MB_OK);
        return false;
    }
    MarkStartup("font lists");
    if (!LoadSharedGui())
    {
        ShowTextBoxWindowed("APPERR_LOAD_GUI");
        return false;
    }
    MarkStartup("shared GUI");
    CSharedDialogIcons sharedDialogIcons(KepGuiDialog::GetSharedDialog());
    if (!CreateItemLists(&sharedDialogIcons))
        return false;
    MarkStartup("item lists");
    if (!LoadMapData())
    {
        KepMessageBoxA(nullptr, "Failed to load the random-map infos.", "Error", MB_OK);
        return false;
    }
    MarkStartup("map data");
    if (!CEffSeqMgr::GetInstance().LoadList("Res/Script/EffSeq/EffSeqList.ini"))
    {
        KepMessageBoxA(nullptr, "Failed to load the effect sequences.", "Error", MB_OK);
        return false;
    }
    MarkStartup("effect sequences");
    if (!LoadProductList())
    {
        ShowTextBoxWindowed("APPERR_CREATE_PRODUCT_LIST");
        return false;
    }
    MarkStartup("product list");
    if (!LoadEmotionList(g_clientContext.GetLanguageSuffix(true)))
    {
        ShowTextBoxWindowed("APPERR_FIND_EMOTICON_LIST");
        return false;
    }
    if (!LoadPetSettings())
    {
        KepMessageBoxA(nullptr, "Failed to create UserInfo.", "Error", MB_OK);
        return false;
    }
    CWordFilter::GetInstance()->Load();
    if (!CHelpService::GetInstance()->Load("Res/Script/Text/Index_Help.xml"))
    {
        KepMessageBoxA(nullptr, "Failed to create Help Service.", "Error", MB_OK);
        return false;
    }
    MarkStartup("emotions, pets, word filter, help");
    // Handed down before the stages are made: the match screen makes the match manager as it is
    // created, and the manager reads the match's links (its input source among them) then.
    HandDownStageManager(CStageManager::GetInstance());
    SetResultScreenShots(&g_resultScreenShots);
    if (!CStageManager::GetInstance()->Init(window, static_cast<int>(reinterpret_cast<intptr_t>(m_instance)), g_engine,
                                            g_input))
    {
        ShowTextBoxWindowed("APPERR_INIT_STAGES");
        return false;
    }
    MarkStartup("stages");
    SetStageSwitcher(&g_stageSwitcher);
    HandDownMiniGameReceiver();
    if (!ConnectGameNetLogin())
        return false;
    MarkStartup("login connection");
    g_initFinished = true;
    CStageManager::GetInstance()->ChangeStage(g_clientConfig.m_skipTitle != 0 ? StageLogin : StageLogo);
    MarkStartup("first stage");
    SetForegroundWindow(window);
    SetFocus(window);
    return true;
}

bool CClientApp::HasLauncherArgument(const char* commandLine)
{
    // WinMain's command line already lacks the program name.
    if (commandLine == nullptr)
        return false;
    while (*commandLine == ' ' || *commandLine == '\t')
        ++commandLine;
    return *commandLine != '\0';
}

bool CClientApp::CheckDirectories()
{
    if (!FolderExists("Res"))
    {
        KepMessageBoxW(nullptr, L"Could not find 'Res' directory.\nPlease check the working directory.", L"Error",
                       MB_OK);
        return false;
    }
    if (!FolderExists("Res\\*.res"))
    {
        KepMessageBoxW(nullptr, L"There is no *.res file.\nApplication will be terminated.", L"Error", MB_OK);
        return false;
    }
    EnsureFolder("Save");
    EnsureFolder("ScreenShot");
    // A save the last run was killed in leaves its temporary file beside the old, whole one. Only
    // the client's own go: a player's files of that extension stay.
    for (const char* saved :
         { CClientContext::OptionPath, CClientContext::ChatMacroPath, kScreenShotJpgShape, kScreenShotBmpShape })
        KepDeleteLeftoverTempFiles(saved);
    return true;
}

bool CClientApp::LoadTextureDirectories()
{
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile("Res/Script/ETC/AddTexDir.xml", "set"));
    if (!parser || parser->GetDocument() == nullptr || parser->GetDocument()->RootElement() == nullptr)
        return false;
    TiXmlElement* list = parser->GetDocument()->RootElement()->FirstChildElement("TexDirList");
    if (list == nullptr)
        return false;
    for (TiXmlElement* entry = list->FirstChildElement("TexDir"); entry != nullptr;
         entry = entry->NextSiblingElement("TexDir"))
    {
        parser->SetCurrentNode(entry);
        char directory[256];
        parser->GetString("Directory", "", directory, sizeof(directory));
        if (directory[0] != '\0' && g_engine != nullptr)
            g_engine->AddTexturePath(directory);
    }
    return true;
}

void CClientApp::StartSound(HWND window)
{
    CSoundManager* sound = CSoundManager::GetInstance();
    // The sound layer cannot read the configuration or the context: both are handed to it here,
    // before the list is read, since every list entry is looked for in the region folder first.
    sound->SetBGMEnabled(g_clientConfig.m_enableBGM != 0);
    sound->SetRegionFolder(g_clientContext.GetRegionFolder(false));
    sound->Initialize(window, DSSCL_PRIORITY);
    sound->SetPrimaryBufferFormat(2, 22050, 16);
    if (!sound->LoadSoundFileList("Res/sound/soundlist.txt"))
    {
        CLogManager::GetInstance()->WriteLog(L"LoadSoundFileList Fail\n");
        KepMessageBoxW(nullptr, L"Failed to load sound files.", L"Korvel", MB_OK);
    }
}

// Drawn once; nothing draws it again while the rest of start-up runs.
void CClientApp::ShowLoadingScreen()
{
    if (g_engine == nullptr || g_engine->BeginFrame() != 0)
        return;
    char path[260];
    std::snprintf(path, sizeof(path), "Res/Ad/%s/Loading_%s", g_clientContext.GetRegionFolder(false),
                  g_clientContext.GetLanguageSuffix(false));
    IKepTextureHandle* texture = nullptr;
    if (g_engine->CreateKepTextureFromFile(path, 1, 0, D3DFMT_A8R8G8B8, &texture) != 0 || texture == nullptr)
    {
        KepTraceA("The loading picture %s could not be loaded.\n", path);
        if (texture != nullptr)
            texture->Release();
        texture = nullptr;
    }
    CSprite2D picture;
    picture.SetPosition(0, 0);
    picture.SetSize(WindowWidth, WindowHeight);
    picture.SetSourceRectXYWH(0, 0, WindowWidth, WindowHeight);
    g_engine->Clear(0xFFFF0000);
    // No GUI root yet: the sprite draws through the client's engine.
    CGuiSystemAdapter loadingSystem(g_engine);
    IGuiSystem* handed = SetGuiSystem(&loadingSystem);
    Sprite2DBegin();
    picture.Render(texture);
    Sprite2DEnd();
    SetGuiSystem(handed);
    g_engine->EndFrame();
    g_engine->Present(nullptr, nullptr);
    if (texture != nullptr)
        texture->Release();
}

int CClientApp::FormatScreenShotPath(char* buffer, size_t size, const SYSTEMTIME& time, int format)
{
    return std::snprintf(buffer, size, "ScreenShot/%04d%02d%02d_%02d%02d_%02d_%03d.%s", time.wYear, time.wMonth,
                         time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds,
                         format == 0 ? "jpg" : "bmp");
}

void CClientApp::SaveScreenShot()
{
    if (g_engine == nullptr)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char path[256];
    FormatScreenShotPath(path, sizeof(path), now, g_clientContext.GetOptions().m_screenShotFormat);
    g_engine->SaveScreenshot(path);
}

float CClientApp::ClampFrameTime(float milliseconds)
{
    if (milliseconds > MaxFrameMilliseconds)
        return MaxFrameMilliseconds;
    if (!(milliseconds >= 0.0f))
        return 0.0f;
    return milliseconds;
}

void CClientApp::ReportFrameTime()
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    if (!QueryPerformanceCounter(&now) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
        return;
    if (m_lastFrameCounter.QuadPart != 0)
    {
        const double milliseconds =
            double(now.QuadPart - m_lastFrameCounter.QuadPart) * 1000.0 / double(frequency.QuadPart);
        std::fprintf(stderr, "frame-ms %.3f\n", milliseconds);
        std::fflush(stderr);
    }
    m_lastFrameCounter = now;
}

bool CClientApp::Frame()
{
    if (m_reportFrameTimes)
        ReportFrameTime();
    if (!m_profileFrames || g_engine == nullptr)
        return FrameSteps();
    g_engine->ProfileBegin("frame");
    const bool going = FrameSteps();
    g_engine->ProfileEnd("frame");
    g_engine->ProfileReport();
    return going;
}

void CClientApp::ProfileBegin(const char* section)
{
    if (m_profileFrames && g_engine != nullptr)
        g_engine->ProfileBegin(section);
}

void CClientApp::ProfileEnd(const char* section)
{
    if (m_profileFrames && g_engine != nullptr)
        g_engine->ProfileEnd(section);
}

bool CClientApp::FrameSteps()
{
    ProfileBegin("input");
    if (g_input != nullptr)
    {
        g_input->Update();
        CPlayerControlInput::GetInstance()->Update(g_input, HasSpecialItem11());
        if (g_input->IsKeyHeld(kKeyLeftAlt) && g_input->IsKeyPressed(kKeyEnter))
        {
            // Kept: the toggle flips its own copy of the option, taken at the first Alt+Enter, so
            // after the options screen changed the mode one toggle may leave the mode as it is.
            CClientOptions& options = g_clientContext.GetOptions();
            if (!m_windowedToggleTaken)
            {
                m_windowedToggle = options.m_windowed != 0;
                m_windowedToggleTaken = true;
            }
            m_windowedToggle = !m_windowedToggle;
            options.m_windowed = m_windowedToggle ? 1 : 0;
            g_clientContext.SaveOptions();
            // Set by any failed switch of the run, this one's or an earlier one's; other frames run normally.
            if (g_clientContext.DidDisplaySwitchFail())
                return false;
        }
        if (g_input->IsKeyPressed(kKeyPrintScreen))
            SaveScreenShot();
    }
    ProfileEnd("input");

    float milliseconds = 0.0f;
    if (g_engine != nullptr)
    {
        g_engine->UpdateFrameTime();
        milliseconds = ClampFrameTime(g_engine->GetFrameTime());
    }
    ProfileBegin("sound");
    CSoundManager::GetInstance()->Update(milliseconds * 0.001f);
    ProfileEnd("sound");
    ProfileBegin("stages");
    const bool going = CStageManager::GetInstance()->Frame(milliseconds);
    ProfileEnd("stages");
    if (!going)
        return false;
    ProfileBegin("network");
    PumpGameNetSessions();
    if (g_startupFramesLeft > 0)
    {
        --g_startupFramesLeft;
        MarkStartup("frame");
    }
    ProfileEnd("network");
    ProfileBegin("sleep");
    Sleep(1);
    ProfileEnd("sleep");

    if (g_dragging && g_engine != nullptr)
    {
        POINT cursor;
        if (GetCursorPos(&cursor) && (cursor.x != g_lastCursor.x || cursor.y != g_lastCursor.y))
        {
            g_lastCursor = cursor;
            RECT moved = g_dragStartRect;
            OffsetRect(&moved, cursor.x - g_anchorX, cursor.y - g_anchorY);
            SetWindowPos(g_engine->GetWindowHandle(), nullptr, moved.left, moved.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
        }
    }
    return true;
}

void CClientApp::Shutdown()
{
    ShutdownClient();
}

void CClientApp::ResetWindowedToggle()
{
    m_windowedToggleTaken = false;
    m_windowedToggle = false;
}

void ShutdownClient()
{
    g_initFinished = false;
    g_clientApp.ResetWindowedToggle();
    ClearItemAndProductLists();
    TakeBackMiniGameReceiver();
    // The stages go first: the match screen deletes the match manager while its links still stand.
    CStageManager::GetInstance()->Destroy();
    SetResultScreenShots(nullptr);
    TakeBackStageManager();
    SetStageSwitcher(nullptr);
    SetClientSound(nullptr);
    SetMatchSound(nullptr);
    ShutdownGui();
    if (g_input != nullptr)
    {
        g_input->Release();
        g_input = nullptr;
    }
    GetKepCamera()->ClearModes();
    ReleaseMapData();
    FloatingNumberMgr::GetInstance()->Release();
    CEffSeqMgr::GetInstance().Release();
    TakeBackClientLinks();
    if (g_engine != nullptr)
    {
        g_engine->Release();
        g_engine = nullptr;
    }
    DeleteGameNetSessions();
    DestroyNetworkPools();
}

BOOL ClipCursorToWindow(HWND window)
{
    bool clip = window != nullptr;
    if (clip == g_cursorClipped)
        return FALSE;
    if (clip && g_clientContext.GetOptions().m_clipCursor == 0)
        return FALSE;
    BOOL result;
    if (clip)
    {
        RECT area;
        GetClientRect(window, &area);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
        result = ClipCursor(&area);
    }
    else
    {
        result = ClipCursor(nullptr);
    }
    g_cursorClipped = clip;
    return result;
}

LRESULT CALLBACK ClientWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ACTIVATEAPP:
        if (wParam == 0)
            ClipCursorToWindow(nullptr);
        break;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
        {
            // The frame moves the window; the system's modal move loop would stop the frames.
            g_anchorX = static_cast<short>(LOWORD(lParam));
            g_anchorY = static_cast<short>(HIWORD(lParam));
            g_dragging = true;
            GetWindowRect(window, &g_dragStartRect);
            ClipCursorToWindow(nullptr);
            return 0;
        }
        break;
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP:
        if (g_dragging)
        {
            g_dragging = false;
            ClipCursorToWindow(window);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        ClipCursorToWindow(window);
        break;
    default:
        break;
    }
    // A house visit under way holds input, but the window must still paint and close: a swallowed
    // WM_PAINT comes back at once, so no frame would run to carry the visit on, and the user could
    // not close the window either.
    if (CHouseVisit::GetInstance()->IsActive() && message != WM_PAINT && message != WM_CLOSE && message != WM_DESTROY)
        return 0;
    if (GuiMsgProc(window, message, wParam, lParam))
        return 0;
    if (!g_initFinished)
        return 1;
    return CStageManager::GetInstance()->MsgProc(message, wParam, lParam) ? 0 : 1;
}

void OnDeviceLostCallback()
{
    NotifyGuiDeviceLost();
}

void OnDeviceResetCallback()
{
    NotifyGuiDeviceReset();
}
