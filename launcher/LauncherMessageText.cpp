/*
 * Keeps the launcher's texts in one constant table and hands them out by row number. The lookup
 * goes by position in the array, so inserting or reordering rows changes what callers get. Some
 * rows are printf formats whose placeholders must match the arguments at the call, as row 21 does
 * in ByteLineText.
 */
#include "launcher/LauncherMessageText.h"

namespace
{

struct LauncherMessage
{
    // Repeats the row's position for the reader; the lookup does not compare it.
    int id;
    // The array size is fixed: one row too many does not compile, one too few leaves a null text
    // at the end.
    const char* text;
};

// Rows that no path shows are kept: the table is the launcher's whole text set.
const LauncherMessage kMessages[kLauncherMessageCount] = {
    { 0, "Error" },
    { 1, "Invalid arguments.\nCODE : LC_1001" },
    { 2, "Failed to initialize application.\nCODE : LC_1011" },
    { 3, "Could not find KorvelUpdater.exe.\nCODE : LC_1013" },
    { 4, "Could not find Korvel directory. : LC_1012" },
    { 5, "Failed to Check md5. Please Retry" },
    { 6, "Failed to read md5." },
    { 7, "Failed to unzip file. Please Retry" },
    { 8, "Disconnected To Server.\nCODE : LC_1008" },
    { 9, "Failed to verify game resource files. (%d,%d)\nCODE : LC_1010" },
    { 10, "Could not execute Korvel.\nCODE : LC_1009" },
    { 11, "Could not execute KorvelUpdater.\nCODE : LC_1014" },
    { 12, "Could not create directory!\nCODE : LC_1005" },
    { 13, "Failed to write data to Windows registry.\nCODE : LC_1004" },
    { 14, "Could not connect to the server.\nCODE : LC_1003" },
    { 15, "Launcher Version is not Accord. Please Retry\nCODE : LC_1002" },
    { 16, "Try Again" },
    { 17, "Patching Korvel ..." },
    { 18, "Current Progress" },
    { 19, "Connecting to Server... Please Wait .." },
    { 20, "Patch Successful" },
    { 21, "%3dMB / %3dMB  Remaining Time %2d:%02d sec." },
    { 22, "Could not create shortcut." },
    { 23, "Do you wish to add Korvel to your firewall exception list so you can play the game online?" },
    { 24, "Could not add Korvel to your firewall exception list." },
    { 25, "File Checking" },
    { 26, "File Patch " },
    { 27, "File Check Successful" },
    { 28, "File Check " },
    { 29, "Delete file fail " },
    { 30, "Unknown error... " },
    { 31, "Fail to access ... " },
    { 32, "Unzip error ... " },
    { 33, "The computer was infected at the virus or \nWe can not find a download file in the computer.\ndo you stop "
          "the patch?" },
};

}

const char* LauncherMessageText(int index)
{
    // Index 34 is the first refused above. Callers build strings from the result, so it must not
    // be null.
    if (index < 0 || index >= kLauncherMessageCount)
        return "";
    return kMessages[index].text;
}
