#pragma once
// The parsers of page scripts and string tables (authoring build only):
// pages fill a compiled page script, strings add string tables to the
// project.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VodororDLL/compiler/Parse.h"
#include "VodororDLL/compiler/ReferenceCheck.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"

class CObList;
class CObString;
class DObject;
class DynaCom;
class SimpString;
class DynaBubbleCom;
class DynaButton_Scripted;
class DynaCancel;
class DynaDialog;
class DynaEdit;
class DynaFormattedText;
class DynaGroup;
class DynaMenu;
class DynaMenuEntry;
class DynaNameSet;
class DynaObject;
class DynaPage;
class DynaRadio;
class DynaSeq;
class DynaSubmenu;
class DynaText;
class DynaBubble;
class LocString;

// The page-script grammar.  The members below the public interface are the
// parse context that the generated parser fills; nothing else uses them.
class pages : public Parse {
public:
    pages();
    ~pages() override;
    pages(const pages&) = delete;
    pages& operator=(const pages&) = delete;

    void SetProject(Project* project) override { m_pProject = project; }
    // The page script the parse adds to; set before the parse.
    void SetPage(DynaPage* page) { m_pPage = page; }

    // ---- Parse context (generated parser) -----------------------------------
    Project* m_pProject = nullptr;
    DynaPage* m_pPage = nullptr;
    DynaObject* m_pObject = nullptr;
    DynaButton_Scripted* m_pButton = nullptr;
    DynaText* m_pText = nullptr;
    DynaFormattedText* m_pFormattedText = nullptr;
    DynaDialog* m_pDialog = nullptr;
    DynaRadio* m_pRadio = nullptr;
    DynaEdit* m_pEdit = nullptr;
    DynaBubble* m_pBubble = nullptr;
    DynaBubbleCom* m_pBubbleCom = nullptr;
    DynaGroup* m_pGroup = nullptr;
    DynaNameSet* m_pNameSet = nullptr;
    DynaScrollList* m_pScrollList = nullptr;
    DynaScrollList::Colors* m_pColors = nullptr;
    DynaScrollList::ScrollerPics* m_pScrollerPics = nullptr;
    DynaMenu* m_pMenu = nullptr;
    DynaMenuEntry* m_pMenuEntry = nullptr;
    DynaSubmenu* m_pSubmenu = nullptr;
    DynaSeq* m_pSeq = nullptr;
    bool m_bRight = false;               // drag restrictions for the right button
    // A declaration of a name the page already holds and keeps (edits,
    // menus, menu entries, submenus): filled as its own and deleted when
    // the declaration ends.
    DObject* m_pDiscard = nullptr;
    void* m_pScanner = nullptr;

    // ---- Actions of the generated parser ------------------------------------
    void Begin(int condition);
    void NewPage();
    void NewObject(const char* name);
    void NewButton(const char* name);
    void NewText(const char* name);
    void NewDialog(const char* name);
    void NewRadio(const char* name);
    void NewBubble(const char* name);
    void NewGroup(const char* name);
    void NewNameSet(bool grayed);
    void NewFormattedText(const char* name);
    void NewEdit(const char* name, bool formatted);
    void NewScrollList(const char* name);
    void NewColors(int which);        // 0 normal, 1 pressed, 2 grayed
    void NewScrollerPics(int which);  // 0 top, 1 tile, 2 bottom
    void NewMenu(const char* name);
    void NewMenuEntry(const char* name);
    void NewSubmenu(const char* name);
    // A declaration's name (at `location`), before its New... action: a
    // name the page already declares for the same kind is told, naming both
    // lines (a warning where the later replaces the earlier, else an error).
    void Declared(const char* keyword, const char* name, const YYLTYPE& location);
    // The font options of a formatted text, applied from the last written
    // to the first, then the font name.
    enum FontOption { kBold, kItalic, kUnderline, kStrikeout, kSize, kColor };
    struct FontOptionValue {
        FontOption option;
        int32_t a, b, c;
    };
    std::vector<FontOptionValue> m_FontOptions;
    void ApplyFontOptions(SimpString* fontName);
    void EndDeclaration();
    // A new sequence for the owner's setter (slot); the current sequence.
    template <typename Owner>
    DynaSeq* NewSeq(Owner* owner, const char* slot) { return NewSeqFor(owner, slot); }
    void NamedSeq(const char* name, bool callback);
    void Append(DynaCom* command);
    DynaCom* NewCancel(int kind);
    void NewBubbleCom(SimpString* string, const YYLTYPE& location);
    void AddBubbleLine(SimpString* string, short x, short y);
    void AddValue(const char* name, long value);
    void AddRandomValue(const char* name, long first, long second);
    void SetPageCursor(const char* name);
    bool SetTextFont(std::unique_ptr<CObString> name, const YYLTYPE& location);
    bool SetTextField(std::unique_ptr<CObString> name, const YYLTYPE& location);
    SimpString* Local(CObString* name, const YYLTYPE& location);

