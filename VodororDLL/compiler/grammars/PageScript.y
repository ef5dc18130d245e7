/* The page-script grammar: a page's settings and event sequences, its
   declarations and their command sequences. */
%code top {
// Included before the parser renames its functions, so that the classes
// keep their own member names.
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "Sources/CObString.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/grammars/GrammarSupport.h"
#include "VodororDLL/compiler/grammars/PageScriptActions.h"
}

%code requires {
#include <cstdint>
#include <list>

#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "VodororDLL/compiler/PageScriptParsers.h"

class CObList;
class DynaCom;
class SimpString;
#define PGLTYPE_IS_TRIVIAL 1
#define PGSTYPE_IS_TRIVIAL 1
}

%code {
int pglex(PGSTYPE* value, PGLTYPE* location, void* scanner);
static void pgerror(PGLTYPE*, pages* self, void*, const char* text) { grammar::Report(self, text); }
#define YYINITDEPTH 200
#define YYMAXDEPTH 20000

// Hands a new sequence to the setter of the declaration and makes it the
// current sequence.
#define SEQ(owner, setter) (owner)->setter(self->NewSeq(owner, #setter))
// A command with the location of its first token.
#define AT(command, loc) grammar::Located(command, loc)
// Every value an action keeps, passes on or frees leaves its stack slot
// through these (GrammarSupport.h).
using grammar::HandOver;
using grammar::Take;
// What a recorded name must stand for (ReferenceCheck.h).
using RK = ReferenceCheck::Kind;
}

%define api.prefix {pg}
%define api.pure full
%define api.location.type {Parse::SourceLocation}
%define parse.error custom
// The tokens a message lists are those the parser could really take: no
// default reduction runs before a token is known to fit.
%define parse.lac full
%locations
%parse-param {pages* self} {void* scanner}
%lex-param {void* scanner}
%expect 0

%union {
    int32_t num;
    CObString* name;
    SimpString* str;
    char ch;
    std::list<LONG>* nums;
    CObList* names;
    DynaCom* com;
}

%token <name> NAME
%token <num> ZAHL
%token <ch> STRINGCHAR
%token <name> LABEL
%token ACTCOLOR
%token ACTNAME
%token ALIGN
%token ALT
%token ARROW
%token AUTOHSCROLL
%token BACKCOLOR
%token BACKGROUND
%token BASELINE
%token BASEOBJECT
%token BEGINDRAG
%token BELOWMOUSE
%token BOLD
%token BOTTOM
%token BOTTOMMARGIN
%token BOTTOMPICS
%token BUBBLE
%token BUBBLEHELP
%token BUTTON
%token CALL
%token CALLBACK_TOKEN
%token CANCEL
%token CANCELCLICK
%token CANCELDRAG
%token CARET
%token CENTER
%token CENTERACTPICS
%token CENTERFOCUSPICS
%token CENTERINACTPICS
%token CHANGED
%token CHANNEL
%token CHAR_TOKEN
%token CHECKDRAGDROPTARGET
%token CLASS_TOKEN
%token CLICK
%token CLOSEDELAY
%token COLOR_TOKEN
%token COMPONENT_TOKEN
%token CONTEXTHELP
%token CONTINUE
%token CTRL
%token CURRENT
%token CURSOR
%token DEAD
%token DELAY
%token DIALOG
%token DISABLE_TOKEN
%token DISABLEBUTTONS
%token DISABLED
%token DISABNAME
%token DISABRGB
%token DODRAG
%token DOUBLECLICK
%token DOWN
%token DRAGABLE
%token DRAGCHANGED
%token DRAGGROUP
%token DYNAMIC
%token EDITMARK
%token EDITTEXT
%token ENABLE_TOKEN
%token ENABLEBUTTONS
%token ENABLED
%token ENDDRAG
%token ENTER
%token ENTRY
%token EOF_TOKEN
%token FILENAME
%token FLOW
%token FOCUS
%token FOCUSCOLOR
%token FOCUSNAME
%token FONT_TOKEN
%token FORMATSTRING
%token FORMATTEDEDITTEXT
%token FORMATTEDTEXT
%token FRAMECOLOR
%token GOSUB
%token GOTO
%token GRAYED
%token GROUP
%token HELP_TOKEN
%token ICON_TOKEN
%token ICONSPACING
%token IGNORE_TOKEN
%token IGNOREKEYBOARD
%token IN_TOKEN
%token INACTCOLOR
%token INACTNAME
%token INIT
%token INITSET
%token ITALIC
%token KEEPCURSOR
%token KEY_TOKEN
%token KEYSET
%token LAYOUTINFO
%token LEFT
%token LEFTMARGIN
%token LINESPACING
%token LOCAL
%token LOOPED
%token MASK
%token MAXCHARS
%token MAXLEN
%token MAXLINES
%token MAXWIDTH
%token MENU
%token MENUENTRY
%token MOUSE_TOKEN
%token MULTIPLESELECTION
%token NEXTFIELD
%token NOFOCUS
%token NORMAL
%token NOWRAP
%token OBJECT
%token OFF_TOKEN
%token OFFSET_TOKEN
%token ON_TOKEN
%token ONDODROP
%token OUT_TOKEN
%token PAGE_TOKEN
%token PALETTE
%token POS
%token POSTINIT
%token PRESSED
%token PREVFIELD
%token RADIO
%token RAND
%token RANGE
%token REINIT
%token RELATIVE_TOKEN
%token REPEAT
%token RESTRICT
%token RETURN
%token RGB_TOKEN
%token RGBA_TOKEN
%token RIGHT
%token RIGHTMARGIN
%token RIGHTSPACE
%token ROTATE
%token RTF_TOKEN
%token SCREEN
%token SCROLLERX
%token SCROLLERY
%token SCROLLLIST
%token SEPARATOR
%token SEPARATORPICS
%token SEQUENCE
%token SHIFT
%token SINGLESTEP
%token SIZE_TOKEN
%token SOUND
%token STARTSINGLESTEP
%token STARTSOUND
%token STARTWITHINSERT
%token STEP
%token STOPSINGLESTEP
%token STOPSOUND
%token STRIKEOUT
%token SUBMENU
%token SUPERPAGE
%token TEXT_TOKEN
%token TEXTFIELD
%token TILE
%token TILED
%token TODIESEQUENCE
%token TOP
%token TOPMARGIN
%token TOPPICS
%token TREELIST
%token TRUE_TOKEN
%token UNDERLINE
%token VALUE_TOKEN
%token VISIBILITY
%token WAIT
%token ZORDER
%token FATAL_TOKEN
// A run of plain characters in a double-quoted string (one token for many
// STRINGCHARs); left out of the expected tokens of messages.
%token <name> STRINGRUN

%type <name> Name dq label
%type <str> String StringNoCall
%type <num> Zahl Produkt Klammer Farbe modifiers
%type <nums> numbers
%type <names> choices
%type <com> command

%destructor { delete $$; } <name> <nums>
%destructor { grammar::Release($$); } <str>
%destructor { grammar::Release($$); } <names>
%destructor { grammar::Release($$); } <com>

%%

file: %empty
    | file declaration
    | file EOF_TOKEN { self->NewPage(); }
    ;

