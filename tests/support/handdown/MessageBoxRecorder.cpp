/*
 * Replaces the current box sink for its lifetime; nested recorders must go in reverse order, or a
 * destroyed one is reinstated.
 */
#include "tests/support/handdown/MessageBoxRecorder.h"

MessageBoxRecorder::MessageBoxRecorder() : m_previous(KepSetMessageBoxSink(this))
{
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    KepSetMessageBoxSink(m_previous);
}

void MessageBoxRecorder::OnMessageBox(const wchar_t* caption, const wchar_t* text, UINT type)
{
    m_boxes.push_back(Box{ caption, text, type });
}
