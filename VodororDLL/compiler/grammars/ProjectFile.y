/* The project-file grammar: definitions of the project, its base objects,
   fonts, text fields, cursors and bubbles. */
%code top {
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/compiler/ProjectFileParser.h"
#include "VodororDLL/compiler/grammars/GrammarSupport.h"
}

%code requires {
#include <string>
#include "VodororDLL/compiler/ProjectFileParser.h"
#define PJLTYPE_IS_TRIVIAL 1
#define PJSTYPE_IS_TRIVIAL 1
}

%code {
int pjlex(PJSTYPE* value, PJLTYPE* location, void* scanner);
static void pjerror(PJLTYPE*, projekte* self, void*, const char* text) { grammar::Report(self, text); }
#define YYINITDEPTH 200
#define YYMAXDEPTH 20000
// Every name an action keeps or frees leaves its stack slot through Take
// (GrammarSupport.h).
using grammar::Take;
// A name that must be present: otherwise the parse ends with a message
// naming the keyword.
// The names of the rule are taken first, so that none is left behind.
#define NEED(name, keyword) do { if (!(name)) { self->MissingName(keyword); YYABORT; } } while (0)
}

%define api.prefix {pj}
%define api.pure full
%define api.location.type {Parse::SourceLocation}
%define parse.error custom
// The tokens a message lists are those the parser could really take: no
// default reduction runs before a token is known to fit.
%define parse.lac full
%locations
%parse-param {projekte* self} {void* scanner}
%lex-param {void* scanner}
%expect 0

%union {
    std::string* name;  // null: an absent name ("")
    short num;
}

%token <name> NAME
%token <num> ZAHL
%token PROJECT FILENAME BASEOBJECT SCRIPT PATH DESTDIR FLAG WEIGHT FONT_TOKEN PREFIX SIZE_TOKEN COLOR_TOKEN
%token MULTI SINGLECASE TEXTFIELD FIELD CENTER RIGHT LEFT OFFSET CURSOR ACTIVE INACTIVE FOCUS PAGE_TOKEN
%token LIBRARY LIBRARY16 STRINGS FIRSTPAGE HOTSPOT BOX BUBBLE SEQUENCE TODIESEQUENCE TEXTDELAY TEXT_TOKEN
%token MAXWIDTH SCALE LOADONDEMAND NODITHER MASKTOLERANCE MASKMODE ALPHACHANNEL SEPARATEMASK JPEGQUALITY
%token LOW MED HIGH OFF ASCENT DESCENT LINESPACING
// An input that could not be read (no rule takes it).
%token FATAL_TOKEN

%type <num> quality align

%destructor { delete $$; } <name>

%%

goal: definitions YYEOF { self->SetData(); } ;

definitions: %empty
           | definitions definition { self->m_bDefinitions = true; }
           ;

definition: PROJECT '(' NAME ')' '=' { const auto n3 = Take($3); NEED(n3, "PROJECT"); self->ProjectHead(*n3); } project_items
          | BASEOBJECT '(' NAME ')' '=' { const auto n3 = Take($3); NEED(n3, "BASEOBJECT"); self->Defined("BASEOBJECT", *n3, @3.first_line); self->BaseObjectHead(*n3); } object_items
          | FONT_TOKEN '(' NAME ')' '=' { const auto n3 = Take($3); NEED(n3, "FONT"); self->Defined("FONT", *n3, @3.first_line); self->NoteLine("FONT DEFINITION", *n3, @3.first_line); self->FontHead(*n3); } font_items
          | TEXTFIELD '(' NAME ')' '=' { const auto n3 = Take($3); NEED(n3, "TEXTFIELD"); self->Defined("TEXTFIELD", *n3, @3.first_line); self->NoteLine("TEXTFIELD DEFINITION", *n3, @3.first_line); self->TextFieldHead(*n3); } textfield_items
          | CURSOR '(' NAME ')' '=' { const auto n3 = Take($3); NEED(n3, "CURSOR"); self->Defined("CURSOR", *n3, @3.first_line); self->NoteLine("CURSOR DEFINITION", *n3, @3.first_line); self->CursorHead(*n3); } cursor_items
          | BUBBLE '(' NAME ')' '=' { const auto n3 = Take($3); NEED(n3, "BUBBLE"); self->Defined("BUBBLE", *n3, @3.first_line); self->NoteLine("BUBBLE DEFINITION", *n3, @3.first_line); self->BubbleHead(*n3); } bubble_items
          ;