declaration:
      PAGE_TOKEN '(' Name ')' '=' { self->m_pPage->SetName(*Take($3)); } pageparams
    | PAGE_TOKEN '(' ')' '=' pageparams
    | OBJECT '(' Name ')' '=' { self->Declared("OBJECT", *$3, @3); self->NewObject(*Take($3)); } objectparams
    | BUTTON '(' Name ')' '=' { self->Declared("BUTTON", *$3, @3); self->NewButton(*Take($3)); } buttonparams
    | TEXT_TOKEN '(' Name ')' '=' { self->Declared("TEXT", *$3, @3); self->NewText(*Take($3)); } textparams
    | DIALOG '(' Name ')' '=' { self->Declared("DIALOG", *$3, @3); self->NewDialog(*Take($3)); } dialogparams
    | RADIO '(' Name ')' '=' { self->Declared("RADIO", *$3, @3); self->NewRadio(*Take($3)); } radioparams
    | BUBBLE '(' Name ')' '=' { self->Declared("BUBBLE", *$3, @3); self->NewBubble(*Take($3)); } bubbleparams
    | GROUP '(' Name ')' '=' { self->Declared("GROUP", *$3, @3); self->NewGroup(*Take($3)); } groupparams
    | FORMATTEDTEXT '(' Name ')' '=' { self->Declared("FORMATTEDTEXT", *$3, @3); self->NewFormattedText(*Take($3)); } ftparams
    | EDITTEXT '(' Name ')' '=' { self->Declared("EDITTEXT", *$3, @3); self->NewEdit(*Take($3), false); } editparams { self->EndDeclaration(); }
    | FORMATTEDEDITTEXT '(' Name ')' '=' { self->Declared("FORMATTEDEDITTEXT", *$3, @3); self->NewEdit(*Take($3), true); } feparams { self->EndDeclaration(); }
    | SCROLLLIST '(' Name ')' '=' { self->Declared("SCROLLLIST", *$3, @3); self->NewScrollList(*Take($3)); } listparams
    | MENU '(' Name ')' '=' { self->Declared("MENU", *$3, @3); self->NewMenu(*Take($3)); } menuparams { self->EndDeclaration(); }
    | MENUENTRY '(' Name ')' '=' { self->Declared("MENUENTRY", *$3, @3); self->NewMenuEntry(*Take($3)); } menuentryparams { self->EndDeclaration(); }
    | SUBMENU '(' Name ')' '=' { self->Declared("SUBMENU", *$3, @3); self->NewSubmenu(*Take($3)); } submenuparams { self->EndDeclaration(); }
    ;

/* ---- Page ------------------------------------------------------------------- */

pageparams: pageparam | pageparams ',' pageparam ;

pageparam:
      CANCELDRAG '(' ')'
    | INIT '(' { SEQ(self->m_pPage, SetInitSequence); } comseq ')'
    | INIT '(' ')'
    | POSTINIT '(' { SEQ(self->m_pPage, SetPostInitSequence); } comseq ')'
    | POSTINIT '(' ')'
    | REINIT '(' { SEQ(self->m_pPage, SetReinitSequence); } comseq ')'
    | REINIT '(' ')'
    | FOCUS '(' { SEQ(self->m_pPage, SetFocusSequence); } comseq ')'
    | FOCUS '(' ')'
    | NOFOCUS '(' { SEQ(self->m_pPage, SetNoFocusSequence); } comseq ')'
    | NOFOCUS '(' ')'
    | CLICK '(' { SEQ(self->m_pPage, SetClickSequence); } comseq ')'
    | CLICK '(' ')'
    | RIGHT CLICK '(' { SEQ(self->m_pPage, SetRClickSequence); } comseq ')'
    | RIGHT CLICK '(' ')'
    | CANCELCLICK '(' { SEQ(self->m_pPage, SetCancelClickSequence); } comseq ')'
    | CANCELCLICK '(' ')'
    | RIGHT CANCELCLICK '(' { SEQ(self->m_pPage, SetCancelRClickSequence); } comseq ')'
    | RIGHT CANCELCLICK '(' ')'
    | DOUBLECLICK '(' { SEQ(self->m_pPage, SetDoubleClickSequence); } comseq ')'
    | DOUBLECLICK '(' ')'
    | RIGHT DOUBLECLICK '(' { SEQ(self->m_pPage, SetRDoubleClickSequence); } comseq ')'
    | RIGHT DOUBLECLICK '(' ')'
    | KEY_TOKEN '(' { SEQ(self->m_pPage, SetKeySequence); } comseq ')'
    | KEY_TOKEN '(' ')'
    | KEY_TOKEN Name '(' { self->NamedSeq(*Take($2), false); } comseq ')'
    | KEY_TOKEN Name '(' ')' { delete HandOver($2); }
    | KEY_TOKEN Zahl '(' { const char key[3] = {static_cast<char>($2), 1, 0}; self->NamedSeq(key, false); } comseq ')'
    | KEY_TOKEN Zahl '(' ')'
    | KEY_TOKEN CHAR_TOKEN Zahl '(' { const char key[2] = {static_cast<char>($3), 0}; self->NamedSeq(key, false); } comseq ')'
    | KEY_TOKEN CHAR_TOKEN Zahl '(' ')'
    | CALLBACK_TOKEN Name '(' { self->NamedSeq(*Take($2), true); } comseq ')'
    | CALLBACK_TOKEN Name '(' ')' { delete HandOver($2); }
    | VALUE_TOKEN '(' Name ',' Zahl ')' { self->AddValue(*Take($3), $5); }
    | VALUE_TOKEN '(' Name ',' RAND '(' Zahl ',' Zahl ')' ')' { self->AddRandomValue(*Take($3), $7, $9); }
    | CURSOR '(' Name ')' { self->Refer(RK::kCursor, *$3, "CURSOR", @3); self->SetPageCursor(*Take($3)); }
    | CLASS_TOKEN '(' Name ')' { self->m_pPage->SetClassName(*Take($3)); }
    | COMPONENT_TOKEN '(' Name ')' { self->m_pPage->AddComponent(*Take($3)); }
    | KEYSET '(' Zahl ')' { self->m_pPage->SetKeySet(static_cast<unsigned char>($3)); }
    | SUPERPAGE '(' Name ')' { self->Refer(RK::kPage, *$3, "SUPERPAGE", @3); self->m_pPage->SetSuperPageName(*Take($3)); }
    | FILENAME '(' StringNoCall ')' { self->m_pPage->SetWYAFileName(HandOver($3)); }
    | BASEOBJECT '(' StringNoCall ')' { self->Refer(RK::kBaseObject, $3, "BASEOBJECT", @3); self->m_pPage->AddBaseObject(HandOver($3)); }
    | COLOR_TOKEN '(' Zahl ',' Zahl ',' Zahl ')' { self->m_pPage->SetColRGB(static_cast<unsigned char>($3), static_cast<unsigned char>($5), static_cast<unsigned char>($7)); }
    | COLOR_TOKEN '(' TRUE_TOKEN ')' { self->m_pPage->SetColorMode(static_cast<DynaPage::ColorMode>(2)); }
    | COLOR_TOKEN '(' PALETTE ')' { self->m_pPage->SetColorMode(static_cast<DynaPage::ColorMode>(1)); }
    | COLOR_TOKEN '(' DYNAMIC ')' { self->m_pPage->SetColorMode(static_cast<DynaPage::ColorMode>(0)); }
    | SIZE_TOKEN '(' Zahl ',' Zahl ')' { self->m_pPage->SetSize(static_cast<short>($3), static_cast<short>($5)); }
    | SIZE_TOKEN '(' SCREEN ')' { self->m_pPage->SetSize(-1, -1); }
    | CONTEXTHELP '(' String ')' { self->m_pPage->SetContexthelp(HandOver($3)); }
    | IGNOREKEYBOARD { self->m_pPage->SetIgnoreKeyboard(true); }
    ;

/* ---- Objects ---------------------------------------------------------------- */

objectparams: objectparam | objectparams ',' objectparam ;

