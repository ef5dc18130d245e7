// The database server program with the repair's kill points, for the tests
// that kill a repair run through the real server:
//
//   ozmar_test_repair_server <the server's own command line>
//
// It runs the server's main routine as the program does.  The environment
// variable OZMAR_REPAIR_KILL ("<step>:<n>", the step's number in
// RepairStep) makes the process send itself SIGKILL the n-th time a repair
// meets that step; OZMAR_REPAIR_NEED ("<n>") makes the n-th compaction test
// of a run answer that the target needs compaction.  Without them it is the
// plain server.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Tools/Ordavest/maintenance/RepairHooks.h"
#include "Tools/Ordavest/process/ServerMain.h"

namespace {

class KillPoints : public RepairHooks {
public:
    KillPoints() {
        if (const char* kill = std::getenv("OZMAR_REPAIR_KILL"))
            if (std::sscanf(kill, "%d:%d", &killStep_, &killAt_) != 2) killStep_ = -1;
        if (const char* need = std::getenv("OZMAR_REPAIR_NEED")) needAt_ = std::atoi(need);
    }
    int At(RepairStep step) override {
        const int index = static_cast<int>(step);
        const int met = index >= 0 && index < 32 ? ++met_[index] : 0;
        if (index == killStep_ && met == killAt_) std::raise(SIGKILL);
        if (step == RepairStep::MeasureCompaction && met == needAt_) return 1;
        return 0;
    }

private:
    int killStep_ = -1;
    int killAt_ = 0;
    int needAt_ = 0;
    int met_[32] = {};
};

}  // namespace

int main(int argc, char** argv) {
    static KillPoints points;
    SetRepairHooks(&points);
    return ordavest::OrdavestMain(argc, argv);
}
