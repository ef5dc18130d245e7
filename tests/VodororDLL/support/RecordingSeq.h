#pragma once
// A script sequence that records each run: its name, the page it ran on and
// the kind, into a log the test reads.
#include <string>
#include <vector>

#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace testing_sequences {

struct SeqRun {
    std::string name;
    Page* page;
    int kind;
};

class SeqLog {
public:
    void Add(std::string name, Page* page, int kind) { runs_.push_back({std::move(name), page, kind}); }
    // The names run, joined with blanks; Take also forgets them.
    std::string Names() const {
        std::string joined;
        for (const SeqRun& run : runs_) joined += (joined.empty() ? "" : " ") + run.name;
        return joined;
    }
    std::string Take() {
        std::string joined = Names();
        runs_.clear();
        return joined;
    }
    const std::vector<SeqRun>& Runs() const { return runs_; }

private:
    std::vector<SeqRun> runs_;
};

class RecordingSeq : public DynaSeq {
public:
    RecordingSeq(std::string name, SeqLog& log) : name_(std::move(name)), log_(log) {}
    void Execute(Page* page, DynaCloneHandler*, SeqKind kind) override { log_.Add(name_, page, kind); }

private:
    std::string name_;
    SeqLog& log_;
};

// A named key sequence that records its runs under its name.
class RecordingNamedSeq : public DynaNamedSeq {
public:
    RecordingNamedSeq(const char* name, SeqLog& log) : DynaNamedSeq(name), log_(log) {}
    void Execute(Page* page, DynaCloneHandler*, SeqKind kind) override { log_.Add(GetName(), page, kind); }

private:
    SeqLog& log_;
};

}  // namespace testing_sequences