objectparam:
      POS '(' Zahl ',' Zahl ')' { self->m_pObject->SetPosition($3, $5); }
    | POS '(' Zahl ',' Zahl ',' RELATIVE_TOKEN '(' String ')' ')' { self->m_pObject->SetPosition($3, $5); self->m_pObject->SetRelativeName(HandOver($9)); }
    | SEQUENCE '(' String ')' { self->Refer(RK::kSequence, $3, pages::Of("SEQUENCE", "object", self->m_pObject->GetObjectName()), @3); self->m_pObject->SetSeqName(HandOver($3)); }
    | TODIESEQUENCE '(' String ')' { self->Refer(RK::kSequence, $3, pages::Of("TODIESEQUENCE", "object", self->m_pObject->GetObjectName()), @3); self->m_pObject->SetToDieSeqName(HandOver($3)); }
    | TODIESEQUENCE '(' ')'
    | DELAY '(' Zahl ')' { self->m_pObject->SetDelay($3); }
    | DEAD '(' { SEQ(self->m_pObject, SetDeadSeq); } comseq ')'
    | DEAD '(' ')'
    | BEGINDRAG '(' { SEQ(self->m_pObject, SetBeginDragSeq); } comseq ')'
    | BEGINDRAG '(' ')'
    | DODRAG '(' { SEQ(self->m_pObject, SetDoDragSeq); } comseq ')'
    | DODRAG '(' ')'
    | ENDDRAG '(' { SEQ(self->m_pObject, SetEndDragSeq); } comseq ')'
    | ENDDRAG '(' ')'
    | ZORDER '(' Zahl ')' { self->m_pObject->SetZOrder(static_cast<short>($3)); }
    | ZORDER '(' BACKGROUND ')' { self->m_pObject->SetZOrder(-32767); }
    | DRAGABLE { self->m_pObject->SetDragable(1); }
    | TILED { self->m_pObject->SetTiled(1); }
    | TILED '(' Zahl ',' Zahl ')' { self->m_pObject->SetTiledSize($3, $5); }
    | GROUP '(' String ')' { self->m_pObject->SetGroupName(HandOver($3)); }
    | GROUP '(' ')'
    ;

/* ---- Buttons ---------------------------------------------------------------- */

buttonparams: buttonparam | buttonparams ',' buttonparam ;

buttonparam:
      KEY_TOKEN Name { self->m_pButton->SetClickKey(*Take($2)); }
    | RIGHT KEY_TOKEN Name { self->m_pButton->SetRClickKey(*Take($3)); }
    | KEY_TOKEN CHAR_TOKEN Zahl { const char key[2] = {static_cast<char>($3), 0}; self->m_pButton->SetClickKey(key); }
    | RIGHT KEY_TOKEN CHAR_TOKEN Zahl { const char key[2] = {static_cast<char>($4), 0}; self->m_pButton->SetRClickKey(key); }
    | MASK '(' String ')' { self->Refer(RK::kPictureOrSequence, $3, pages::Of("MASK", "button", self->m_pButton->GetName()), @3); self->m_pButton->SetMaskName(HandOver($3)); }
    | MASK '(' ')'
    | INACTNAME '(' String ')' { self->Refer(RK::kPictureOrSequence, $3, pages::Of("INACTNAME", "button", self->m_pButton->GetName()), @3); self->m_pButton->SetInactName(HandOver($3)); }
    | INACTNAME '(' ')'
    | ACTNAME '(' String ')' { self->Refer(RK::kPictureOrSequence, $3, pages::Of("ACTNAME", "button", self->m_pButton->GetName()), @3); self->m_pButton->SetActName(HandOver($3)); }
    | ACTNAME '(' ')'
    | RIGHT ACTNAME '(' String ')' { self->Refer(RK::kPictureOrSequence, $4, pages::Of("RIGHT ACTNAME", "button", self->m_pButton->GetName()), @4); self->m_pButton->SetRActName(HandOver($4)); }
    | RIGHT ACTNAME '(' ')'
    | RIGHT LEFT ACTNAME '(' String ')' { self->Refer(RK::kPictureOrSequence, $5, pages::Of("RIGHT LEFT ACTNAME", "button", self->m_pButton->GetName()), @5); self->m_pButton->SetRLActName(HandOver($5)); }
    | RIGHT LEFT ACTNAME '(' ')'
    | DISABNAME '(' String ')' { self->Refer(RK::kPictureOrSequence, $3, pages::Of("DISABNAME", "button", self->m_pButton->GetName()), @3); self->m_pButton->SetDisabName(HandOver($3)); }
    | DISABNAME '(' ')'
    | FOCUSNAME '(' String ')' { self->Refer(RK::kPictureOrSequence, $3, pages::Of("FOCUSNAME", "button", self->m_pButton->GetName()), @3); self->m_pButton->SetFocusName(HandOver($3)); }
    | FOCUSNAME '(' ')'
    | CURSOR '(' String ')' { self->Refer(RK::kCursor, $3, pages::Of("CURSOR", "button", self->m_pButton->GetName()), @3); self->m_pButton->SetCursorName(HandOver($3)); }
    | CURSOR '(' ')'
    | GROUP '(' String ')' { self->m_pButton->SetGroupName(HandOver($3)); }
    | GROUP '(' ')'
    | DRAGGROUP '(' String ')' { self->m_pButton->SetDragGroupName(HandOver($3)); }
    | DRAGGROUP '(' ')'
    | RIGHT DRAGGROUP '(' String ')' { self->m_pButton->SetRDragGroupName(HandOver($4)); }
    | RIGHT DRAGGROUP '(' ')'
    | LAYOUTINFO '(' String ')' { self->m_pButton->SetLayoutInfo(HandOver($3)); }
    | CLICK '(' { SEQ(self->m_pButton, SetClickSeq); } comseq ')'
    | CLICK '(' ')'
    | RIGHT CLICK '(' { SEQ(self->m_pButton, SetRClickSeq); } comseq ')'
    | RIGHT CLICK '(' ')'
    | INIT '(' { SEQ(self->m_pButton, SetInitSeq); } comseq ')'
    | INIT '(' ')'
    | DEAD '(' { SEQ(self->m_pButton, SetKillSeq); } comseq ')'
    | DEAD '(' ')'
    | CANCELCLICK '(' { SEQ(self->m_pButton, SetCancelClickSeq); } comseq ')'
    | CANCELCLICK '(' ')'
    | RIGHT CANCELCLICK '(' { SEQ(self->m_pButton, SetCancelRClickSeq); } comseq ')'
    | RIGHT CANCELCLICK '(' ')'
    | DOUBLECLICK '(' { SEQ(self->m_pButton, SetDoubleClickSeq); } comseq ')'
    | DOUBLECLICK '(' ')'
    | RIGHT DOUBLECLICK '(' { SEQ(self->m_pButton, SetRDoubleClickSeq); } comseq ')'
    | RIGHT DOUBLECLICK '(' ')'
    | IN_TOKEN '(' { SEQ(self->m_pButton, SetInSeq); } comseq ')'
    | IN_TOKEN '(' ')'
    | OUT_TOKEN '(' { SEQ(self->m_pButton, SetOutSeq); } comseq ')'
    | OUT_TOKEN '(' ')'
    | DOWN '(' { SEQ(self->m_pButton, SetDownSeq); } comseq ')'
    | DOWN '(' ')'
    | RIGHT DOWN '(' { SEQ(self->m_pButton, SetRDownSeq); } comseq ')'
    | RIGHT DOWN '(' ')'
    | BEGINDRAG '(' { SEQ(self->m_pButton, SetBeginDragSeq); } comseq ')'
    | BEGINDRAG '(' ')'
    | RIGHT BEGINDRAG '(' { SEQ(self->m_pButton, SetRBeginDragSeq); } comseq ')'
    | RIGHT BEGINDRAG '(' ')'
    | CANCELDRAG '(' { SEQ(self->m_pButton, SetCancelDragSeq); } comseq ')'
    | DOWN REPEAT '(' Zahl ',' Zahl ')' ',' '(' { self->m_pButton->SetDownRepeat(static_cast<short>($4), static_cast<short>($6)); SEQ(self->m_pButton, SetDownSeq); } comseq ')'
    | DOWN REPEAT '(' Zahl ',' Zahl ')' ',' '(' ')' { self->m_pButton->SetDownRepeat(static_cast<short>($4), static_cast<short>($6)); }
    | DOWN IGNORE_TOKEN { self->m_pButton->SetDownIgnore(true); }
    | RIGHT DOWN REPEAT '(' Zahl ',' Zahl ')' ',' '(' { self->m_pButton->SetRDownRepeat(static_cast<short>($5), static_cast<short>($7)); SEQ(self->m_pButton, SetRDownSeq); } comseq ')'
    | RIGHT DOWN REPEAT '(' Zahl ',' Zahl ')' ',' '(' ')' { self->m_pButton->SetRDownRepeat(static_cast<short>($5), static_cast<short>($7)); }
    | RIGHT DOWN IGNORE_TOKEN { self->m_pButton->SetRDownIgnore(true); }
    | REPEAT '(' Zahl ',' Zahl ')' { self->m_pButton->SetDownRepeat(static_cast<short>($3), static_cast<short>($5)); }
    | STEP '(' Zahl ',' Zahl ')' { self->m_pButton->SetStep(static_cast<short>($3), static_cast<short>($5)); }
    | POS '(' Zahl ',' Zahl ')' { self->m_pButton->SetPosition($3, $5); }
    | POS '(' Zahl ',' Zahl ',' RELATIVE_TOKEN '(' String ')' ')' { self->m_pButton->SetPosition($3, $5); self->m_pButton->SetRelativeName(HandOver($9)); }
    | KEEPCURSOR { self->m_pButton->SetKeepCursor(1); }
    | ZORDER '(' Zahl ')' { self->m_pButton->SetZOrder(static_cast<short>($3)); }
    | DRAGABLE { self->m_pButton->SetDragable(-32768, -32768, 32767, 32767); self->m_bRight = false; } restrictions
    | RIGHT DRAGABLE { self->m_pButton->SetRDragable(-32767, -32767, 32767, 32767); self->m_bRight = true; } restrictions
    | DRAGABLE '(' Zahl ',' Zahl ',' Zahl ',' Zahl ')' { self->m_pButton->SetDragable(static_cast<short>($3), static_cast<short>($5), static_cast<short>($7), static_cast<short>($9)); self->m_bRight = false; } restrictions
    | RIGHT DRAGABLE '(' Zahl ',' Zahl ',' Zahl ',' Zahl ')' { self->m_pButton->SetRDragable(static_cast<short>($4), static_cast<short>($6), static_cast<short>($8), static_cast<short>($10)); self->m_bRight = true; } restrictions
    | ONDODROP '(' label ',' String ')' { self->m_pButton->SetDoDragDropFunc(*Take($3), HandOver($5)); }
    | CHECKDRAGDROPTARGET '(' label ',' String ')' { self->m_pButton->SetCheckDragDropFunc(*Take($3), HandOver($5)); }
    | PRESSED '(' { self->NewNameSet(false); } namesetlines ')'
    | GRAYED '(' { self->NewNameSet(true); } namesetlines ')'
    ;

