// The database server program with the repair's kill points, for the tests
// that kill a repair run through the real server:
//
//   ozmar_test_repair_server <the server's own command line>
//
// It runs the server's main routine as the program does.  The environment
// variable OZMAR_REPAIR_KILL ("<step>:<n>", the step's number in
// RepairStep) makes the process send itself SIGKILL the n-th time a repair
// meets that step; OZMAR_REPAIR_NEED ("<n>") makes the n-th compaction test
// of a run answer that the target needs compaction; OZMAR_REPAIR_HOLD
// ("<step>:<n>:<file>") makes the run stop the n-th time it meets that step,
// make "<file>.held" and serve its clients' calls (as it does between
// quanta) until <file> exists, for at most two minutes.  Without them it is
// the plain server.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Tools/Ordavest/maintenance/RepairHooks.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "Tools/Ordavest/process/ServerMain.h"

namespace {

class KillPoints : public RepairHooks {
public:
    KillPoints() {
        if (const char* kill = std::getenv("OZMAR_REPAIR_KILL"))
            if (std::sscanf(kill, "%d:%d", &killStep_, &killAt_) != 2) killStep_ = -1;
        if (const char* need = std::getenv("OZMAR_REPAIR_NEED")) needAt_ = std::atoi(need);
        if (const char* hold = std::getenv("OZMAR_REPAIR_HOLD")) {
            int consumed = 0;
            if (std::sscanf(hold, "%d:%d:%n", &holdStep_, &holdAt_, &consumed) == 2 && consumed > 0)
                holdFile_ = hold + consumed;
            else
                holdStep_ = -1;
        }
    }
    int At(RepairStep step) override {
        const int index = static_cast<int>(step);
        const int met = index >= 0 && index < 32 ? ++met_[index] : 0;
        if (index == killStep_ && met == killAt_) std::raise(SIGKILL);
        if (step == RepairStep::MeasureCompaction && met == needAt_) return 1;
        if (index == holdStep_ && met == holdAt_) Hold();
        return 0;
    }

private:
    void Hold() const {
        std::ofstream(holdFile_ + ".held") << "held";
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!std::filesystem::exists(holdFile_) && std::chrono::steady_clock::now() < until) {
            ordavest::DrainServerQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int killStep_ = -1;
    int killAt_ = 0;
    int needAt_ = 0;
    int holdStep_ = -1;
    int holdAt_ = 0;
    std::string holdFile_;
    int met_[32] = {};
};

}  // namespace

int main(int argc, char** argv) {
    static KillPoints points;
    SetRepairHooks(&points);
    return ordavest::OrdavestMain(argc, argv);
}
