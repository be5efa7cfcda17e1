#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

#include <cstddef>

struct CMemoInfo;

// One memo or gift memo of the messenger's lists: the other party, the time, the title (the text
// up to its first line break, at most 24 characters) and a mark while it is unread. Its open
// button tells the owner (code 60 with the memo).
class CGuiCtrlMemoInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 40;
    enum
    {
        IdOpen = 0,
        IdIcon = 1,
        IdName = 2,
        IdTime = 3,
        IdTitle = 4,
        IdNew = 5,
        BindingCount = 6,
        TitleChars = 24,
        NotifyOpen = 60,
    };

    explicit CGuiCtrlMemoInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlMemoInfo() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    void OnCommand(int childId) override;

    // The memo stays the messenger's; the row only points at it.
    void SetMemo(CMemoInfo* memo);
    CMemoInfo* GetMemo() const { return m_memo; }

    // The row title of a text: up to the first line feed, at most TitleChars characters.
    static void MakeTitle(const wchar_t* text, wchar_t* out, size_t outUnits);

private:
    CMemoInfo* m_memo;
};