restrictions: %empty | restrictions restriction ;

restriction:
      RESTRICT '(' modifiers numbers ')' { self->m_pButton->AddRestrict(self->m_bRight, $3, HandOver($4)); }
    | VISIBILITY '(' Zahl ')' { self->m_pButton->SetDragVisibility(self->m_bRight, $3); }
    ;

modifiers: %empty { $$ = 0; }
    | modifiers CTRL ',' { $$ = $1 | 2; }
    | modifiers ALT ',' { $$ = $1 | 4; }
    | modifiers SHIFT ',' { $$ = $1 | 1; }
    ;

numbers: Zahl { $$ = new std::list<LONG>{$1}; }
    | numbers ',' Zahl { $$ = HandOver($1); $$->push_back($3); }
    ;

namesetlines: namesetline | namesetlines ',' namesetline ;

namesetline:
      MASK '(' String ')' { self->m_pNameSet->SetMaskName(HandOver($3)); }
    | MASK '(' ')'
    | INACTNAME '(' String ')' { self->m_pNameSet->SetInactName(HandOver($3)); }
    | INACTNAME '(' ')'
    | ACTNAME '(' String ')' { self->m_pNameSet->SetActName(HandOver($3)); }
    | ACTNAME '(' ')'
    | RIGHT ACTNAME '(' String ')' { self->m_pNameSet->SetRActName(HandOver($4)); }
    | RIGHT ACTNAME '(' ')'
    | RIGHT LEFT ACTNAME '(' String ')' { self->m_pNameSet->SetRLActName(HandOver($5)); }
    | RIGHT LEFT ACTNAME '(' ')'
    | DISABNAME '(' String ')' { self->m_pNameSet->SetDisabName(HandOver($3)); }
    | DISABNAME '(' ')'
    | FOCUSNAME '(' String ')' { self->m_pNameSet->SetFocusName(HandOver($3)); }
    | FOCUSNAME '(' ')'
    ;

/* ---- Texts, dialogs, radios ------------------------------------------------- */

textparams: textparam | textparams ',' textparam ;

textparam:
      FONT_TOKEN '(' Name ')' { if (!self->SetTextFont(Take($3), @3)) YYABORT; }
    | FONT_TOKEN '(' Name ',' RGB_TOKEN '(' Zahl ',' Zahl ',' Zahl ')' ')' { if (!self->SetTextFont(Take($3), @3)) YYABORT; self->m_pText->SetColor(true, static_cast<unsigned char>($7), static_cast<unsigned char>($9), static_cast<unsigned char>($11)); }
    | TEXTFIELD '(' Name ')' { if (!self->SetTextField(Take($3), @3)) YYABORT; }
    | POS '(' Zahl ',' Zahl ')' { self->m_pText->SetPos($3, $5); }
    | POS '(' Zahl ',' Zahl ',' RELATIVE_TOKEN '(' String ')' ')' { self->m_pText->SetPos($3, $5); self->m_pText->SetRelativeName(HandOver($9)); }
    | MAXWIDTH '(' Zahl ')' { self->m_pText->SetMaxwidth(static_cast<short>($3)); }
    | MAXLINES '(' Zahl ')' { self->m_pText->SetMaxlines(static_cast<short>($3)); }
    | LINESPACING '(' Zahl ')' { self->m_pText->SetLinespacing(static_cast<short>($3)); }
    | CENTER { self->m_pText->SetAlignment(static_cast<TextObjectNS::Alignment>(1)); }
    | RIGHT { self->m_pText->SetAlignment(static_cast<TextObjectNS::Alignment>(2)); }
    | LEFT { self->m_pText->SetAlignment(static_cast<TextObjectNS::Alignment>(0)); }
    | ZORDER '(' Zahl ')' { self->m_pText->SetZOrder(static_cast<short>($3)); }
    | GROUP '(' String ')' { self->m_pText->SetGroupName(HandOver($3)); }
    | GROUP '(' ')'
    | FORMATSTRING '(' String ')' { self->m_pText->SetFormatString(HandOver($3)); }
    | FORMATSTRING '(' ')'
    | ROTATE '(' Zahl ')' { self->m_pText->SetRotate($3); }
    ;

dialogparams: dialogparam | dialogparams ',' dialogparam ;

dialogparam:
      BUTTON '(' Name ')' { self->m_pDialog->AddButton(*Take($3)); }
    | OBJECT '(' Name ')' { self->m_pDialog->AddObject(*Take($3)); }
    ;

radioparams: radioparam | radioparams ',' radioparam ;

radioparam:
      BUTTON '(' Name ')' { self->m_pRadio->AddButton(*Take($3)); }
    | INITSET '(' String ')' { self->m_pRadio->SetInitSet(HandOver($3)); }
    ;

/* ---- Formatted texts -------------------------------------------------------- */

ftparams: ftparam | ftparams ',' ftparam ;

ftparam:
      FONT_TOKEN '(' String { self->m_FontOptions.clear(); } fontoptions ')' { self->ApplyFontOptions(HandOver($3)); }
    | POS '(' Zahl ',' Zahl ')' { self->m_pFormattedText->SetPos($3, $5); }
    | POS '(' Zahl ',' Zahl ',' RELATIVE_TOKEN '(' String ')' ')' { self->m_pFormattedText->SetPos($3, $5); self->m_pFormattedText->SetRelativeName(HandOver($9)); }
    | MAXWIDTH '(' Zahl ')' { self->m_pFormattedText->SetMaxwidth(static_cast<short>($3)); }
    | ZORDER '(' Zahl ')' { self->m_pFormattedText->SetZOrder(static_cast<short>($3)); }
    | GROUP '(' String ')' { self->m_pFormattedText->SetGroupName(HandOver($3)); }
    | GROUP '(' ')'
    | ALIGN '(' alignments ')'
    | RTF_TOKEN { self->m_pFormattedText->SetRTF(true); }
    | NOWRAP { self->m_pFormattedText->SetNoWrap(true); }
    ;

