#!/usr/bin/env bash
# The layer check on small builds made for each case: a foundation archive
# whose function calls one that only the engine archive defines fails,
# naming the library, its member and the symbol; a call downwards, within a
# layer, or to a symbol that a lower layer also defines passes.
# Usage: CheckLayersTest.sh PATH-TO-check-layers C-COMPILER AR
set -uo pipefail
checker="$1" cc="$2" ar="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# archive DIR TARGET SOURCE: lib<TARGET>.a in DIR of one member, SOURCE.
archive() {
    local dir="$1" target="$2" source="$3"
    mkdir -p "$dir/$target"
    printf '%s\n' "$source" >"$dir/$target/$target.c"
    "$cc" -c -o "$dir/$target/$target.o" "$dir/$target/$target.c" && "$ar" rc "$dir/$target/lib$target.a" "$dir/$target/$target.o"
}

# case EXPECTED FOUNDATION-SOURCE ENGINE-SOURCE [PLATFORM-SOURCE]
case_() {
    local expected="$1" foundation="$2" engine="$3" platform="${4:-int platform_helper(void) { return 0; }}"
    local build="$work/build"
    rm -rf "$build"
    archive "$build" Foundation "$foundation" && archive "$build" Engine "$engine" &&
        archive "$build" Platform "$platform" || { echo "FAIL: could not build the case"; ((failures++)); return; }
    local output status
    output="$("$checker" "$build" 2>&1)"
    status=$?
    if [[ "$expected" == pass && $status -ne 0 ]]; then
        echo "FAIL: should pass: $foundation | $engine; got: $output"
        ((failures++))
    elif [[ "$expected" == fail && ($status -ne 1 || "$output" != *"Foundation: Foundation.o: engine_start (defined in Engine)"*) ]]; then
        echo "FAIL: should fail naming engine_start: $foundation | $engine; got ($status): $output"
        ((failures++))
    fi
}

engine='int engine_start(void) { return 1; }'
case_ fail 'int engine_start(void); int foundation_call(void) { return engine_start(); }' "$engine"
case_ pass 'int foundation_call(void) { return 2; }' "$engine"
# Downwards: the engine calls the foundation, the foundation the platform.
case_ pass 'int platform_helper(void); int foundation_call(void) { return platform_helper(); }' \
    'int foundation_call(void); int engine_start(void) { return foundation_call(); }'
# A symbol of the foundation's own layer that the engine also defines.
case_ pass 'int shared_name(void) { return 3; } int foundation_call(void) { return shared_name(); }' \
    'int shared_name(void) { return 4; }'
# A symbol that only the platform defines, referred to from the foundation.
case_ pass 'int platform_helper(void); int foundation_call(void) { return platform_helper(); }' "$engine"

# Targets from the build's list (build-targets.txt): a program's core that
# refers to a symbol only a test library defines fails; a target that has
# no layer is an error naming it; a test library refers to anything.
listed_build="$work/listed"
rm -rf "$listed_build"
archive "$listed_build" LauncorixCore 'int fake_drive(void); int launcher_start(void) { return fake_drive(); }' &&
    archive "$listed_build" ozmar_test_drives 'int engine_start(void); int fake_drive(void) { return engine_start(); }' &&
    archive "$listed_build" Engine "$engine" || { echo "FAIL: could not build the listed case"; ((failures++)); }
targets() {
    printf '%s\n' "$@" >"$listed_build/build-targets.txt"
}
targets "LauncorixCore STATIC_LIBRARY $listed_build/LauncorixCore/libLauncorixCore.a Tools/Launcora" \
    "ozmar_test_drives STATIC_LIBRARY $listed_build/ozmar_test_drives/libozmar_test_drives.a tests" \
    "Engine STATIC_LIBRARY $listed_build/Engine/libEngine.a VodororDLL"
output="$("$checker" "$listed_build" 2>&1)"
if [[ $? -ne 1 || "$output" != *"LauncorixCore: LauncorixCore.o: fake_drive (defined in ozmar_test_drives)"* ]]; then
    echo "FAIL: a program's core that calls a test library should fail; got: $output"
    ((failures++))
fi
targets "ozmar_test_drives STATIC_LIBRARY $listed_build/ozmar_test_drives/libozmar_test_drives.a tests" \
    "Engine STATIC_LIBRARY $listed_build/Engine/libEngine.a VodororDLL"
output="$("$checker" "$listed_build" 2>&1)"
if [[ $? -ne 0 ]]; then
    echo "FAIL: a test library may call the engine; got: $output"
    ((failures++))
fi
targets "Newcomer STATIC_LIBRARY $listed_build/Engine/libEngine.a Newcomer" \
    "Engine STATIC_LIBRARY $listed_build/Engine/libEngine.a VodororDLL"
output="$("$checker" "$listed_build" 2>&1)"
if [[ $? -ne 2 || "$output" != *"no layer for Newcomer (Newcomer)"* ]]; then
    echo "FAIL: a target without a layer should be an error naming it; got: $output"
    ((failures++))
fi

# A build without any library of the layers is an error, not a pass.
mkdir -p "$work/empty"
"$checker" "$work/empty" >/dev/null 2>&1
if [[ $? -ne 2 ]]; then echo "FAIL: an empty build should be an error"; ((failures++)); fi

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
