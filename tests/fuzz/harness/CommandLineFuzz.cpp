// Fuzz entry for command lines: the input is the process's command line for
// the foundation's parameter reader and the launchers' option text, and a
// parameter text of the foundation's Parameter class.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Sources/Parameter.h"
#include "Sources/QVCommandLine.h"
#include "Tools/Launcora/LaunchOptions.h"
#include "tests/fuzz/support/FuzzProcess.h"

// One text goes through the parsers in turn with every result discarded, so only a crash or
// sanitizer report counts as a finding; the static command line must be set before the reader is
// used and is cleared before the Parameter part.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::FuzzProcess::Get();
    // The input has no terminator, so it is copied; c_str() readers stop at an embedded zero byte,
    // while calls given the whole string also get what follows it.
    const std::string text(reinterpret_cast<const char*>(data), size);

    QVCommandLine::UseStaticCommandLine(text.c_str());
    QVCommandLine line;
    char value[64];
    for (const char* name : {"cwd", "product", "Server", "Wnd", "x"}) {
        static_cast<void>(line.GetStringParameter(value, sizeof value, name));
        // Same lookup with no buffer and zero size.
        static_cast<void>(line.GetStringParameter(nullptr, 0, name));
        static_cast<void>(line.GetLongParameter(name, -1));
    }

    static_cast<void>(FirstCommandToken(text));
    static_cast<void>(ParameterProblem(text));
    for (const LauncherKind* kind : {&AuthoringLauncherKind(), &PlayerLauncherKind()}) {
        // Default settings leave the text and the kind as the only inputs that vary.
        LaunchOptions options = ResolveLaunchOptions(text, LaunchSettings{}, *kind);
        FinishProjectPath(options, *kind);
    }
    QVCommandLine::ClearStaticCommandLine();

    const Parameter parameter(text.c_str());
    int number = 0;
    bool flag = false;
    double real = 0;
    WyString string;
    void* pointer = nullptr;
    static_cast<void>(parameter.Get("Int", number));
    static_cast<void>(parameter.Get("Bool", flag));
    static_cast<void>(parameter.Get("Double", real));
    static_cast<void>(parameter.Get("String", string));
    static_cast<void>(parameter.Get("Ptr", pointer));
    // A second object, since the first is const; Set meets keys the text may or may not hold.
    Parameter changed(text.c_str());
    changed.Set("Int", 7);
    changed.Set("String", "text");
    return 0;
}