fontoptions: %empty | fontoptions ',' fontoption ;

fontoption:
      BOLD { self->m_FontOptions.push_back({pages::kBold, 0, 0, 0}); }
    | ITALIC { self->m_FontOptions.push_back({pages::kItalic, 0, 0, 0}); }
    | UNDERLINE { self->m_FontOptions.push_back({pages::kUnderline, 0, 0, 0}); }
    | STRIKEOUT { self->m_FontOptions.push_back({pages::kStrikeout, 0, 0, 0}); }
    | SIZE_TOKEN '(' Zahl ')' { self->m_FontOptions.push_back({pages::kSize, $3, 0, 0}); }
    | COLOR_TOKEN '(' Zahl ',' Zahl ',' Zahl ')' { self->m_FontOptions.push_back({pages::kColor, $3, $5, $7}); }
    ;

alignments: alignment | alignments ',' alignment ;

alignment:
      TOP { self->m_pFormattedText->SetVAlignment(static_cast<FormattedTextPicture::Align>(0)); }
    | BASELINE { self->m_pFormattedText->SetVAlignment(static_cast<FormattedTextPicture::Align>(1)); }
    | BOTTOM { self->m_pFormattedText->SetVAlignment(static_cast<FormattedTextPicture::Align>(2)); }
    | LEFT { self->m_pFormattedText->SetHAlignment(static_cast<TextObjectNS::Alignment>(0)); }
    | CENTER { self->m_pFormattedText->SetHAlignment(static_cast<TextObjectNS::Alignment>(1)); }
    | RIGHT { self->m_pFormattedText->SetHAlignment(static_cast<TextObjectNS::Alignment>(2)); }
    ;

/* ---- Edit fields ------------------------------------------------------------ */

editparams: editparam | editparams ',' editparam ;

feparams: feparam | feparams ',' editparam ;

feparam:
      TEXT_TOKEN '(' String ')' { self->m_pEdit->SetText(HandOver($3)); }
    | ENTER '(' { SEQ(self->m_pEdit, SetEnterSeq); } comseq ')'
    | ENTER '(' ')'
    | CHANGED '(' { SEQ(self->m_pEdit, SetChangedSeq); } comseq ')'
    | CHANGED '(' ')'
    | STARTWITHINSERT { self->m_pEdit->SetStartWithInsert(1); }
    | NEXTFIELD '(' String ')' { self->m_pEdit->SetNextEntryField(HandOver($3), false); }
    | PREVFIELD '(' String ')' { self->m_pEdit->SetPrevEntryField(HandOver($3), false); }
    ;

editparam:
      TEXT_TOKEN '(' String ')' { self->m_pEdit->SetText(HandOver($3)); }
    | CARET '(' Name ')' { self->m_pEdit->SetCaret(*Take($3)); }
    | MAXWIDTH '(' Zahl ')' { self->m_pEdit->SetMaxwidth(static_cast<short>($3)); }
    | ENTER '(' { SEQ(self->m_pEdit, SetEnterSeq); } comseq ')'
    | ENTER '(' ')'
    | MAXCHARS '(' Zahl ')' { self->m_pEdit->SetMaxChars($3); }
    | NOFOCUS '(' { SEQ(self->m_pEdit, SetNofocusSeq); } comseq ')'
    | NOFOCUS '(' ')'
    | CHANGED '(' { SEQ(self->m_pEdit, SetChangedSeq); } comseq ')'
    | CHANGED '(' ')'
    | AUTOHSCROLL { self->m_pEdit->SetAutoHScroll(1); }
    | STARTWITHINSERT { self->m_pEdit->SetStartWithInsert(1); }
    | NEXTFIELD '(' String ')' { self->m_pEdit->SetNextEntryField(HandOver($3), false); }
    | NEXTFIELD '(' String ',' FLOW ')' { self->m_pEdit->SetNextEntryField(HandOver($3), true); }
    | PREVFIELD '(' String ')' { self->m_pEdit->SetPrevEntryField(HandOver($3), false); }
    | PREVFIELD '(' String ',' FLOW ')' { self->m_pEdit->SetPrevEntryField(HandOver($3), true); }
    | EDITMARK '(' String ')' { self->m_pEdit->SetEditmark(HandOver($3)); }
    | RANGE '(' Zahl ',' Zahl ')' { self->m_pEdit->SetRange($3, $5); }
    | RANGE '(' ',' Zahl ')' { self->m_pEdit->SetRange(-2147483647 - 1, $4); }
    | RANGE '(' Zahl ',' ')' { self->m_pEdit->SetRange($3, 2147483647); }
    | IN_TOKEN '(' { SEQ(self->m_pEdit, SetInSeq); } comseq ')'
    | IN_TOKEN '(' ')'
    | OUT_TOKEN '(' { SEQ(self->m_pEdit, SetOutSeq); } comseq ')'
    | OUT_TOKEN '(' ')'
    ;

/* ---- Scroll lists ----------------------------------------------------------- */

listparams: listparam | listparams ',' listparam ;

listparam:
      POS '(' Zahl ',' Zahl ')' { self->m_pScrollList->SetPos(static_cast<short>($3), static_cast<short>($5)); }
    | SIZE_TOKEN '(' Zahl ',' Zahl ')' { self->m_pScrollList->SetSize(static_cast<short>($3), static_cast<short>($5)); }
    | TEXT_TOKEN '(' String ')' { self->m_pScrollList->SetTextName(HandOver($3)); }
    | LINESPACING '(' Zahl ')' { self->m_pScrollList->SetLinespacing($3); }
    | BUTTON '(' String ')' { self->m_pScrollList->AddButton(HandOver($3)); }
    | ENTER '(' { SEQ(self->m_pScrollList, SetEnterSeq); } comseq ')'
    | ENTER '(' ')'
    | MULTIPLESELECTION { self->m_pScrollList->SetMultipleSelection(true); }
    | NEXTFIELD '(' String ')' { self->m_pScrollList->SetNextEntryField(HandOver($3)); }
    | PREVFIELD '(' String ')' { self->m_pScrollList->SetPrevEntryField(HandOver($3)); }
    | NORMAL '(' { self->NewColors(0); } colourlines ')'
    | PRESSED '(' { self->NewColors(1); } colourlines ')'
    | GRAYED '(' { self->NewColors(2); } colourlines ')'
    | BUBBLEHELP '(' bubblecolourlines ')'
    | TOPMARGIN '(' Zahl ')' { self->m_pScrollList->SetTopMargin($3); }
    | BOTTOMMARGIN '(' Zahl ')' { self->m_pScrollList->SetBottomMargin($3); }
    | LEFTMARGIN '(' Zahl ')' { self->m_pScrollList->SetLeftMargin($3); }
    | RIGHTMARGIN '(' Zahl ')' { self->m_pScrollList->SetRightMargin($3); }
    | ICONSPACING '(' Zahl ')' { self->m_pScrollList->SetIconSpacing($3); }
    | TREELIST { self->m_pScrollList->SetTreeList(true); }
    | SCROLLERY '(' scrollerlines ')'
    ;

colourlines: colourline | colourlines ',' colourline ;

colourline:
      INACTCOLOR '(' Farbe ')' { self->m_pColors->SetInactColor(static_cast<DWORD>($3)); }
    | ACTCOLOR '(' Farbe ')' { self->m_pColors->SetActColor(static_cast<DWORD>($3)); }
    | FOCUSCOLOR '(' Farbe ')' { self->m_pColors->SetFocusColor(static_cast<DWORD>($3)); }
    ;

bubblecolourlines: bubblecolourline | bubblecolourlines ',' bubblecolourline ;

