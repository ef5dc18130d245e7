/* The sequence-script grammar: named sequences (frame controls of node
   trees by movement direction) and named motion paths of one base object. */
%code top {
// Included before the parser renames its functions, so that the classes
// keep their own member names.
#include <exception>
#include <utility>
#include <vector>

#include "Sources/CObString.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/compiler/grammars/GrammarSupport.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"
#include "VodororDLL/runtime/conditions/SoundConditions.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/paths/MouseIPaths.h"
#include "VodororDLL/runtime/paths/RandIPath.h"
#include "VodororDLL/runtime/paths/SplineIPath.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/CallbackNode.h"
#include "VodororDLL/runtime/sequences/ContinueNodes.h"
#include "VodororDLL/runtime/sequences/JumpNodes.h"
#include "VodororDLL/runtime/sequences/SoundNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
}

%code requires {
#include <cstdint>
#include <vector>

#include "Sources/CObString.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"

class ConditionControl;
class IPath;
class Node;
class PathNode;
class Value;
#define SQLTYPE_IS_TRIVIAL 1
#define SQSTYPE_IS_TRIVIAL 1
}

%code {
int sqlex(SQSTYPE* value, SQLTYPE* location, void* scanner);
static void sqerror(SQLTYPE*, sequenzen* self, void*, const char* text) { grammar::Report(self, text); }
#define YYINITDEPTH 200
#define YYMAXDEPTH 20000

// Every value an action keeps, passes on or frees leaves its stack slot
// through these (GrammarSupport.h).
using grammar::HandOver;
using grammar::Take;
// An action that may raise an exception: the parse is ended cleanly and the
// exception raised again once the parser has returned.
#define GUARD(statement)                                  \
    try {                                                 \
        statement;                                        \
    } catch (...) {                                       \
        self->Defer(std::current_exception());            \
        YYABORT;                                          \
    }
// The form needs a name: an absent one ends the parse (the rule's other
// objects, given as further arguments by their stack slots, are freed
// first: the parser frees nothing of a rule whose action ends the parse).
#define NEED(name, keyword, location, ...)                          \
    if (!self->HasName(name, keyword, location)) {                  \
        grammar::KillAll(__VA_ARGS__);                              \
        YYABORT;                                                    \
    }

namespace grammar {

template <typename... Slots>
void KillAll(Slots&... slots) {
    (DObject::Kill(HandOver(slots)), ...);
}

inline void KillNodes(std::vector<Node*>* nodes) {
    if (nodes == nullptr) return;
    for (Node* node : *nodes) DObject::Kill(node);
    delete nodes;
}

// The mask of a direction: bit (n mod 32).
inline int32_t Direction(int32_t n) { return static_cast<int32_t>(uint32_t{1} << (static_cast<uint32_t>(n) % 32)); }

// The directions from a to b (mod 32), going on past 31 to 0; equal ends
// cover every direction.
inline int32_t Directions(int32_t a, int32_t b) {
    const uint32_t first = static_cast<uint32_t>(a) % 32;
    const uint32_t last = static_cast<uint32_t>(b) % 32;
    if (first == last) return -1;
    uint32_t mask = 0;
    for (uint32_t d = first;; d = (d + 1) % 32) {
        mask |= uint32_t{1} << d;
        if (d == last) break;
    }
    return static_cast<int32_t>(mask);
}

inline int32_t Negate(int32_t n) { return Wrap(-static_cast<int64_t>(n)); }

}  // namespace grammar
}

%define api.prefix {sq}
%define api.pure full
%define api.location.type {Parse::SourceLocation}
%define parse.error custom
// The tokens a message lists are those the parser could really take: no
// default reduction runs before a token is known to fit.
%define parse.lac full
%locations
%parse-param {sequenzen* self} {void* scanner}
%lex-param {void* scanner}
%expect 0

%union {
    int32_t num;
    double real;
    CObString* name;
    Node* node;
    std::vector<Node*>* nodes;
    ConditionControl* cond;
    Value* value;
    PathNode* loc;
    IPath* path;
}

%token <name> NAME
%token SEQ
%token RAND
%token REPEAT
%token GOTO
%token GOSUB
%token START
%token SET
%token CONTINUE
%token FATHER
%token DIE
%token UNCHAIN
%token SOUND
%token STARTSOUND
%token STOPSOUND
%token RELATIVE_TOKEN
%token PATH
%token WAIT
%token MOUSE
%token INTOKEN
%token OUTTOKEN
%token RECTTOKEN
%token PIXEL
%token TYPUS
%token GRAV
%token LINEAR
%token SPLINE
%token KEYBOARD
%token JOYSTICK
%token IMMED
%token DEST
%token ABSOLUTE_TOKEN
%token INISPEED
%token SPEEDVAR
%token ACCELLERATE
%token ACCELVAR
%token DIRVAR
%token DIRKEEP
%token MAXSPEED
%token INIPOS
%token INIDIR
%token CURRENT
%token NOSTOP
%token TIMER
%token CALLBACK_TOKEN
%token VOL
%token TIMEBASE
%token OFFSET
%token RELATIVEZORDER
%token AND_TOKEN
%token <real> FZAHL
%token <num> ZAHL
%token <name> LABEL
// An input that could not be read (no rule takes it).
%token FATAL_TOKEN

