/*
 * Holds an edit box's text as a terminated wide-character array and converts between caret
 * positions and pixels. Insertions check the index and the length limit, grow the block if the
 * terminator would no longer fit, shift the tail and then call Changed, which refills the mask and
 * marks the analysis stale. The measuring methods rerun a stale analysis on demand, so a run of
 * edits costs one analysis. Measuring goes through KepGuiTextServices, and analysis fails until
 * SetFont has supplied a font.
 */
#include "client/gui/widgets/text/KepGuiUniBuffer.h"

#include "client/gui/widgets/text/KepGuiTextServices.h"
#include "client/gui/widgets/text/KepGuiUniscribe.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
const wchar_t kMaskCharacter = 0x25CF;
const wchar_t kWideCharacter = 0xC548;

// A zero-filled copy of the old contents in a block of the new capacity; null when out of memory.
wchar_t* Reallocate(const wchar_t* old, int oldCapacity, int capacity)
{
    // Failure has to come back as null rather than as an exception, because Grow then keeps the
    // old blocks.
    wchar_t* block = new (std::nothrow) wchar_t[capacity];
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(wchar_t) * capacity);
    if (old != nullptr)
        std::memcpy(block, old, sizeof(wchar_t) * oldCapacity);
    return block;
}
}

// With a size of 0 or less no block exists until the first edit needs one, and GetText answers an
// empty string meanwhile.
KepGuiUniBuffer::KepGuiUniBuffer(int initialSize)
    : m_mask(nullptr), m_text(nullptr), m_capacity(0), m_length(0), m_font(nullptr), m_analysisPending(true),
      m_analysis(nullptr), m_wideWidth(0), m_maskWidth(0), m_passwordMode(false), m_maxLength(-1)
{
    LoadUniscribe();
    if (initialSize > 0)
        Grow(initialSize);
}

KepGuiUniBuffer::~KepGuiUniBuffer()
{
    FreeAnalysis();
    delete[] m_text;
    delete[] m_mask;
}

void KepGuiUniBuffer::LoadUniscribe()
{
    KepGuiUniscribe::Load();
}

void KepGuiUniBuffer::UnloadUniscribe()
{
    KepGuiUniscribe::Unload();
}

// The request is a wanted size in characters, or -1 for plain growth. From a capacity of 256, a
// request of 300 gives 512 and one of 600 gives 1200. With no block yet, -1 gives 256 and a
// request of 10 gives 20. The result is capped at kMaxCapacity.
bool KepGuiUniBuffer::Grow(int request)
{
    if (m_capacity >= kMaxCapacity)
        return false;
    int capacity = m_capacity > 0 ? m_capacity * 2 : 256;
    if (request != -1 && request >= m_capacity * 2)
        capacity = request * 2;
    capacity = std::min(capacity, kMaxCapacity);
    // Both new blocks are obtained before either old one is released, so a failure leaves text,
    // mask and capacity unchanged.
    wchar_t* text = Reallocate(m_text, m_capacity, capacity);
    wchar_t* mask = m_mask != nullptr ? Reallocate(m_mask, m_capacity, capacity) : nullptr;
    if (text == nullptr || (m_mask != nullptr && mask == nullptr))
    {
        delete[] text;
        delete[] mask;
        return false;
    }
    delete[] m_text;
    delete[] m_mask;
    m_text = text;
    m_mask = mask;
    m_capacity = capacity;
    return true;
}

bool KepGuiUniBuffer::LengthAllowed(int length) const
{
    // The buffer's own limit holds under any maximum, so a large maximum cannot outgrow it.
    return length < kMaxCapacity && (m_maxLength < 0 || length <= m_maxLength);
}

bool KepGuiUniBuffer::Assign(const wchar_t* text)
{
    const size_t length = text != nullptr ? wcslen(text) : 0;
    // Kept: a maximum of n admits n characters typed but only n - 1 assigned.
    if (m_maxLength >= 0 && static_cast<long long>(length) > m_maxLength - 1LL)
        return false;
    if (length >= static_cast<size_t>(kMaxCapacity) - 1)
        return false;
    // The extra 1 is the terminator: 1000 characters need 1001, so the capacity goes 256, 512,
    // 1024.
    while (static_cast<int>(length) + 1 > m_capacity)
    {
        if (!Grow(-1))
            return false;
    }
    std::memcpy(m_text, text != nullptr ? text : L"", sizeof(wchar_t) * length);
    m_text[length] = L'\0';
    m_length = static_cast<int>(length);
    Changed();
    return true;
}