bubblecolourline:
      BACKCOLOR '(' Farbe ')' { self->m_pScrollList->SetBubblebackColor($3); }
    | FRAMECOLOR '(' Farbe ')' { self->m_pScrollList->SetBubbleframeColor($3); }
    ;

scrollerlines: scrollerline | scrollerlines ',' scrollerline ;

scrollerline:
      BUTTON '(' String ')' { self->m_pScrollList->SetScrollerYButtonName(HandOver($3)); }
    | LEFT { self->m_pScrollList->SetScrollerYAlign(static_cast<DynaScrollList::Align>(0)); }
    | RIGHT { self->m_pScrollList->SetScrollerYAlign(static_cast<DynaScrollList::Align>(1)); }
    | TOPMARGIN '(' Zahl ')' { self->m_pScrollList->SetScrollerYTopMargin($3); }
    | BOTTOMMARGIN '(' Zahl ')' { self->m_pScrollList->SetScrollerYBottomMargin($3); }
    | LEFTMARGIN '(' Zahl ')' { self->m_pScrollList->SetScrollerYLeftMargin($3); }
    | RIGHTMARGIN '(' Zahl ')' { self->m_pScrollList->SetScrollerYRightMargin($3); }
    | TOP '(' { self->NewScrollerPics(0); } piclines ')'
    | TILE '(' { self->NewScrollerPics(1); } piclines ')'
    | BOTTOM '(' { self->NewScrollerPics(2); } piclines ')'
    ;

piclines: picline | piclines ',' picline ;

picline:
      INACTNAME '(' String ')' { self->m_pScrollerPics->SetInactPic(HandOver($3)); }
    | ACTNAME '(' String ')' { self->m_pScrollerPics->SetActPic(HandOver($3)); }
    | FOCUSNAME '(' String ')' { self->m_pScrollerPics->SetFocusPic(HandOver($3)); }
    ;

/* ---- Menus, menu entries, submenus ------------------------------------------ */

menuparams: menuparam | menuparams ',' menuparam ;

menuparam:
      TOPPICS '(' String ')' { self->m_pMenu->SetTopPics(HandOver($3), nullptr, nullptr); }
    | TOPPICS '(' String ',' String ',' String ')' { self->m_pMenu->SetTopPics(HandOver($3), HandOver($5), HandOver($7)); }
    | CENTERINACTPICS '(' String ')' { self->m_pMenu->SetCenterInactPics(HandOver($3), nullptr, nullptr); }
    | CENTERINACTPICS '(' String ',' String ',' String ')' { self->m_pMenu->SetCenterInactPics(HandOver($3), HandOver($5), HandOver($7)); }
    | CENTERACTPICS '(' String ')' { self->m_pMenu->SetCenterActPics(HandOver($3), nullptr, nullptr); }
    | CENTERACTPICS '(' String ',' String ',' String ')' { self->m_pMenu->SetCenterActPics(HandOver($3), HandOver($5), HandOver($7)); }
    | CENTERFOCUSPICS '(' String ')' { self->m_pMenu->SetCenterFocusPics(HandOver($3), nullptr, nullptr); }
    | CENTERFOCUSPICS '(' String ',' String ',' String ')' { self->m_pMenu->SetCenterFocusPics(HandOver($3), HandOver($5), HandOver($7)); }
    | BOTTOMPICS '(' String ')' { self->m_pMenu->SetBottomPics(HandOver($3), nullptr, nullptr); }
    | BOTTOMPICS '(' String ',' String ',' String ')' { self->m_pMenu->SetBottomPics(HandOver($3), HandOver($5), HandOver($7)); }
    | SEPARATORPICS '(' String ')' { self->m_pMenu->SetSeparatorPics(HandOver($3), nullptr, nullptr); }
    | SEPARATORPICS '(' String ',' String ',' String ')' { self->m_pMenu->SetSeparatorPics(HandOver($3), HandOver($5), HandOver($7)); }
    | POS '(' Zahl ',' Zahl ')' { self->m_pMenu->SetPosition($3, $5); }
    | POS '(' MOUSE_TOKEN ')' { self->m_pMenu->SetPosition(-1, -1); }
    | POS '(' BELOWMOUSE ')' { self->m_pMenu->SetPosition(-1, -2); }
    | ZORDER '(' Zahl ')' { self->m_pMenu->SetZOrder(static_cast<short>($3)); }
    | CLOSEDELAY '(' Zahl ')' { self->m_pMenu->SetCloseDelay($3); }
    | CONTEXTHELP '(' String ')' { self->m_pMenu->SetContexthelp(HandOver($3)); }
    | ENTRY '(' String ')' { self->m_pMenu->AddEntry(HandOver($3), false); }
    | ENTRY '(' String ',' CURRENT ')' { self->m_pMenu->AddEntry(HandOver($3), true); }
    | ENTRY '(' String ',' CURRENT '(' CALL '(' label ')' ')' ')' { self->m_pMenu->AddEntry(HandOver($3), *Take($9), nullptr); }
    | ENTRY '(' String ',' CURRENT '(' CALL '(' label ',' String ')' ')' ')' { self->m_pMenu->AddEntry(HandOver($3), *Take($9), HandOver($11)); }
    | CURRENT '(' String ')' { self->m_pMenu->SetCurrentEntry(HandOver($3)); }
    | SUBMENU '(' String ')' { self->m_pMenu->AddSubmenu(HandOver($3)); }
    | SEPARATOR { self->m_pMenu->AddSeparator(); }
    ;

menuentryparams: menuentryparam | menuentryparams ',' menuentryparam ;

menuentryparam:
      BUTTON '(' String ')' { self->m_pMenuEntry->SetButtonName(HandOver($3)); }
    | CLICK '(' { SEQ(self->m_pMenuEntry, SetClickSeq); } comseq ')'
    | CLICK '(' ')'
    | entryparam
    ;

submenuparams: submenuparam | submenuparams ',' submenuparam ;

submenuparam:
      entryparam
    | ARROW '(' String ')' { self->m_pSubmenu->SetArrow(HandOver($3)); }
    | ARROW '(' String ',' OFFSET_TOKEN '(' Zahl ')' ')' { self->m_pSubmenu->SetArrow(HandOver($3)); self->m_pSubmenu->SetArrowOffset($7); }
    | ARROW '(' String ',' OFFSET_TOKEN '(' Zahl ',' Zahl ')' ')' { self->m_pSubmenu->SetArrow(HandOver($3)); self->m_pSubmenu->SetArrowOffset($7, $9); }
    | CONTEXTHELP '(' String ')' { self->m_pSubmenu->SetContexthelp(HandOver($3)); }
    ;

entryparam:
      TEXT_TOKEN '(' textlines ')'
    | ICON_TOKEN '(' String { self->m_pMenuEntry->SetIcon(HandOver($3)); } iconoptions ')'
    | RIGHTSPACE '(' Zahl ')' { self->m_pMenuEntry->SetRightspace($3); }
    | ENABLED { self->m_pMenuEntry->SetEnabled(true); }
    | ENABLED '(' CALL '(' label ')' ')' { self->m_pMenuEntry->SetEnabled(*Take($5), nullptr); }
    | ENABLED '(' CALL '(' label ',' String ')' ')' { self->m_pMenuEntry->SetEnabled(*Take($5), HandOver($7)); }
    | DISABLED { self->m_pMenuEntry->SetEnabled(false); }
    ;

iconoptions: %empty
    | ',' iconswitch
    | ',' iconoffset
    | ',' iconoffset ',' iconswitch
    ;

iconoffset: OFFSET_TOKEN '(' Zahl ',' Zahl ')' { self->m_pMenuEntry->SetIconOffset($3, $5); } ;

iconswitch:
      ON_TOKEN { self->m_pMenuEntry->SetIconSwitch(true); }
    | ON_TOKEN '(' CALL '(' label ')' ')' { self->m_pMenuEntry->SetIconSwitch(*Take($5), nullptr); }
    | ON_TOKEN '(' CALL '(' label ',' String ')' ')' { self->m_pMenuEntry->SetIconSwitch(*Take($5), HandOver($7)); }
    | OFF_TOKEN { self->m_pMenuEntry->SetIconSwitch(false); }
    ;

