#pragma once
// The base of every script command.  A command sequence (DynaSeq.h) holds
// commands of many kinds; the interpreter runs each through Execute, or asks
// the waiting kinds for their value first.
//
// Archive form of the base part, which every command writes before its own
// version word and fields: the version word (current 5, accepted 3..5, read
// before every command while the version read is 3 or less); at version 5,
// unless memory saving is on, the source position as four 16-bit words
// (first line, first column, last line, last column).  The class itself is
// abstract: an archive that names it is refused with a message box and
// CUserException.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/DObject.h"

class CObString;
class DynaCloneHandler;
class Page;
class SimpString;

class DynaCom : public DObject {
    DECLARE_SERIAL(DynaCom)
public:
    // The command kinds; 6 and 9 are not used.
    enum ComType : int {
        kButton = 0,
        kCall = 1,
        kGosub = 2,
        kGoto = 3,
        kKillButton = 4,
        kKillObject = 5,
        kObject = 7,
        kReturn = 8,
        kStopSound = 10,
        kStartSound = 11,
        kText = 12,
        kWait = 13,
        kDisableButtons = 14,
        kEnableButtons = 15,
        kDialog = 16,
        kKillDialog = 17,
        kRadio = 18,
        kKillRadio = 19,
        kWaitSound = 20,
        kEdit = 21,
        kKillEdit = 22,
        kBlit = 23,
        kCont = 24,
        kStartSingleStep = 25,
        kStopSingleStep = 26,
        kSingleStep = 27,
        kWaitCall = 28,
        kCancel = 29,
        kKillCancel = 30,
        kBubble = 31,
        kKillBubble = 32,
        kDisableButton = 33,
        kEnableButton = 34,
        kCursor = 35,
        kMenu = 36,
        kKillMenu = 37,
        kHelp = 38,
    };

    // Where the command stands in its page script.
    struct FilePos {
        short firstLine = 0;
        short firstColumn = 0;
        short lastLine = 0;
        short lastColumn = 0;
    };
    void Store(CArchive& ar);

    ~DynaCom() override = default;
    DynaCom(const DynaCom&) = delete;
    DynaCom& operator=(const DynaCom&) = delete;

    void Serialize(CArchive& ar) override;

    // Runs the command on the page; names are rendered through the handler
    // (null: as written).
    virtual void Execute(Page* page, DynaCloneHandler* handler) = 0;
    // The value of a waiting kind (a time, a function's value); -1 here.
    virtual LONG ExecuteValue(Page* page, DynaCloneHandler* handler);
    virtual ComType GetComType() const = 0;
    // The command as page-script text.
    virtual CString DumpSource() const;

    DynaCom* SetSourcePos(short firstLine, short firstColumn, short lastLine, short lastColumn);
    FilePos GetSourcePos() const { return m_SourcePos; }
    // A script string as script text; a null string is "" (in quotes).  The
    // declarations write their strings with it too.
    static CString ScriptSource(const SimpString* string);

    static short sm_versionDynaCom;

protected:
    DynaCom() = default;

    // The text of a name string; "" for none.
    static const char* NameText(const CObString* name);

private:
    FilePos m_SourcePos;
};
