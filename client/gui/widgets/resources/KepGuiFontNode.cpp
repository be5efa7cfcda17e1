/*
 * Gives fonts the behaviour they keep unless they override it: nothing to make for a device, and a
 * plain bounded copy in place of wrapping.
 */
#include "client/gui/widgets/resources/KepGuiFontNode.h"

KepGuiFontNode::KepGuiFontNode(int kind) : m_kind(kind), m_lineGap(0), m_height(0)
{
}

KepGuiFontNode::~KepGuiFontNode()
{
}

HRESULT KepGuiFontNode::OnCreateDevice(IDirect3DDevice9*)
{
    return S_OK;
}

int KepGuiFontNode::WrapText(wchar_t* out, int outCount, const wchar_t* text, int length, int, bool)
{
    if (out == nullptr || outCount <= 0)
        return 0;
    // One place stays reserved for the terminator: with outCount 4, "Hello" becomes "Hel" and the
    // answer is 3.
    int copied = 0;
    if (text != nullptr)
    {
        // A length longer than the text still stops at its end.
        while (copied < outCount - 1 && (length <= 0 || copied < length) && text[copied] != L'\0')
        {
            out[copied] = text[copied];
            ++copied;
        }
    }
    out[copied] = L'\0';
    return copied;
}
