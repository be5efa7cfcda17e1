#pragma once

#include "client/data/CMessenger.h"
#include "client/data/IFriendHouseVisit.h"
#include "client/data/IStageHost.h"
#include "tests/support/handdown/PrintSceneKind.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <string>
#include <vector>

using ScopedStageHost = ScopedHandDown<IStageHost, SetStageHost>;
using ScopedHouseVisit = ScopedObjectHandDown<CMessenger, IFriendHouseVisit, &CMessenger::SetHouseVisit>;

// The stage manager as the data models and popups see it: notifications and boxes are recorded,
// the kind of the current stage and whether a box is open are set by the test.
class RecordingStageHost : public IStageHost
{
public:
    struct Notice
    {
        int code;
        void* object;
        int value;
    };

    void OnNotify(int code, void* object, int value) override { notices.push_back({ code, object, value }); }
    SceneKind GetCurrentScene() const override { return currentScene; }
    void ShowMessageBox(const wchar_t* text, int mode, int notifyCode, int notifyValue) override
    {
        boxes.push_back(std::to_wstring(mode) + L":" + (text != nullptr ? text : L""));
        boxCodes.push_back(notifyCode);
        boxValues.push_back(notifyValue);
    }
    bool IsMessageBoxOpen() const override { return boxOpen; }

    int CountNotices(int code) const
    {
        int count = 0;
        for (const Notice& notice : notices)
            count += notice.code == code ? 1 : 0;
        return count;
    }

    std::vector<Notice> notices;
    // "<mode>:<text>" for each box, with the code its OK or Yes sends.
    std::vector<std::wstring> boxes;
    std::vector<int> boxCodes;
    std::vector<int> boxValues;
    SceneKind currentScene = SceneKind::None;
    bool boxOpen = false;
};

// The house visit as the messenger starts it: "visit <name> <channel> <value>" and
// "grade <0|1>" for each call; active as the test sets it.
class RecordingHouseVisit : public IFriendHouseVisit
{
public:
    bool IsActive() const override { return active; }
    void RequestFriendHouse(const wchar_t* friendName, int16_t channelId, int32_t roomValue) override
    {
        calls.push_back(std::wstring(L"visit ") + (friendName != nullptr ? friendName : L"") + L" " +
                        std::to_wstring(channelId) + L" " + std::to_wstring(roomValue));
    }
    void CheckChannelGrade(bool joinByRequest) override { calls.push_back(joinByRequest ? L"grade 1" : L"grade 0"); }

    std::vector<std::wstring> calls;
    bool active = false;
};