%type <num> dirs dir snum posmode
%type <real> factor
%type <node> node
%type <nodes> nodes
%type <cond> cond
%type <name> soundname
%type <value> value optvalue soundvalue
%type <loc> loc
%type <path> pathkind

%destructor { delete $$; } <name>
%destructor { DObject::Kill($$); } <node> <cond> <value> <loc> <path>
%destructor { grammar::KillNodes($$); } <nodes>

%%

goal: file { GUARD(self->Finish()); } ;

file: %empty
    | file definition
    ;

/* ---- Definitions ------------------------------------------------------------ */

definition:
      NAME '=' { if (!self->BeginSequence(HandOver($1), sequenzen::kNoDuration, @1)) YYABORT; } body
          { GUARD(self->EndSequence()); }
    | NAME '=' TIMEBASE '(' ZAHL ')' ':' { if (!self->BeginSequence(HandOver($1), $5, @1)) YYABORT; } body
          { GUARD(self->EndSequence()); }
    | NAME '=' TYPUS '(' pathkind ')' { if (!self->BeginPath(HandOver($1), HandOver($5), @1)) YYABORT; } pathattrs
          { self->EndPath(); }
    ;

body: node { self->AddGroup(HandOver($1), -1); }
    | groups
    ;

groups: group
      | groups group
      ;

group: dirs ':' node { self->AddGroup(HandOver($3), $1); } ;

dirs: dir
    | dirs ',' dir { $$ = $1 | $3; }
    ;

dir: ZAHL { $$ = grammar::Direction($1); }
   | ZAHL '-' ZAHL { $$ = grammar::Directions($1, $3); }
   ;

/* ---- Nodes ------------------------------------------------------------------ */

nodes: node { $$ = new std::vector<Node*>{HandOver($1)}; }
     | nodes ',' node { $$ = HandOver($1); $$->push_back(HandOver($3)); }
     ;

node:
      ZAHL '*' node { $$ = HandOver($3); $$->SetFactor(static_cast<short>($1)); }
    | SEQ '(' nodes ')' { $$ = sequenzen::Adopt(new SeqNode, HandOver($3)); }
    | RAND '(' nodes ')' { $$ = sequenzen::Adopt(new RandNode, HandOver($3)); }
    | REPEAT '(' cond ',' nodes ')' { $$ = sequenzen::Adopt(new RepNode(HandOver($3)), HandOver($5)); }
    | AND_TOKEN '(' nodes ')' { $$ = self->AndNode(HandOver($3)); }
    | GOTO '(' NAME ')' { NEED($3, "GOTO", @3); self->ReferLocal(false, $3, "GOTO", @3); $$ = new GotoNode(*Take($3)); }
    | GOSUB '(' NAME ')' { NEED($3, "GOSUB", @3); self->ReferLocal(false, $3, "GOSUB", @3); $$ = new GosubNode(*Take($3)); }
    | START '(' NAME ',' loc ')' { NEED($3, "START", @3, $5); self->ReferLocal(false, $3, "START", @3); $$ = new StartNode(HandOver($3), HandOver($5)); }
    | SET '(' NAME ',' loc ')' { NEED($3, "SET", @3, $5); self->ReferLocal(false, $3, "SET", @3); $$ = new SetNode(HandOver($3), HandOver($5)); }
    | SET '(' loc ')' { $$ = new SelfSetNode(HandOver($3)); }
    | CONTINUE '(' NAME ')' { NEED($3, "CONTINUE", @3); self->ReferLocal(false, $3, "CONTINUE", @3); $$ = new ChildContinueNode(*Take($3)); }
    | CONTINUE '(' FATHER ')' { $$ = new FatherContinueNode; }
    | DIE { $$ = new DieNode; }
    | UNCHAIN '(' NAME ')' { NEED($3, "UNCHAIN", @3); self->ReferLocal(false, $3, "UNCHAIN", @3); $$ = new UnchainNode(HandOver($3)); }
    | SOUND '(' NAME ')' { NEED($3, "SOUND", @3); $$ = new SoundNode(Take($3).get()); }
    | SOUND '(' NAME ',' VOL '(' ZAHL ')' ')'
          { NEED($3, "SOUND", @3); $$ = new SoundVolNode(Take($3).get(), $7); }
    | STARTSOUND '(' NAME ')' { NEED($3, "STARTSOUND", @3); $$ = new StartSoundNode(Take($3).get()); }
    | STARTSOUND '(' NAME ',' VOL '(' ZAHL ')' ')'
          { NEED($3, "STARTSOUND", @3); $$ = new StartSoundVolNode(Take($3).get(), $7); }
    | STOPSOUND '(' NAME ')' { NEED($3, "STOPSOUND", @3); $$ = new StopSoundNode(Take($3).get()); }
    | PATH '(' NAME ')' { NEED($3, "PATH", @3); self->ReferLocal(true, $3, "PATH", @3); $$ = new PathNode(HandOver($3)); }
    | CALLBACK_TOKEN '(' NAME ',' ZAHL ')'
          { NEED($3, "CALLBACK", @3); $$ = new CallbackNode(*Take($3), static_cast<short>($5)); }
    | CALLBACK_TOKEN '(' NAME ',' '-' ZAHL ')'
          { NEED($3, "CALLBACK", @3); $$ = new CallbackNode(*Take($3), static_cast<short>(grammar::Negate($6))); }
    | CALLBACK_TOKEN '(' NAME ')'
          { NEED($3, "CALLBACK", @3); $$ = new CallbackNode(*Take($3), 0); }
    | NAME { $$ = self->PictureNode(HandOver($1), false, @1); }
    | NAME '(' { self->BeginPicParams(false); } params ')' { $$ = self->EndPictureNode(HandOver($1), false, @1); }
    | '-' NAME { NEED($2, "-", @2); $$ = self->PictureNode(HandOver($2), true, @2); }
    | '-' NAME '(' { NEED($2, "-", @2); self->BeginPicParams(true); } params ')'
          { $$ = self->EndPictureNode(HandOver($2), true, @2); }
    ;

