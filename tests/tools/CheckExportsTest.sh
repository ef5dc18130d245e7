#!/usr/bin/env bash
# The export check on small shared libraries made for each case: an exported
# test hook fails it, naming library and symbol; a hidden one, and names
# that only resemble a hook, pass.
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

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
