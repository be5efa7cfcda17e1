#include "client/Tennis/tutorial/ILessonTextScreen.h"
#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"

namespace
{

// Stands in while no tutorial screen was handed down: shows nothing, and says so once.
class UnwiredLessonTextScreen : public ILessonTextScreen
{
public:
    void ShowLessonText(const char*) override { Trace(); }
    void HideLessonText() override { Trace(); }

private:
    void Trace()
    {
        // Show and hide share this flag, so whichever comes first traces and later calls of either
        // stay silent.
        if (m_traced)
            return;
        m_traced = true;
        KepTraceA("The lesson guide was handed no tutorial screen; its warnings are not shown.\n");
    }

    bool m_traced = false;
};

// Defined before g_screen, so it is constructed first and destroyed after it.
UnwiredLessonTextScreen g_unwired;
HandedDown<ILessonTextScreen> g_screen("the lesson text screen", &g_unwired);

}

ILessonTextScreen* SetLessonTextScreen(ILessonTextScreen* screen)
{
    return g_screen.Set(screen);
}

ILessonTextScreen* GetLessonTextScreen()
{
    return g_screen.Get();
}
