#pragma once

// The tutorial screen's warning line as the lesson guide asks for it: a text key of the tutorial
// texts shown, then hidden again. client/app hands the tutorial screen down once it exists.
class ILessonTextScreen
{
public:
    virtual ~ILessonTextScreen() = default;

    virtual void ShowLessonText(const char* textKey) = 0;
    virtual void HideLessonText() = 0;
};

// Null takes it back; answers the one before. Until one is handed down every call traces once
// and nothing shows.
ILessonTextScreen* SetLessonTextScreen(ILessonTextScreen* screen);
ILessonTextScreen* GetLessonTextScreen();
