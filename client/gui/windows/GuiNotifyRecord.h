#pragma once

// What a message box sends back for an answer: OnNotify (code, object, value); code 0 sends
// nothing.
struct GuiNotifyRecord
{
    int m_code;
    void* m_object;
    int m_value;
};
