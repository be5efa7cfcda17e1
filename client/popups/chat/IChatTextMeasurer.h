#pragma once

// Widths and heights for the chat history's wrap. The client measures with GDI and the GUI's
// font cache; tests give fixed widths.
class IChatTextMeasurer
{
public:
    virtual ~IChatTextMeasurer() {}

    // The text height of the drawing font of that face and point size; 0 when it is not there.
    virtual int MeasureLineHeight(const wchar_t* face, int pointSize) = 0;
    // Opens the measuring font for one line; false when it cannot be made.
    virtual bool Begin(const wchar_t* face, int pointSize) = 0;
    virtual int MeasureCharWidth(wchar_t character) = 0;
    virtual void End() = 0;
};
