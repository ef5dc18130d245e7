#!/usr/bin/env bash
# The player symbol check on small libraries built for each case: it fails,
# naming the symbol, on a planted compiler class or entry function, and
# passes look-alike names and the engine's own namespaces named like a
# compiler class.
# Usage: CheckPlayerSymbolsTest.sh PATH-TO-check-player-symbols C++-COMPILER COMPILER-HEADER-FOLDER
set -uo pipefail
checker="$1"
cxx="$2"
headers="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case EXPECTED SYMBOL SOURCE: a shared library of SOURCE; EXPECTED is pass,
# or fail with SYMBOL in the check's output.
case_() {
    local expected="$1" symbol="$2" source="$3"
    printf '%s\nint PlayerFunction() { return 1; }\n' "$source" >"$work/case.cpp"
    if ! "$cxx" -shared -fPIC -o "$work/libcase.so" "$work/case.cpp"; then
        echo "FAIL: could not build: $source"
        ((failures++))
        return
    fi
    local output status
    output="$("$checker" "$work/libcase.so" "$headers" 2>&1)"
    status=$?
    if [[ "$expected" == pass && $status -ne 0 ]]; then
        echo "FAIL: $source should pass; got ($status): $output"
        ((failures++))
    elif [[ "$expected" == fail && ($status -ne 1 || "$output" != *"$symbol"*) ]]; then
        echo "FAIL: $source should fail, naming $symbol; got ($status): $output"
        ((failures++))
    fi
}

case_ fail 'CompileScreen::~CompileScreen()' 'struct CompileScreen { virtual ~CompileScreen(); }; CompileScreen::~CompileScreen() {}'
case_ fail 'projekte::Load()' 'class projekte { public: void Load(); }; void projekte::Load() {}'
case_ fail 'AlphaAnim::BitmapObject::Size()' 'struct AlphaAnim { struct BitmapObject { int Size(); }; }; int AlphaAnim::BitmapObject::Size() { return 0; }'
case_ fail 'CompileAnimation(char const*, bool)' 'void CompileAnimation(const char*, bool) {}'
case_ fail 'vtable for pages' 'struct pages { virtual ~pages(); }; pages::~pages() {}'
case_ fail 'pages::ScriptChain(int)' 'namespace pages { int ScriptChain(int n) { return n; } }'
case_ pass '' 'struct ParseResult { int Run(); }; int ParseResult::Run() { return 0; }'
case_ pass '' 'int CompileAnimationLater() { return 0; }'

exit $((failures > 0))