textlines: textline | textlines ',' textline ;

textline:
      String { self->m_pMenuEntry->SetText(HandOver($1)); }
    | FONT_TOKEN '(' String { self->m_pMenuEntry->SetFont(HandOver($3)); } textcolours ')'
    | OFFSET_TOKEN '(' Zahl ',' Zahl ')' { self->m_pMenuEntry->SetTextOffset($3, $5); }
    | MAXLEN '(' Zahl ')' { self->m_pMenuEntry->SetMaxlen($3); }
    ;

textcolours: %empty
    | ',' textrgb
    | ',' textrgb ',' textdisabrgb
    | ',' textdisabrgb
    | ',' textdisabrgb ',' textrgb
    ;

textrgb: RGB_TOKEN '(' Zahl ',' Zahl ',' Zahl ')' { self->m_pMenuEntry->SetColor(static_cast<unsigned char>($3), static_cast<unsigned char>($5), static_cast<unsigned char>($7)); } ;

textdisabrgb: DISABRGB '(' Zahl ',' Zahl ',' Zahl ')' { self->m_pMenuEntry->SetDisabColor(static_cast<unsigned char>($3), static_cast<unsigned char>($5), static_cast<unsigned char>($7)); } ;

/* ---- Bubbles and groups ----------------------------------------------------- */

bubbleparams: bubbleparam | bubbleparams ',' bubbleparam ;

bubbleparam:
      BUBBLE '(' String ')' { self->Refer(RK::kProjectBubble, $3, pages::Of("BUBBLE", "bubble", self->m_pBubble->GetName()), @3); self->m_pBubble->SetBubble(HandOver($3)); }
    | POS '(' Zahl ',' Zahl ')' { self->m_pBubble->SetPos(static_cast<short>($3), static_cast<short>($5)); }
    | ZORDER '(' Zahl ')' { self->m_pBubble->SetZOrder(static_cast<short>($3)); }
    | GROUP '(' String ')' { self->m_pBubble->SetGroupName(HandOver($3)); }
    | GROUP '(' ')'
    ;

groupparams: groupparam | groupparams ',' groupparam ;

groupparam:
      POS '(' Zahl ',' Zahl ')' { self->m_pGroup->SetPos(static_cast<short>($3), static_cast<short>($5)); }
    | GROUP '(' String ',' String ')' { self->m_pGroup->SetFactorNames(HandOver($3), HandOver($5)); }
    | CHANGED '(' { SEQ(self->m_pGroup, SetChangedSequence); } comseq ')'
    | CHANGED '(' ')'
    | DRAGCHANGED '(' { SEQ(self->m_pGroup, SetDragChangedSequence); } comseq ')'
    | DRAGCHANGED '(' ')'
    ;

/* ---- Command sequences ------------------------------------------------------ */

comseq: command { self->Append(HandOver($1)); }
      | comseq ',' command { self->Append(HandOver($3)); }
      ;

command:
      CALL '(' label ')' { $$ = AT(new DynaCall(*Take($3)), @1); }
    | CALL '(' label ',' String ')' { auto* call = new DynaCall(*Take($3)); call->SetCallParm(HandOver($5)); $$ = AT(call, @1); }
    | GOSUB '(' label ')' { self->Refer(RK::kPage, *$3, "GOSUB", @3); $$ = AT(new DynaGosub(*Take($3), nullptr), @1); }
    | GOSUB '(' label ',' Name ')' { self->Refer(RK::kPage, *$3, "GOSUB", @3); $$ = AT(new DynaGosub(*Take($3), *Take($5)), @1); }
    | GOTO '(' label ')' { self->Refer(RK::kPage, *$3, "GOTO", @3); $$ = AT(new DynaGoto(*Take($3), nullptr), @1); }
    | GOTO '(' label ',' Name ')' { self->Refer(RK::kPage, *$3, "GOTO", @3); $$ = AT(new DynaGoto(*Take($3), *Take($5)), @1); }
    | RETURN { $$ = AT(new DynaReturn, @1); }
    | OBJECT '(' String ')' { self->Refer(RK::kObject, $3, "OBJECT", @3); $$ = AT(new DynaObjectCom(HandOver($3)), @1); }
    | '~' OBJECT '(' Name ')' { self->Refer(RK::kObject, *$4, "~OBJECT", @4); $$ = AT(new DynaKillObjectCom(*Take($4)), @1); }
    | STARTSOUND '(' String ')' { $$ = AT(new DynaStartSound(HandOver($3)), @1); }
    | STARTSOUND '(' String ',' LOOPED ')' { auto* c = new DynaStartSound(HandOver($3)); c->SetLooped(1); $$ = AT(c, @1); }
    | STARTSOUND '(' String ',' CHANNEL '(' Zahl ')' ')' { auto* c = new DynaStartSound(HandOver($3)); c->SetVolumeGroup(static_cast<short>($7)); $$ = AT(c, @1); }
    | STARTSOUND '(' String ',' CHANNEL '(' Zahl ')' ',' LOOPED ')' { auto* c = new DynaStartSound(HandOver($3)); c->SetLooped(1); c->SetVolumeGroup(static_cast<short>($7)); $$ = AT(c, @1); }
    | STARTSOUND '(' String ',' LOOPED ',' CHANNEL '(' Zahl ')' ')' { auto* c = new DynaStartSound(HandOver($3)); c->SetLooped(1); c->SetVolumeGroup(static_cast<short>($9)); $$ = AT(c, @1); }
    | STOPSOUND '(' String ')' { $$ = AT(new DynaStopSound(HandOver($3)), @1); }
    | BUTTON '(' String ')' { self->Refer(RK::kButton, $3, "BUTTON", @3); $$ = AT(new DynaButtonCom(HandOver($3)), @1); }
    | '~' BUTTON '(' Name ')' { self->Refer(RK::kButton, *$4, "~BUTTON", @4); $$ = AT(new DynaKillButtonCom(*Take($4)), @1); }
    | '~' MENU '(' String ')' { self->Refer(RK::kMenu, $4, "~MENU", @4); $$ = AT(new DynaKillMenuCom(HandOver($4)), @1); }
    | WAIT '(' Zahl ')' { $$ = AT(new DynaWait($3), @1); }
    | WAIT '(' SOUND '(' String ')' ')' { $$ = AT(new DynaWaitSound(HandOver($5)), @1); }
    | WAIT '(' SOUND '(' String ')' ',' CHANNEL '(' Zahl ')' ')' { auto* c = new DynaWaitSound(HandOver($5)); c->SetVolumeGroup(static_cast<short>($10)); $$ = AT(c, @1); }
    | WAIT '(' CALL '(' label ')' ')' { $$ = AT(new DynaWaitCall(*Take($5)), @1); }
    | WAIT '(' CALL '(' label ',' Name ')' ')' { auto* c = new DynaWaitCall(*Take($5)); c->SetCallParm(*Take($7)); $$ = AT(c, @1); }
    | DISABLEBUTTONS { $$ = AT(new DynaDisableButtons, @1); }
    | ENABLEBUTTONS { $$ = AT(new DynaEnableButtons, @1); }
    | DISABLE_TOKEN '(' String ')' { self->Refer(RK::kButton, $3, "DISABLE", @3); $$ = AT(new DynaDisableButton(HandOver($3)), @1); }
    | ENABLE_TOKEN '(' String ')' { self->Refer(RK::kButton, $3, "ENABLE", @3); $$ = AT(new DynaEnableButton(HandOver($3)), @1); }
    | DIALOG '(' Name ')' { self->Refer(RK::kDialog, *$3, "DIALOG", @3); $$ = AT(new DynaDialogCom(*Take($3)), @1); }
    | '~' DIALOG '(' Name ')' { self->Refer(RK::kDialog, *$4, "~DIALOG", @4); $$ = AT(new DynaKillDialogCom(*Take($4)), @1); }
    | RADIO '(' String ')' { self->Refer(RK::kRadio, $3, "RADIO", @3); $$ = AT(new DynaRadioCom(HandOver($3)), @1); }
    | '~' RADIO '(' Name ')' { self->Refer(RK::kRadio, *$4, "~RADIO", @4); $$ = AT(new DynaKillRadioCom(*Take($4)), @1); }
    | '~' EDITTEXT '(' Name ')' { self->Refer(RK::kEdit, *$4, "~EDITTEXT", @4); $$ = AT(new DynaKillEditCom(*Take($4)), @1); }
    | CONTINUE '(' Name ')' { $$ = AT(new DynaCont(*Take($3)), @1); }
    | STARTSINGLESTEP { $$ = AT(new DynaStartSingleStep, @1); }
    | STOPSINGLESTEP { $$ = AT(new DynaStopSingleStep, @1); }
    | SINGLESTEP { $$ = AT(new DynaSingleStep, @1); }
    | CANCEL '(' IN_TOKEN ')' { $$ = AT(self->NewCancel(DynaSeq::kMouseIn), @1); }
    | CANCEL '(' CLICK ')' { $$ = AT(self->NewCancel(DynaSeq::kClick), @1); }
    | RIGHT CANCEL '(' CLICK ')' { $$ = AT(self->NewCancel(DynaSeq::kRightClick), @1); }
    | '~' CANCEL '(' IN_TOKEN ')' { $$ = AT(new DynaKillCancel(DynaSeq::kMouseIn), @1); }
    | BUBBLE '(' String { self->Refer(RK::kBubble, $3, "BUBBLE", @3); self->NewBubbleCom(HandOver($3), @1); } bubblelines ')' { $$ = nullptr; }
    | '~' BUBBLE '(' String ')' { self->Refer(RK::kBubble, $4, "~BUBBLE", @4); $$ = AT(new DynaKillBubbleCom(HandOver($4)), @1); }
    | CURSOR '(' String ')' { self->Refer(RK::kCursor, $3, "CURSOR", @3); $$ = AT(new DynaCursorCom(HandOver($3)), @1); }
    | HELP_TOKEN '(' String ')' { $$ = AT(new DynaHelpCom(HandOver($3)), @1); }
    | HELP_TOKEN '(' ')' { $$ = AT(new DynaHelpCom(nullptr), @1); }
    | TEXT_TOKEN '(' Name ',' String ')' { self->Refer(RK::kText, *$3, "TEXT", @3); $$ = AT(new DynaTextCom(*Take($3), HandOver($5)), @1); }
    | MENU '(' String ')' { self->Refer(RK::kMenu, $3, "MENU", @3); $$ = AT(new DynaMenuCom(HandOver($3)), @1); }
    | EDITTEXT '(' String ')' { self->Refer(RK::kEdit, $3, "EDITTEXT", @3); $$ = AT(new DynaEditCom(HandOver($3)), @1); }
    ;

