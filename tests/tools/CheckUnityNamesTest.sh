#!/usr/bin/env bash
# The unity name check on small build trees made for each case: two sources
# of one target, the second one's text given; it fails, naming the repeated
# name, when both define the same file-local name, and passes names that do
# not meet in one translation unit.
# Usage: CheckUnityNamesTest.sh PATH-TO-check-unity-names
set -uo pipefail
checker="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# The first source of every case.
cat >"$work/a.cpp" <<'EOF'
#include "a.h"
#define LOCAL_MACRO 1
namespace {
constexpr int kChannel = 1;
int Helper(int x) { return x; }
struct Row { int a; };
enum { kFirst, kSecond };
using Alias = int;
}  // namespace
static void Tidy() {}
const char* const kName = "a";
namespace outer {
namespace {
int Nested() { return 0; }
}
}
class Visible {
    int Member() { return 0; }
    static int s_count;
};
int Visible::Member2() { return 1; }
TEST_F(Fixture, Case) { int Local = 0; }
// int Commented() {}
const char* text = "int Quoted() {}";
EOF

# case EXPECTED NAME SOURCE: EXPECTED is pass, or fail with NAME in the
# check's output.
case_() {
    local expected="$1" name="$2" source="$3"
    rm -rf "$work/build"
    mkdir -p "$work/build/lib/CMakeFiles/Lib.dir/Unity" "$work/build/tests/CMakeFiles/lib_tests.dir/Unity"
    printf '%s\n' "$source" >"$work/b.cpp"
    printf '#include "%s"\n#include "%s"\n' "$work/a.cpp" "$work/b.cpp" >"$work/build/lib/CMakeFiles/Lib.dir/Unity/unity_0_cxx.cxx"
    cp "$work/build/lib/CMakeFiles/Lib.dir/Unity/unity_0_cxx.cxx" "$work/build/tests/CMakeFiles/lib_tests.dir/Unity/"
    local output status
    output="$("$checker" "$work/build" 2>&1)"
    status=$?
    if [[ "$expected" == pass && $status -ne 0 ]]; then
        echo "FAIL: $source should pass; got ($status): $output"
        ((failures++))
    elif [[ "$expected" == fail && ($status -ne 1 || "$output" != *"lib/Lib: $name:"*) ]]; then
        echo "FAIL: $source should fail, naming $name; got ($status): $output"
        ((failures++))
    elif [[ "$output" == *lib_tests* ]]; then
        echo "FAIL: a test program's target was checked: $output"
        ((failures++))
    fi
}

case_ fail kChannel 'namespace { constexpr const char* kChannel = "b"; }'
case_ fail Helper 'namespace { bool Helper(const char*) { return true; } }'
case_ fail Helper 'static int Helper(int x) { return -x; }'
case_ fail Row 'namespace { struct Row { long b; }; }'
case_ fail kSecond 'namespace { enum Kind { kNone, kSecond }; }'
case_ fail Alias 'namespace { using Alias = long; }'
case_ fail Tidy 'namespace { void Tidy(int) {} }'
case_ fail Helper 'static int Shown(int a = 0) { return a; } static int Helper(int x) { return x; }'
case_ fail kName 'constexpr int kName = 2;'
case_ fail outer::Nested 'namespace outer { static int Nested() { return 1; } }'
case_ fail 'macro LOCAL_MACRO' '#define LOCAL_MACRO 2'
case_ pass '' 'namespace { using Alias = int; }'
case_ pass '' 'namespace other { namespace { int Helper(int x) { return x; } } }'
case_ pass '' 'int Visible::Member() { return 2; } int Visible::s_count = 0;'
case_ pass '' 'void Run() { int kChannel = 2; struct Row {}; }'
case_ pass '' 'TEST_F(Fixture, Other) {} int Member2() { return 3; } int Helper2(int);'
case_ pass '' '#define LOCAL_MACRO 2
#undef LOCAL_MACRO'
case_ pass '' 'int Commented() { return 0; } int Quoted() { return 0; } int Local = 0;'
case_ pass '' 'namespace { struct Init { Init() : kChannel{1}, Helper(2) {} int kChannel; int Helper; }; }'

# The allow list excuses a listed repeat and reports a stale entry.
printf 'namespace { int Helper(int x) { return x; } }\n' >"$work/b.cpp"
printf 'lib/Lib: Helper  # waits for its rename\nlib/Lib: Gone\n' >"$work/allow"
output="$("$checker" --allow "$work/allow" "$work/build" 2>&1)"
status=$?
if [[ $status -ne 0 || "$output" != *"'lib/Lib: Gone' no longer repeats"* ]]; then
    echo "FAIL: the allow list should excuse Helper and report Gone; got ($status): $output"
    ((failures++))
fi

exit $((failures > 0))
