// Stands in for QV_Client.exe: records its arguments and working folder in ClientRecord.txt
// beside itself, then ends.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string record = self;
    record = record.substr(0, record.rfind('\\') + 1) + "ClientRecord.txt";
    FILE* file = std::fopen(record.c_str(), "wb");
    if (file == nullptr)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s%s", i > 1 ? " " : "", argv[i]);
    std::fprintf(file, "\n%s\n", folder);
    std::fclose(file);
    return 0;
}
