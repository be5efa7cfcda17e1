#pragma once

class IKepInput;

// The ten chat macro lines the number keys 1..9, 0 put into the room's chat line.
struct ChatMacroTable
{
    enum
    {
        LineCount = 10,
        LineUnits = 128,
    };
    wchar_t m_lines[LineCount][LineUnits];
};

// What the macro keys need of the chat line: the GUI's edit box answers these.
class IChatMacroEditLine
{
public:
    virtual ~IChatMacroEditLine() {}
    virtual bool HasFocusAndIsActive() = 0;
    // Copies at most units - 1 characters and a terminator.
    virtual void GetTextCopy(wchar_t* out, int units) = 0;
    virtual void SetText(const wchar_t* text) = 0;
};

// The stage whose chat line it is; notification 39 makes it send the chat line.
class IChatMacroStage
{
public:
    virtual ~IChatMacroStage() {}
    virtual void OnNotify(int code, void* object, int value) = 0;
};

ChatMacroTable* GetChatMacros();
void SetChatMacro(ChatMacroTable* table, int index, const wchar_t* text);
void LoadDefaultChatMacros();
// Called every frame by the room and match stages with the input of that frame.
void HandleChatMacroKeys(ChatMacroTable* table, IChatMacroStage* stage, IChatMacroEditLine* editLine, IKepInput* input);
