#pragma once

#include "client/gui/windows/IMessageBoxHost.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <string>
#include <vector>

using ScopedMessageBoxHost = ScopedHandDown<IMessageBoxHost, SetMessageBoxHost>;

// The client's message box as a double: every box shown is recorded with both records; like the
// stage manager's it refuses a second box while one is open.
class RecordingMessageBoxHost : public IMessageBoxHost
{
public:
    struct Box
    {
        std::wstring text;
        int mode;
        GuiNotifyRecord yes; // code 0 when none was given
        GuiNotifyRecord no;
        bool hasNo;
    };

    bool ShowMessageBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no) override
    {
        if (open)
            return false;
        const GuiNotifyRecord none = { 0, nullptr, 0 };
        boxes.push_back({ text != nullptr ? text : L"", mode, yes != nullptr ? *yes : none, no != nullptr ? *no : none,
                          no != nullptr });
        open = keepsOpen;
        return true;
    }
    bool IsMessageBoxOpen() const override { return open; }
    void CloseMessageBox() override
    {
        open = false;
        ++closes;
    }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const Box& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    std::vector<Box> boxes;
    bool open = false;
    // False: every box is answered at once, so the next one shows too.
    bool keepsOpen = true;
    int closes = 0;
};
