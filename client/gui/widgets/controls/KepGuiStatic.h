#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"

#include <string>

// A text label over an optional background image; the base of the other simple controls.
class KepGuiStatic : public KepGuiControl
{
public:
    explicit KepGuiStatic(KepGuiDialog* dialog);

    void Render() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiStatic* AsStatic() override { return this; }
    bool AllowsExtraElements() override { return true; }
    // Plain labels are transparent to the mouse.
    bool ContainsPoint(int x, int y) override;

    // rect null: the bounding box.
    virtual HRESULT RenderBackground(int state, const RECT* clip, const RECT* rect);
    virtual void RenderText(int state);
    virtual void RenderInState(int state);

    void SetText(const wchar_t* text);
    HRESULT SetTextA(const char* text);
    HRESULT SetTextNumber(int number);
    void SetTextFormat(const wchar_t* format, ...);
    void SetTextFormatA(const char* format, ...);
    HRESULT GetText(wchar_t* buffer, int count) const;
    const wchar_t* GetText() const { return m_text.c_str(); }
    HRESULT CalcTextRect(RECT* rect);
    bool WrapText(wchar_t* out, int outCount, const wchar_t* text, bool wordWrap);
    void SetTextShadow(bool shadow) { m_textShadow = shadow; }
    void SetTextMargin(const RECT& margin) { m_textMargin = margin; }

protected:
    // The bounding box less the margins.
    RECT TextRect() const;

    std::wstring m_text;
    std::wstring m_wrappedText;
    bool m_rewrapPending;
    bool m_textSetDirectly;
    int m_lastNumber;
    bool m_textShadow;
    RECT m_textMargin;
};