/* ---- Picture parameters ----------------------------------------------------- */

params: param
      | params ',' param
      ;

param: value { self->SetDuration(HandOver($1)); }
     | '*' factor { self->MultiplyDuration($2); }
     | '/' factor { self->DivideDuration($2); }
     | OFFSET '(' value ',' value ')' { self->SetOffset(HandOver($3), HandOver($5)); }
     ;

factor: FZAHL
      | ZAHL { $$ = $1; }
      ;

/* ---- Repeat conditions ------------------------------------------------------ */

cond:
      value { $$ = new CountConditionControl(HandOver($1)); }
    | SOUND '(' soundname soundvalue ')' { $$ = new SoundConditionControl(Take($3).get(), HandOver($4)); }
    | SOUND '(' soundname soundvalue ',' VOL '(' ZAHL ')' ')'
          { $$ = new SoundVolConditionControl(Take($3).get(), HandOver($4), $8); }
    | PATH '(' NAME ')' { NEED($3, "PATH", @3); self->ReferLocal(true, $3, "PATH", @3); $$ = new NewPathConditionControl(new PathNode(HandOver($3))); }
    | PATH '(' CURRENT ')' { $$ = new PathConditionControl; }
    | WAIT { $$ = new WaitConditionControl; }
    | MOUSE '(' INTOKEN ',' RECTTOKEN ')' { $$ = new MouseConditionControl(MouseConditionControl::kInsideRect); }
    | MOUSE '(' OUTTOKEN ',' RECTTOKEN ')' { $$ = new MouseConditionControl(MouseConditionControl::kOutsideRect); }
    | MOUSE '(' INTOKEN ',' PIXEL ')' { $$ = new MouseConditionControl(MouseConditionControl::kOnPixels); }
    | MOUSE '(' OUTTOKEN ',' PIXEL ')' { $$ = new MouseConditionControl(MouseConditionControl::kOffPixels); }
    | TIMER '(' value ')' { $$ = new TimerConditionControl(HandOver($3)); }
    ;

soundname: NAME { NEED($1, "SOUND", @1); $$ = HandOver($1); }
         | CURRENT { $$ = nullptr; }
         ;

soundvalue: %empty { $$ = nullptr; }
          | value
          ;

/* ---- Locations -------------------------------------------------------------- */

loc:
      RELATIVE_TOKEN '(' value ',' value ')' { $$ = sequenzen::Location(HandOver($3), HandOver($5), Position::kFather); }
    | CURRENT '(' value ',' value ')' { $$ = sequenzen::Location(HandOver($3), HandOver($5), Position::kRelative); }
    | ABSOLUTE_TOKEN '(' value ',' value ')' { $$ = sequenzen::Location(HandOver($3), HandOver($5), Position::kAbsolute); }
    | PATH '(' NAME ')' { NEED($3, "PATH", @3); self->ReferLocal(true, $3, "PATH", @3); $$ = new PathNode(HandOver($3)); }
    ;