bubblelines: %empty
    | bubblelines ',' String { self->AddBubbleLine(HandOver($3), 0, 0); }
    | bubblelines ',' String '(' Zahl ',' Zahl ')' { self->AddBubbleLine(HandOver($3), static_cast<short>($5), static_cast<short>($7)); }
    ;

/* ---- Values ----------------------------------------------------------------- */

Name: NAME
    | dq
    | Name NAME { $$ = HandOver($1); *$$ += *Take($2); }
    | Name dq   { $$ = HandOver($1); *$$ += *Take($2); }
    ;

dq: '"' <name>{ $$ = new CObString; } chars '"' { $$ = HandOver($2); }
  ;

chars: %empty
     | chars STRINGCHAR { grammar::AppendChar(*$<name>0, $2); }
     | chars STRINGRUN { *$<name>0 += *Take($2); }
     ;

labelmode: %empty { self->Begin(3); } ;

label: labelmode LABEL { $$ = HandOver($2); } ;

StringNoCall:
      Name { $$ = grammar::Plain(HandOver($1)); }
    | LOCAL '(' Name ')' { $$ = self->Local(HandOver($3), @3); }
    | CALL '(' label ')' '=' choices { $$ = self->Choice(HandOver($3), nullptr, HandOver($6)); }
    | CALL '(' label ',' String ')' '=' choices { $$ = self->Choice(HandOver($3), HandOver($5), HandOver($8)); }
    ;

String:
      StringNoCall
    | CALL '(' label ')' { $$ = self->Proc(HandOver($3), nullptr); }
    | CALL '(' label ',' String ')' { $$ = self->Proc(HandOver($3), HandOver($5)); }
    ;

choices: Name { $$ = grammar::NewChoices(HandOver($1)); }
    | choices '|' Name { $$ = HandOver($1); grammar::AddChoice($$, HandOver($3)); }
    ;

Zahl: Produkt
    | Zahl '+' Produkt { $$ = grammar::Wrap(static_cast<int64_t>($1) + $3); }
    | Zahl '-' Produkt { $$ = grammar::Wrap(static_cast<int64_t>($1) - $3); }
    ;

Produkt: Klammer
    | Produkt '*' Klammer { $$ = grammar::Wrap(static_cast<int64_t>($1) * $3); }
    | Produkt '/' Klammer {
          if ($3 == 0) {
              grammar::Report(self, (self->At(@3.first_line) + "Error: Division by zero in source file\n").c_str());
              YYABORT;
          }
          $$ = grammar::Wrap(static_cast<int64_t>($1) / $3);
      }
    ;

Klammer: ZAHL
    | '(' Zahl ')' { $$ = $2; }
    | '-' ZAHL { $$ = grammar::Wrap(-static_cast<int64_t>($2)); }
    | '-' '(' Zahl ')' { $$ = grammar::Wrap(-static_cast<int64_t>($3)); }
    ;

Farbe: RGB_TOKEN '(' Zahl ',' Zahl ',' Zahl ')' { $$ = grammar::Colour($3, $5, $7, 0); }
    | RGBA_TOKEN '(' Zahl ',' Zahl ',' Zahl ',' Zahl ')' { $$ = grammar::Colour($3, $5, $7, $9); }
    ;

%%

// The detailed message: the token found as the person wrote it, and the
// tokens the parser could take there, as they are written.
std::string pgfound_text(void* scanner, bool endOfInput, bool unknown);

static int yyreport_syntax_error(const yypcontext_t* context, pages* self, void* scanner) {
    if (self->HasFatal()) return 0;  // the scanner stopped the parse; yyparse raises it
    yysymbol_kind_t kinds[YYNTOKENS];
    const int count = yypcontext_expected_tokens(context, kinds, YYNTOKENS);
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        std::string text = grammar::TokenText(yysymbol_name(kinds[i]));
        if (!text.empty()) expected.push_back(std::move(text));
    }
    const yysymbol_kind_t found = yypcontext_token(context);
    const bool unknown = found == YYSYMBOL_YYUNDEF;
    self->SyntaxError(*yypcontext_location(context), expected, pgfound_text(scanner, found == YYSYMBOL_YYEOF, unknown),
                      unknown);
    return 0;
}

int pglex_init_extra(pages* self, void** scanner);
int pglex_destroy(void* scanner);

int pages::RunGrammar() {
    TakeRestart();
    m_References.clear();
    const int result = grammar::Run(this, ::pgparse, [this](pages* self, void** scanner) {
        const int result = pglex_init_extra(self, scanner);
        m_pScanner = *scanner;
        return result;
    }, [this](void* scanner) {
        m_pScanner = nullptr;
        pglex_destroy(scanner);
    });
    // A page whose script stopped early lacks the declarations after the
    // error: what its commands name on the page is not checked.
    if (ReferenceCheck* check = ReferenceCheck::Current()) {
        for (ReferenceCheck::Reference& reference : m_References) {
            if (result == 0 || !ReferenceCheck::IsPageLocal(reference.kind)) check->Refer(std::move(reference));
        }
    }
    m_References.clear();
    return result;
}
