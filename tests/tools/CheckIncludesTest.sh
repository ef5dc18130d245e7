#!/usr/bin/env bash
# The include-rule check on small trees made for each case: it fails, naming
# file and line, for each kind of offending include, and passes the
# includes the rules allow.
# Usage: CheckIncludesTest.sh PATH-TO-check-includes
set -uo pipefail
checker="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case EXPECTED FILE INCLUDE: a tree with the top-level folders and one file
# whose third line is the include; EXPECTED is pass or fail.
case_() {
    local expected="$1" file="$2" include="$3"
    local tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree"/{Platform,Sources,VodororDLL,VeviVevade,Interfaces,tests,bench,fixtures}
    mkdir -p "$tree/$(dirname "$file")"
    printf '// A file of the tree.\n#include <vector>\n%s\n' "$include" >"$tree/$file"
    local output status
    output="$("$checker" "$tree" 2>&1)"
    status=$?
    if [[ "$expected" == pass && $status -ne 0 ]]; then
        echo "FAIL: $file with $include should pass; got: $output"
        ((failures++))
    elif [[ "$expected" == fail && ($status -ne 1 || "$output" != *"$file:3: #include"*) ]]; then
        echo "FAIL: $file with $include should fail, naming $file:3; got ($status): $output"
        ((failures++))
    fi
}

case_ fail Sources/WyExample.cpp '#include <fcntl.h>'
case_ fail Sources/WyExample.h '#include <sys/stat.h>'
case_ fail VodororDLL/pictures/Example.cpp '#include <SDL.h>'
case_ fail VodororDLL/runtime/Example.cpp '#include <stdio.h>'
case_ fail Interfaces/Example.h '#include "zlib.h"'
case_ fail Sources/Example.cpp '#include <zlib.h>'
case_ fail Sources/Example.cpp '#include "VodororDLL/runtime/project/Project.h"'
case_ fail Interfaces/Example.h '#include "Sources/WyString.h"'
case_ fail Interfaces/Example.h '#include "VeviVevade/color/geometry/TextFilter.h"'
case_ pass Interfaces/Example.h '#include "Platform/win32/GdiTypes.h"'
case_ pass Interfaces/Example.h '#include "Interfaces/AnimFilter.h"'
case_ fail Platform/kernel/Example.cpp '#include "Sources/WyString.h"'
case_ fail Platform/ui/Example.cpp '#include "Platform/testing/RecordingMessageBoxes.h"'
case_ fail VodororDLL/runtime/Example.cpp '#include "Platform/testing/RecordingMessageBoxes.h"'
case_ pass tests/Platform/Example.cpp '#include "Platform/testing/RecordingMessageBoxes.h"'
case_ pass Platform/testing/Example.cpp '#include "Platform/testing/RecordingMessageBoxes.h"'
case_ fail VeviVevade/color/server/Example.cpp '#include "VeviVevade/testing/FilterServerHooks.h"'
case_ fail Platform/testing/Example.cpp '#include "VeviVevade/testing/FilterServerHooks.h"'
case_ pass bench/filters/Example.cpp '#include "VeviVevade/testing/FilterServerHooks.h"'
case_ pass VeviVevade/testing/Example.cpp '#include "VeviVevade/testing/FilterServerHooks.h"'
case_ fail VeviVevade/color/framework/Example.cpp '#include "VeviVevade/color/tone/SepiaFilter.h"'
case_ fail VeviVevade/color/pageframework/Example.h '#include "VeviVevade/color/pages/SepiaDialog.h"'
case_ fail VeviVevade/color/framework/Example.cpp '#include "VeviVevade/color/geometry/TextFilter.h"'
case_ fail VeviVevade/color/framework/Example.cpp '#include "VeviVevade/color/gradationeditor/GradationEditor.h"'
case_ pass VeviVevade/color/framework/Example.cpp '#include "VeviVevade/color/storage/IWyStorage.h"'
case_ pass VeviVevade/color/pages/Example.cpp '#include "VeviVevade/color/tone/SepiaFilter.h"'
case_ fail VodororDLL/Example.cpp '#include "tests/support/Streams.h"'
case_ fail bench/Example.cpp '#include "tests/support/Streams.h"'
case_ fail Sources/Example.cpp '  #  include <unistd.h>'
case_ fail VodororDLL/Example.cpp '#include "fixtures/filters/Example.h"'

case_ fail Sources/WyZlib.h '#include <zlib.h>'
case_ pass Sources/Example.cpp '#include "Platform/mfc/File.h"'
case_ pass Sources/Example.cpp '#include <cstdio>'
case_ pass Platform/kernel/Example.cpp '#include <fcntl.h>'
case_ pass Platform/ui/Example.cpp '#include <SDL.h>'
case_ pass VodororDLL/Example.cpp '#include "Sources/WyString.h"'
case_ pass tests/Example.cpp '#include <unistd.h>'
case_ pass bench/Example.cpp '#include <zlib.h>'
case_ pass bench/Example.cpp '#include "fixtures/filters/Example.h"'
case_ pass tests/Example.cpp '#include "fixtures/filters/Example.h"'

# Every offending line is listed, not only the first.
tree="$work/tree"
rm -rf "$tree"
mkdir -p "$tree"/{Platform,Sources}
printf '#include <fcntl.h>\n#include <unistd.h>\n' >"$tree/Sources/A.cpp"
printf '#include "Sources/A.h"\n' >"$tree/Platform/B.cpp"
output="$("$checker" "$tree" 2>/dev/null)"
if [[ "$(printf '%s\n' "$output" | grep -c ': #include')" != 3 ]]; then
    echo "FAIL: expected three offending lines, got: $output"
    ((failures++))
fi

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases pass"
