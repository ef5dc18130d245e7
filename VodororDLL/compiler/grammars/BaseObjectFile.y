/* The base-object-file grammar: one base object with its pictures. */
%code top {
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/compiler/BaseObjectFileParser.h"
#include "VodororDLL/compiler/grammars/GrammarSupport.h"
}

%code requires {
#include <string>
#include "VodororDLL/compiler/BaseObjectFileParser.h"
#define BOLTYPE_IS_TRIVIAL 1
#define BOSTYPE_IS_TRIVIAL 1
}

%code {
int bolex(BOSTYPE* value, BOLTYPE* location, void* scanner);
static void boerror(BOLTYPE*, basisobjekte* self, void*, const char* text) { grammar::Report(self, text); }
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

%define api.prefix {bo}
%define api.pure full
%define api.location.type {Parse::SourceLocation}
%define parse.error custom
// The tokens a message lists are those the parser could really take: no
// default reduction runs before a token is known to fit.
%define parse.lac full
%locations
%parse-param {basisobjekte* self} {void* scanner}
%lex-param {void* scanner}
%expect 0

%union {
    std::string* name;  // null: an absent name ("")
    short num;
}

%token <name> NAME
%token <num> ZAHL
%token FILENAME BASEOBJECT SCRIPT PATH DESTDIR WEIGHT HOTSPOT BOX SCALE LOADONDEMAND NODITHER MASKTOLERANCE
%token MASKMODE ALPHACHANNEL SEPARATEMASK JPEGQUALITY LOW MED HIGH OFF
// An input that could not be read (no rule takes it).
%token FATAL_TOKEN

%type <num> quality

%destructor { delete $$; } <name>

%%

goal: file YYEOF { self->SetData(); } ;

file: BASEOBJECT '(' NAME ')' '=' { const auto n3 = Take($3); NEED(n3, "BASEOBJECT"); self->BaseObjectHead(*n3); } lines ;

lines: line
     | lines ',' line
     ;

line: '{' { self->BeginPicture(); } NAME ',' NAME picture_parameters '}' {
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
    | FILENAME '(' NAME ')'         { const auto n3 = Take($3); NEED(n3, "FILENAME"); self->SetFileName(*n3); }
    | PATH '(' NAME ')'             { const auto n3 = Take($3); NEED(n3, "PATH"); self->AddFilePath(*n3); }
    | DESTDIR '(' NAME ')'          { const auto n3 = Take($3); NEED(n3, "DESTDIR"); self->SetDestDir(*n3); }
    ;

picture_parameters: %empty
                  | picture_parameters ',' picture_parameter
                  ;

picture_parameter: NAME                            { const auto mask = Take($1); self->m_pPicParm->mask = mask ? mask->c_str() : ""; }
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

quality: LOW  { $$ = 30; }
       | MED  { $$ = 60; }
       | HIGH { $$ = 90; }
       | OFF  { $$ = -1; }
       | ZAHL
       ;

%%

// The detailed message: the token found as the person wrote it, and the
// tokens the parser could take there, as they are written.
std::string bofound_text(void* scanner, bool endOfInput, bool unknown);

static int yyreport_syntax_error(const yypcontext_t* context, basisobjekte* self, void* scanner) {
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
    self->SyntaxError(*yypcontext_location(context), expected, bofound_text(scanner, found == YYSYMBOL_YYEOF, unknown),
                      unknown);
    return 0;
}

int bolex_init_extra(basisobjekte* self, void** scanner);
int bolex_destroy(void* scanner);

int RunBaseObjectFileGrammar(basisobjekte* self) { return grammar::Run(self, ::boparse, bolex_init_extra, bolex_destroy); }