bool KepGuiUniBuffer::InsertCharacter(int index, wchar_t ch)
{
    if (index < 0 || index > m_length || !LengthAllowed(m_length + 1))
        return false;
    // The new character and the terminator need m_length + 2 places, so a block of 256 grows when
    // the text already has 255.
    if (m_length + 1 >= m_capacity && !Grow(-1))
        return false;
    // The count takes the terminator along: inserting at 1 in "abc" moves three units, "bc" and
    // its end.
    std::memmove(m_text + index + 1, m_text + index, sizeof(wchar_t) * (m_length - index + 1));
    m_text[index] = ch;
    ++m_length;
    Changed();
    return true;
}

bool KepGuiUniBuffer::InsertText(int index, const wchar_t* text, int count)
{
    if (text == nullptr || index < 0 || index > m_length)
        return false;
    const size_t available = wcslen(text);
    if (count < 0 && count != -1)
        return false;
    const size_t inserted = count == -1 ? available : std::min(available, static_cast<size_t>(count));
    // The size is bounded before the cast, so a huge text cannot wrap to a small or negative int.
    if (inserted >= static_cast<size_t>(kMaxCapacity) || !LengthAllowed(m_length + static_cast<int>(inserted)))
        return false;
    const int length = m_length + static_cast<int>(inserted);
    // One call is enough here, since Grow either doubles past the requested size or allocates
    // twice the request, and the check above keeps length + 1 within the cap.
    if (length + 1 > m_capacity && !Grow(length + 1))
        return false;
    std::memmove(m_text + index + inserted, m_text + index, sizeof(wchar_t) * (m_length - index + 1));
    std::memcpy(m_text + index, text, sizeof(wchar_t) * inserted);
    m_length = length;
    Changed();
    return true;
}

bool KepGuiUniBuffer::RemoveCharacter(int index)
{
    if (m_length == 0 || index < 0 || index >= m_length)
        return false;
    std::memmove(m_text + index, m_text + index + 1, sizeof(wchar_t) * (m_length - index));
    --m_length;
    Changed();
    return true;
}

void KepGuiUniBuffer::Clear()
{
    if (m_text != nullptr)
        m_text[0] = L'\0';
    m_length = 0;
    Changed();
}

// The buffer cannot see a write through this pointer, so the analysis is marked stale in advance;
// write before measuring again. An edit that grows the text invalidates the pointer.
wchar_t* KepGuiUniBuffer::GetWritableChar(int index)
{
    if (index < 0 || index >= m_length)
        return nullptr;
    m_analysisPending = true;
    return m_text + index;
}

void KepGuiUniBuffer::SetPasswordMode(bool on)
{
    delete[] m_mask;
    m_mask = nullptr;
    m_passwordMode = on;
    if (on && m_capacity > 0)
        m_mask = Reallocate(nullptr, 0, m_capacity);
    RefreshMask();
}

void KepGuiUniBuffer::RefreshMask()
{
    if (m_mask == nullptr)
        return;
    // One mask character stands for each wchar_t, so mask and text share indexes. The mask block
    // has the text's capacity, which leaves room for the terminator.
    std::fill(m_mask, m_mask + m_length, kMaskCharacter);
    m_mask[m_length] = L'\0';
}

void KepGuiUniBuffer::Changed()
{
    m_analysisPending = true;
    RefreshMask();
}

void KepGuiUniBuffer::SetFont(KepGuiFontNode* font)
{
    // Only a different font pointer makes the analysis stale; the two widths are measured anew on
    // every call and stay 0 if that fails.
    if (font != m_font)
        m_analysisPending = true;
    m_font = font;
    m_wideWidth = 0;
    m_maskWidth = 0;
    SIZE size = {};
    if (KepGuiTextServices::Get()->TextExtent(font, &kWideCharacter, 1, &size))
        m_wideWidth = size.cx;
    if (KepGuiTextServices::Get()->TextExtent(font, &kMaskCharacter, 1, &size))
        m_maskWidth = size.cx;
}

// The handle goes to the services in use now, so they must not be swapped while a buffer still
// holds an analysis made by the earlier ones.
void KepGuiUniBuffer::FreeAnalysis()
{
    if (m_analysis != nullptr)
        KepGuiTextServices::Get()->Free(&m_analysis);
    m_analysis = nullptr;
}

HRESULT KepGuiUniBuffer::RunAnalysis()
{
    FreeAnalysis();
    if (m_font == nullptr)
        return E_FAIL;
    // The terminator is analysed too, since Uniscribe refuses zero characters and an empty text
    // would otherwise fail. On failure the pending flag stays set, so the next measurement tries
    // again.
    const HRESULT result = KepGuiTextServices::Get()->Analyse(m_font, GetText(), m_length + 1, &m_analysis);
    if (SUCCEEDED(result))
        m_analysisPending = false;
    else
        m_analysis = nullptr;
    return result;
}