    // Records a name that must stand for something of the project, for the
    // compile's reference check (scripts parsed at run time have none).
    void Refer(ReferenceCheck::Kind kind, const char* name, const std::string& keyword, const YYLTYPE& location);
    // The same for a string value, when it is a name as written: a LOCAL,
    // a CALL or a choice is known only when the page runs.
    void Refer(ReferenceCheck::Kind kind, const SimpString* value, const std::string& keyword, const YYLTYPE& location);
    // "<keyword> of <what> '<name>'", for the messages of declaration parameters.
    static std::string Of(const char* keyword, const char* what, const char* name);
    SimpString* Proc(CObString* label, SimpString* parameter);
    SimpString* Choice(CObString* label, SimpString* parameter, CObList* choices);

private:
    DynaSeq* NewSeqFor(const void* owner, const char* slot);
    // An owner is deleted: its sequences and their cancel commands go with it.
    void OwnerDeleted(const void* owner);

    // Every sequence the parse handed out, by owner and setter, with the
    // cancel commands it holds.  A cancel command keeps the current button;
    // when a BUTTON replaces a same-named one, the commands still alive that
    // point at the replaced button are re-pointed to the new one.
    struct SeqSlot {
        DynaSeq* seq = nullptr;
        std::vector<DynaCancel*> cancels;
    };
    std::map<std::pair<const void*, std::string>, SeqSlot> m_Slots;
    SeqSlot* m_pCurrentSlot = nullptr;
    // Pages made after EOF when there is no project to own them.
    std::vector<DynaPage*> m_OwnPages;
    // The plain strings LOCAL made of keys that no string table has: the
    // key is reported, not the text.
    std::set<const SimpString*> m_LocalFallbacks;
    // The names this parse recorded, handed to the check when it ends.
    std::vector<ReferenceCheck::Reference> m_References;

protected:
    void ParseCon() override;
    void PreParse() override;
    void PostParse() override;
    int RunGrammar() override;
};

class strings : public Parse {
public:
    strings();
    ~strings() override;
    strings(const strings&) = delete;
    strings& operator=(const strings&) = delete;

    void SetProject(Project* project) override { m_pProject = project; }

    // ---- Parse context (generated parser) -----------------------------------
    Project* m_pProject = nullptr;
    LocString* m_pCurrent = nullptr;
    // Strings read without a project, deleted with the parser.
    std::vector<std::unique_ptr<LocString>> m_Orphans;
    void AddString(LocString* string);
    // A key (at `location`) defined before in this table is told, naming
    // both lines, during a compile.
    void LabelDefined(const char* label, const YYLTYPE& location);

protected:
    void ParseCon() override;
    int RunGrammar() override;
};

// The character of an escape in a double-quoted string ("\n", "\101",
// "\x41", "\"" ...).
char ScriptEscape(const char* text, int length);