project_items: project_item
             | project_items ',' project_item
             ;

project_item: FILENAME '(' NAME ')'   { const auto n3 = Take($3); NEED(n3, "FILENAME"); self->SetFilename(*n3); }
            | PATH '(' NAME ')'       { const auto n3 = Take($3); NEED(n3, "PATH"); self->AddFilePath(*n3); }
            | DESTDIR '(' NAME ')'    { const auto n3 = Take($3); NEED(n3, "DESTDIR"); self->SetDestDir(*n3); }
            | FONT_TOKEN '(' NAME ')' { const auto n3 = Take($3); NEED(n3, "FONT"); self->NoteLine("FONT", *n3, @3.first_line); self->m_FontNames.push_back(*n3); }
            | TEXTFIELD '(' NAME ')'  { const auto n3 = Take($3); NEED(n3, "TEXTFIELD"); self->NoteLine("TEXTFIELD", *n3, @3.first_line); self->m_TextFieldNames.push_back(*n3); }
            | CURSOR '(' NAME ')'     { const auto n3 = Take($3); NEED(n3, "CURSOR"); self->NoteLine("CURSOR", *n3, @3.first_line); self->m_CursorNames.push_back(*n3); }
            | BUBBLE '(' NAME ')'     { const auto n3 = Take($3); NEED(n3, "BUBBLE"); self->NoteLine("BUBBLE", *n3, @3.first_line); self->m_BubbleNames.push_back(*n3); }
            | PAGE_TOKEN '(' NAME ')' { const auto n3 = Take($3); NEED(n3, "PAGE"); self->AddPage(*n3); }
            | STRINGS '(' NAME ')'    { const auto n3 = Take($3); NEED(n3, "STRINGS"); self->AddStringFile(*n3); }
            | BASEOBJECT '(' NAME ')' { const auto n3 = Take($3); NEED(n3, "BASEOBJECT"); self->m_BaseObjectFiles.push_back(*n3); }
            | LIBRARY '(' NAME ',' NAME ')' {
                  const auto a = Take($3);
                  const auto b = Take($5);
                  NEED(a, "LIBRARY"); NEED(b, "LIBRARY");
                  self->AddLibrary(*a, *b, *a, *b);
              }
            | LIBRARY '(' NAME ',' NAME ',' NAME ',' NAME ')' {
                  const auto a = Take($3);
                  const auto b = Take($5);
                  const auto c = Take($7);
                  const auto d = Take($9);
                  NEED(a, "LIBRARY"); NEED(b, "LIBRARY"); NEED(c, "LIBRARY"); NEED(d, "LIBRARY");
                  self->AddLibrary(*a, *b, *c, *d);
              }
            | LIBRARY16 '(' NAME ')'  { const auto n3 = Take($3); NEED(n3, "LIBRARY16"); self->AddLibrary16(*n3); }
            | FIRSTPAGE '(' NAME ')'  { const auto n3 = Take($3); NEED(n3, "FIRSTPAGE"); self->Refer(ReferenceCheck::Kind::kPage, *n3, "FIRSTPAGE", @3.first_line); self->SetFirstPage(*n3); }
            | MASKMODE '(' ALPHACHANNEL ')' { self->SetProjectUndoAntialiasing(0); }
            | MASKMODE '(' SEPARATEMASK ')' { self->SetProjectUndoAntialiasing(1); }
            | JPEGQUALITY '(' quality ')'   { self->SetProjectJPegQuality($3); }
            ;

quality: LOW  { $$ = 30; }
       | MED  { $$ = 60; }
       | HIGH { $$ = 90; }
       | OFF  { $$ = -1; }
       | ZAHL
       ;

align: LEFT   { $$ = 0; }
     | CENTER { $$ = 1; }
     | RIGHT  { $$ = 2; }
     ;

object_items: object_item
            | object_items ',' object_item
            ;

