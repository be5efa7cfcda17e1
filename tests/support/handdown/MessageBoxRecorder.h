#pragma once

#include "engine/include/KepMessageBox.h"

#include <string>
#include <vector>

// Records every box shown while it is installed; restores the previous sink when destroyed.
class MessageBoxRecorder : public KepMessageBoxSink
{
public:
    struct Box
    {
        std::wstring caption;
        std::wstring text;
        UINT type;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder() override;

    void OnMessageBox(const wchar_t* caption, const wchar_t* text, UINT type) override;

    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    std::vector<Box> m_boxes;
    KepMessageBoxSink* m_previous;
};