// The position comes from the mask width or the GDI extent; the CPtoX answer survives only when
// the extent cannot be measured. The returned code reports the analysis, so x may hold a usable
// value even with a failure.
HRESULT KepGuiUniBuffer::IndexToX(int cp, bool trailing, int* x)
{
    *x = 0;
    HRESULT result = m_analysisPending ? RunAnalysis() : S_OK;
    cp = std::max(0, std::min(cp, m_length));
    if (SUCCEEDED(result) && m_analysis != nullptr)
        result = KepGuiTextServices::Get()->CPtoX(m_analysis, cp, trailing ? TRUE : FALSE, x);
    // The trailing edge of a character is the end of the characters up to and with it; measured
    // at cp alone it would be the leading edge, and the overwrite caret would cover nothing.
    const int measured = trailing && cp < m_length ? cp + 1 : cp;
    SIZE size = {};
    // With a mask width of 8 and a text of 5, the trailing edge of character 2 is 3 * 8 = 24.
    if (m_passwordMode)
        *x = measured * m_maskWidth;
    else if (KepGuiTextServices::Get()->TextExtent(m_font, GetText(), measured, &size))
        *x = size.cx;
    return result;
}

HRESULT KepGuiUniBuffer::XToIndex(int x, int* cp, bool* trailing)
{
    *cp = 0;
    *trailing = false;
    HRESULT result = m_analysisPending ? RunAnalysis() : S_OK;
    if (FAILED(result) || m_analysis == nullptr)
        return FAILED(result) ? result : E_FAIL;
    int hit = 0;
    int trail = 0;
    result = KepGuiTextServices::Get()->XtoCP(m_analysis, x, &hit, &trail);
    if (FAILED(result))
        return result;
    if (hit == -1 && trail != 0)
    {
        // Uniscribe reports a point left of the text as -1 with trailing set; that becomes the
        // leading edge of the first character.
        hit = 0;
        trail = 0;
    }
    else if (hit > m_length && trail == 0)
    {
        // The analysis covers m_length + 1 characters, so a point beyond them comes back as that
        // count: for 5 letters, 6 becomes 5 with trailing set.
        hit = m_length;
        trail = 1;
    }
    *cp = hit;
    *trailing = trail != 0;
    return result;
}

// Walks left to a word stop or to a non-space that follows a space. In "ab cd" a caret at 5 goes
// to 3, and one at 3 goes to 0. Without an analysis the caret position is returned unchanged.
void KepGuiUniBuffer::PrevWordStart(int cp, int* result)
{
    *result = cp;
    if (m_analysisPending && FAILED(RunAnalysis()))
        return;
    const SCRIPT_LOGATTR* attributes = m_analysis != nullptr ? KepGuiTextServices::Get()->LogAttr(m_analysis) : nullptr;
    const int* count = m_analysis != nullptr ? KepGuiTextServices::Get()->OutChars(m_analysis) : nullptr;
    if (attributes == nullptr || count == nullptr)
        return;
    // The last attribute is at n - 1: starting at n would read past them.
    for (int index = std::min(cp - 1, *count - 1); index > 0; --index)
    {
        if (attributes[index].fWordStop || (!attributes[index].fWhiteSpace && attributes[index - 1].fWhiteSpace))
        {
            *result = index;
            return;
        }
    }
    *result = 0;
}

void KepGuiUniBuffer::NextWordStart(int cp, int* result)
{
    *result = cp;
    if (m_analysisPending && FAILED(RunAnalysis()))
        return;
    const SCRIPT_LOGATTR* attributes = m_analysis != nullptr ? KepGuiTextServices::Get()->LogAttr(m_analysis) : nullptr;
    const int* count = m_analysis != nullptr ? KepGuiTextServices::Get()->OutChars(m_analysis) : nullptr;
    if (attributes == nullptr || count == nullptr)
        return;
    // Stopping one short of the count keeps index + 1 readable. The count includes the terminator,
    // so when no later word exists the answer is the end of the text: 5 for "ab cd".
    for (int index = std::max(0, std::min(cp + 1, *count)); index < *count - 1; ++index)
    {
        if (attributes[index].fWordStop)
        {
            *result = index;
            return;
        }
        if (attributes[index].fWhiteSpace && !attributes[index + 1].fWhiteSpace)
        {
            *result = index + 1;
            return;
        }
    }
    *result = std::max(0, *count - 1);
}
