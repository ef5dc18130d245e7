/* The string-table grammar: labels with their translations. */
%code top {
// Included before the parser renames its functions, so that the classes
// keep their own member names.
#include <cstring>
#include <vector>

#include "Sources/CObString.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/grammars/GrammarSupport.h"
#include "VodororDLL/runtime/project/LocString.h"
}

%code requires {
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "Sources/CObString.h"
#define STLTYPE_IS_TRIVIAL 1
#define STSTYPE_IS_TRIVIAL 1
}

%code {
int stlex(STSTYPE* value, STLTYPE* location, void* scanner);
static void sterror(STLTYPE*, strings* self, void*, const char* text) { grammar::Report(self, text); }
#define YYINITDEPTH 200
#define YYMAXDEPTH 500
// Every value an action keeps, passes on or frees leaves its stack slot
// through these (GrammarSupport.h).
using grammar::HandOver;
using grammar::Take;
}

%define api.prefix {st}
%define api.pure full
%define api.location.type {Parse::SourceLocation}
%define parse.error custom
// The tokens a message lists are those the parser could really take: no
// default reduction runs before a token is known to fit.
%define parse.lac full
%locations
%parse-param {strings* self} {void* scanner}
%lex-param {void* scanner}

%union {
    CObString* name;
    char ch;
}

%token <name> NAME
%token ENGLISH FRENCH GERMAN ITALIAN SPANISH PORTUGUESE DUTCH
%token ENDOFFILE_TOKEN
%token <name> LABEL
%token <ch> STRINGCHAR
%token FATAL_TOKEN
// A run of plain characters in a double-quoted string (one token for many
// STRINGCHARs); left out of the expected tokens of messages.
%token <name> STRINGRUN

%type <name> Name dq

%destructor { delete $$; } <name>

%%

goal: entries ENDOFFILE_TOKEN ;

entries: %empty
       | entries entry
       ;

entry: LABEL '=' {
           self->LabelDefined(*$1, @1);
           auto* string = new LocString(*Take($1));
           self->AddString(string);
           self->m_pCurrent = string;
       } translations ';'
     ;

translations: translation
            | translations ',' translation
            ;

translation: ENGLISH '(' Name ')'    { self->m_pCurrent->SetEnglish(*Take($3)); }
           | FRENCH '(' Name ')'     { self->m_pCurrent->SetFrench(*Take($3)); }
           | GERMAN '(' Name ')'     { self->m_pCurrent->SetGerman(*Take($3)); }
           | ITALIAN '(' Name ')'    { self->m_pCurrent->SetItalian(*Take($3)); }
           | SPANISH '(' Name ')'    { self->m_pCurrent->SetSpanish(*Take($3)); }
           | PORTUGUESE '(' Name ')' { self->m_pCurrent->SetPortuguese(*Take($3)); }
           | DUTCH '(' Name ')'      { self->m_pCurrent->SetDutch(*Take($3)); }
           ;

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

%%

// The detailed message: the token found as the person wrote it, and the
// tokens the parser could take there, as they are written.
std::string stfound_text(void* scanner, bool endOfInput, bool unknown);

static int yyreport_syntax_error(const yypcontext_t* context, strings* self, void* scanner) {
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
    self->SyntaxError(*yypcontext_location(context), expected, stfound_text(scanner, found == YYSYMBOL_YYEOF, unknown),
                      unknown);
    return 0;
}

int stlex_init_extra(strings* self, void** scanner);
int stlex_destroy(void* scanner);

int strings::RunGrammar() {
    TakeRestart();
    return grammar::Run(this, ::stparse, stlex_init_extra, stlex_destroy);
}