/* ---- Values ----------------------------------------------------------------- */

value:
      ZAHL { $$ = new Value($1); }
    | '-' ZAHL { $$ = new Value(grammar::Negate($2)); }
    | LABEL { $$ = new VarValue(*Take($1)); }
    | RAND '(' snum ',' snum ')' { $$ = new RndValue($3, $5); }
    | '[' { self->BeginArray(); } elements ']' { $$ = self->EndArray(); }
    ;

snum: ZAHL
    | '-' ZAHL { $$ = grammar::Negate($2); }
    ;

elements: element
        | elements ',' element
        ;

element: snum { self->AddArrayValue($1, 1); }
       | ZAHL '*' snum { self->AddArrayValue($3, $1); }
       ;

/* ---- Paths ------------------------------------------------------------------ */

pathkind:
      RAND { $$ = new RandIPath; }
    | GRAV { $$ = new GravIPath; }
    | LINEAR { $$ = new LinearIPath; }
    | SPLINE { $$ = new SplineIPath; }
    | MOUSE { $$ = new MouseIPath(0, 0); }
    | KEYBOARD { $$ = new KeyboardIPath; }
    | JOYSTICK { $$ = new JoystickIPath; }
    | IMMED { $$ = new ImmedIPath; }
    ;

pathattrs: %empty
         | pathattrs ',' pathattr
         ;

pathattr:
      DEST '(' optvalue ',' optvalue posmode ')' { self->CurrentPath()->AddDest(sequenzen::MakePosition(HandOver($3), HandOver($5), $6, true)); }
    | INIPOS '(' optvalue ',' optvalue posmode ')' { self->CurrentPath()->SetIniPos(sequenzen::MakePosition(HandOver($3), HandOver($5), $6, false)); }
    | INISPEED '(' value ')' { self->CurrentPath()->SetIniSpeed(HandOver($3)); }
    | SPEEDVAR '(' snum ',' snum ')' { self->CurrentPath()->SetSpeedVar(new Pair(static_cast<short>($3), static_cast<short>($5))); }
    | ACCELLERATE '(' value ')' { self->CurrentPath()->SetAccel(HandOver($3)); }
    | ACCELVAR '(' snum ')' { self->CurrentPath()->SetAccelVar(static_cast<short>($3)); }
    | DIRVAR '(' snum ',' snum ')' { self->CurrentPath()->SetDirVar(new Pair(static_cast<short>($3), static_cast<short>($5))); }
    | DIRKEEP '(' ZAHL ')' { self->CurrentPath()->SetDirKeep(static_cast<short>($3)); }
    | GRAV '(' snum ')' { self->CurrentPath()->SetGrav(static_cast<short>($3)); }
    | MAXSPEED '(' snum ')' { self->CurrentPath()->SetMaxSpeed(static_cast<short>($3)); }
    | INIDIR '(' value ')' { self->CurrentPath()->SetIniDir(HandOver($3)); }
    | NOSTOP { self->CurrentPath()->SetNostop(); }
    ;

optvalue: %empty { $$ = nullptr; }
        | value
        ;

posmode: %empty { $$ = -1; }
       | ',' ABSOLUTE_TOKEN { $$ = Position::kAbsolute; }
       | ',' RELATIVE_TOKEN { $$ = Position::kRelative; }
       | ',' FATHER { $$ = Position::kFather; }
       ;

%%

// The detailed message: the token found as the person wrote it, and the
// tokens the parser could take there, as they are written.
std::string sqfound_text(void* scanner, bool endOfInput, bool unknown);

static int yyreport_syntax_error(const yypcontext_t* context, sequenzen* self, void* scanner) {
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
    self->SyntaxError(*yypcontext_location(context), expected, sqfound_text(scanner, found == YYSYMBOL_YYEOF, unknown),
                      unknown);
    return 0;
}

int sqlex_init_extra(sequenzen* self, void** scanner);
int sqlex_destroy(void* scanner);

// What an interrupted parse left half built is freed before the parse
// returns: the callers may have selected a memory pool for the parse only.
int sequenzen::RunGrammar() {
    TakeRestart();
    int result = 0;
    try {
        result = grammar::Run(this, ::sqparse, sqlex_init_extra, sqlex_destroy);
    } catch (...) {
        ParseDes();
        throw;
    }
    ParseDes();
    if (m_Deferred) std::rethrow_exception(std::exchange(m_Deferred, nullptr));
    return result;
}
