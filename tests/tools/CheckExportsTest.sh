#!/usr/bin/env bash
# The export check on small shared libraries made for each case: an exported
# test hook fails it, naming library and symbol; a hidden one, and names
# that only resemble a hook, pass.  Given the library's export list, an
# export the list does not hold fails, naming it; entries the library does
# not define pass.
# Usage: CheckExportsTest.sh PATH-TO-check-exports C++-COMPILER
set -uo pipefail
checker="$1" cxx="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case EXPECTED SOURCE [SYMBOL]: a library of SOURCE; when EXPECTED is fail,
# the report names SYMBOL.
case_() {
    local expected="$1" source="$2" symbol="${3:-}"
    printf '%s\n' "$source" >"$work/lib.cpp"
    "$cxx" -shared -fPIC -o "$work/libcase.so" "$work/lib.cpp" || { echo "FAIL: could not build: $source"; ((failures++)); return; }
    local output status
    output="$("$checker" "$work/libcase.so" 2>&1)"
    status=$?
    if [[ "$expected" == pass && $status -ne 0 ]]; then
        echo "FAIL: should pass: $source; got: $output"
        ((failures++))
    elif [[ "$expected" == fail && ($status -ne 1 || "$output" != *"libcase.so: $symbol"*) ]]; then
        echo "FAIL: should fail naming $symbol: $source; got ($status): $output"
        ((failures++))
    fi
}

case_ fail 'void SetSleepForTests(int) {}' 'SetSleepForTests(int)'
case_ fail 'void ResetIconsForTest() {}' 'ResetIconsForTest()'
case_ fail 'extern "C" void SetThreadCountForTesting(int) {}' 'SetThreadCountForTesting'
case_ fail 'namespace p { struct RecordingBoxes { virtual ~RecordingBoxes(); }; RecordingBoxes::~RecordingBoxes() {} }' \
    'p::RecordingBoxes::~RecordingBoxes()'
case_ pass '__attribute__((visibility("hidden"))) void SetSleepForTests(int) {} void Sleep(int) {}'
case_ pass 'void StartRecording() {} void Recordings() {} void ForTheRecord() {}'

# listed EXPECTED LIST-TEXT SOURCE [SYMBOL [REASON]]: as case_, checked
# against a list; the report names SYMBOL followed by REASON.
listed() {
    local expected="$1" listtext="$2" source="$3" symbol="${4:-}"
    local reason="${5- (not in $work/lib.exports)}"
    printf '%s\n' "$source" >"$work/lib.cpp"
    printf '%b' "$listtext" >"$work/lib.exports"
    "$cxx" -shared -fPIC -o "$work/libcase.so" "$work/lib.cpp" || { echo "FAIL: could not build: $source"; ((failures++)); return; }
    local output status
    output="$("$checker" --list "$work/lib.exports" "$work/libcase.so" 2>&1)"
    status=$?
    if [[ "$expected" == pass && $status -ne 0 ]]; then
        echo "FAIL: should pass against [$listtext]: $source; got: $output"
        ((failures++))
    elif [[ "$expected" == fail &&
            ($status -ne 1 || "$output" != *"libcase.so: $symbol$reason"$'\n'*) ]]; then
        echo "FAIL: should fail naming $symbol against [$listtext]: $source; got ($status): $output"
        ((failures++))
    fi
}

listed pass '# the library\nOpen(int)\nclose_all\n' 'void Open(int) {} extern "C" void close_all() {}'
listed pass 'Open(int)\nOpen(long)\nclose_all\n' 'void Open(int) {}'
listed fail 'Open(int)\n' 'void Open(int) {} void Open(long) {}' 'Open(long)'
listed fail 'Open(int)\n' 'void Open(int) {} namespace n { struct Box { virtual ~Box(); }; Box::~Box() {} }' \
    'typeinfo for n::Box'
# The standard library's template code a library instantiates for itself
# (whatever its return type) is never compared.
listed pass 'Use(std::vector<P, std::allocator<P> >&)\noperator new(unsigned long, void*)\n' \
    '#include <vector>
struct P { int x; }; void Use(std::vector<P>& v) { v.push_back(P{}); v.insert(v.begin(), v.begin(), v.end()); }'
# The list also holds test hooks out.
listed fail 'SetSleepForTests(int)\n' 'void SetSleepForTests(int) {}' 'SetSleepForTests(int)' ''
# --print writes a list that the library then passes.
printf '%s\n' 'void Open(int) {} extern "C" { int counter = 1; }' >"$work/lib.cpp"
"$cxx" -shared -fPIC -o "$work/libcase.so" "$work/lib.cpp" && "$checker" --print "$work/libcase.so" >"$work/printed"
if [[ "$(cat "$work/printed")" != $'Open(int)\ncounter' ]] || ! "$checker" --list "$work/printed" "$work/libcase.so" >/dev/null; then
    echo "FAIL: --print should list Open(int) and counter; got: $(cat "$work/printed")"
    ((failures++))
fi

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
