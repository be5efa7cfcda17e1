#pragma once

#include "client/gui/windows/GuiNotifyRecord.h"

// The client's one message box, which the stage manager owns: what dialog windows, custom
// controls and popups show their questions in. client/app hands the stage manager down at
// start-up.
class IMessageBoxHost
{
public:
    virtual ~IMessageBoxHost() = default;

    // Mode 1 OK, 2 Yes/No, 3 Yes/No with a countdown; the records are sent on OK/Yes and on No
    // (null or code 0: nobody). False, with nothing shown, while a message is already open.
    virtual bool ShowMessageBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes,
                                const GuiNotifyRecord* no) = 0;
    virtual bool IsMessageBoxOpen() const = 0;
    // Closes the open box without a notification (the way out of a box without buttons).
    virtual void CloseMessageBox() = 0;
};

// The host handed down; until then a stand-in that traces each kind of call once and shows the
// text in the project's message box, with no answer and never open.
IMessageBoxHost* GetMessageBoxHost();
// Null takes the host back; answers the one before.
IMessageBoxHost* SetMessageBoxHost(IMessageBoxHost* host);