object_item: '{' { self->BeginPicture(); } NAME ',' NAME picture_parameters '}' {
                 const auto name = Take($3);
                 const auto file = Take($5);
                 NEED(name, "picture");
                 self->NotePictureLine(*name, file.get(), @1.first_line);
                 self->EndPicture(*name, file.get());
             }
           | SCRIPT '(' NAME ')'           { const auto file = Take($3); self->SetScript(file.get()); }
           | MASKMODE '(' ALPHACHANNEL ')' { self->SetObjectUndoAntialiasing(0); }
           | MASKMODE '(' SEPARATEMASK ')' { self->SetObjectUndoAntialiasing(1); }
           | JPEGQUALITY '(' quality ')'   { self->SetObjectJPegQuality($3); }
           | FILENAME '(' NAME ')'         { const auto n3 = Take($3); NEED(n3, "FILENAME"); self->SetObjectFileName(*n3); }
           ;

picture_parameters: %empty
                  | picture_parameters ',' picture_parameter
                  ;

picture_parameter: NAME                            { const auto mask = Take($1); self->m_pPicParm->mask = mask ? mask->c_str() : ""; }
                 | MULTI                           { self->m_pPicParm->multi = 1; }
                 | WEIGHT '(' ZAHL ')'             { self->m_pPicParm->weight = $3; }
                 | HOTSPOT '(' ZAHL ',' ZAHL ')'   {
                       self->m_pPicParm->hotspotGiven = 1;
                       self->m_pPicParm->hotspotX = $3;
                       self->m_pPicParm->hotspotY = $5;
                   }
                 | BOX '(' ZAHL ',' ZAHL ')'       {
                       self->m_pPicParm->boxGiven = 1;
                       self->m_pPicParm->boxWidth = $3;
                       self->m_pPicParm->boxHeight = $5;
                   }
                 | SCALE '(' ZAHL ')'              { self->m_pPicParm->scale = $3; }
                 | LOADONDEMAND                    { self->m_pPicParm->loadOnDemand = 1; }
                 | NODITHER                        { self->m_pPicParm->noDither = 1; }
                 | MASKTOLERANCE '(' ZAHL ')'      { self->m_pPicParm->maskTolerance = $3; }
                 | MASKMODE '(' ALPHACHANNEL ')'   { self->m_pPicParm->undoAntialiasing = 0; }
                 | MASKMODE '(' SEPARATEMASK ')'   { self->m_pPicParm->undoAntialiasing = 1; }
                 | JPEGQUALITY '(' quality ')'     { self->m_pPicParm->jpegQuality = $3; }
                 ;

font_items: font_item
          | font_items ',' font_item
          ;

font_item: BASEOBJECT '(' NAME ')' { const auto n3 = Take($3); NEED(n3, "BASEOBJECT"); self->NoteLine("FONT BASEOBJECT", static_cast<const char*>(self->m_pFont->name), @3.first_line); self->m_pFont->baseObject = n3->c_str(); }
         | PREFIX '(' NAME ')'     { const auto n3 = Take($3); NEED(n3, "PREFIX"); self->m_pFont->prefix = n3->c_str(); }
         | SINGLECASE              { self->m_pFont->singleCase = 1; }
         | COLOR_TOKEN '(' ZAHL ',' ZAHL ',' ZAHL ')' {
               self->m_pFont->colour = static_cast<uint32_t>(($3 & 0xFF) | (($5 & 0xFF) << 8) | (($7 & 0xFF) << 16));
           }
         | ASCENT '(' ZAHL ')'      { self->m_pFont->ascent = $3; }
         | DESCENT '(' ZAHL ')'     { self->m_pFont->descent = $3; }
         | LINESPACING '(' ZAHL ')' { self->m_pFont->lineSpacing = $3; }
         ;

textfield_items: textfield_item
               | textfield_items ',' textfield_item
               ;

textfield_item: BASEOBJECT '(' NAME ')' { const auto n3 = Take($3); NEED(n3, "BASEOBJECT"); self->NoteLine("TEXTFIELD BASEOBJECT", static_cast<const char*>(self->m_pTextField->name), @3.first_line); self->m_pTextField->baseObject = n3->c_str(); }
              | OFFSET '(' ZAHL ',' ZAHL ')' {
                    self->m_pTextField->offsetX = $3;
                    self->m_pTextField->offsetY = $5;
                }
              | align { self->m_pTextField->alignment = $1; }
              | FIELD '(' NAME ',' ZAHL ',' ZAHL ')' {
                    const auto n3 = Take($3); NEED(n3, "FIELD");
                    self->m_pTextField->fields.push_back(std::make_unique<TextFieldFieldPlus>(n3->c_str(), $5, $7));
                }
              ;

