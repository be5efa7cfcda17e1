#include "KepEngineDll.h"
#include "KepMessageBox.h"

// The start-up sequence, frame loop and shutdown join here as their subsystems are built;
// until then the program only proves that it loads with the engine and renderer libraries.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    IKepState status(IKepState::KepStatusFailure);
    KepMessageBoxA(nullptr, "Korvel loaded its engine, but start-up is not built yet.", "Korvel",
                   MB_OK | MB_ICONINFORMATION);
    return status == IKepState::KepStatusFailure ? 1 : 0;
}
