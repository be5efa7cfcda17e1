/*
 * The global application object is constructed before WinMain enters AfxWinMain.
 */
#include "launcher/CKorvelLauncherApp.h"

namespace
{

CKorvelLauncherApp g_launcherApp;

}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return AfxWinMain();
}