cursor_items: cursor_item
            | cursor_items ',' cursor_item
            ;

cursor_item: INACTIVE '(' NAME ')'          { const auto n3 = Take($3); NEED(n3, "INACTIVE"); self->ReferCursorPicture(*n3, "INACTIVE", @3.first_line); self->m_pCursor->inactive = n3->c_str(); }
           | ACTIVE '(' NAME ')'            { const auto n3 = Take($3); NEED(n3, "ACTIVE"); self->ReferCursorPicture(*n3, "ACTIVE", @3.first_line); self->m_pCursor->active = n3->c_str(); }
           | RIGHT ACTIVE '(' NAME ')'      { const auto n4 = Take($4); NEED(n4, "ACTIVE"); self->ReferCursorPicture(*n4, "RIGHT ACTIVE", @4.first_line); self->m_pCursor->rightActive = n4->c_str(); }
           | RIGHT LEFT ACTIVE '(' NAME ')' { const auto n5 = Take($5); NEED(n5, "ACTIVE"); self->ReferCursorPicture(*n5, "RIGHT LEFT ACTIVE", @5.first_line); self->m_pCursor->rightLeftActive = n5->c_str(); }
           | FOCUS '(' NAME ')'             { const auto n3 = Take($3); NEED(n3, "FOCUS"); self->ReferCursorPicture(*n3, "FOCUS", @3.first_line); self->m_pCursor->focus = n3->c_str(); }
           | OFFSET '(' ZAHL ',' ZAHL ')'   {
                 self->m_pCursor->offsetX = $3;
                 self->m_pCursor->offsetY = $5;
             }
           ;

bubble_items: bubble_item
            | bubble_items ',' bubble_item
            ;

bubble_item: SEQUENCE '(' NAME ')'      { const auto n3 = Take($3); NEED(n3, "SEQUENCE"); self->ReferBubbleSequence(*n3, "SEQUENCE", @3.first_line); self->m_pBubble->sequence = n3->c_str(); }
           | TODIESEQUENCE '(' NAME ')' { const auto n3 = Take($3); NEED(n3, "TODIESEQUENCE"); self->ReferBubbleSequence(*n3, "TODIESEQUENCE", @3.first_line); self->m_pBubble->toDieSequence = n3->c_str(); }
           | TEXTDELAY '(' ZAHL ')'     { self->m_pBubble->textDelay = $3; }
           | TEXT_TOKEN '(' NAME ',' ZAHL ',' ZAHL ',' align ')' {
                 const auto n3 = Take($3); NEED(n3, "TEXT");
                 self->m_pBubble->lines.push_back(std::make_unique<BubbleLinePlus>(n3->c_str(), $5, $7, $9, 0));
             }
           | TEXT_TOKEN '(' NAME ',' ZAHL ',' ZAHL ',' align ',' MAXWIDTH '(' ZAHL ')' ')' {
                 const auto n3 = Take($3); NEED(n3, "TEXT");
                 self->m_pBubble->lines.push_back(std::make_unique<BubbleLinePlus>(n3->c_str(), $5, $7, $9, $13));
             }
           ;

%%

// The detailed message: the token found as the person wrote it, and the
// tokens the parser could take there, as they are written.
std::string pjfound_text(void* scanner, bool endOfInput, bool unknown);

static int yyreport_syntax_error(const yypcontext_t* context, projekte* self, void* scanner) {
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
    self->SyntaxError(*yypcontext_location(context), expected, pjfound_text(scanner, found == YYSYMBOL_YYEOF, unknown),
                      unknown);
    return 0;
}

int pjlex_init_extra(projekte* self, void** scanner);
int pjlex_destroy(void* scanner);

int RunProjectFileGrammar(projekte* self) { return grammar::Run(self, ::pjparse, pjlex_init_extra, pjlex_destroy); }
