// The continuation table and the runs under way.
#include "VodororDLL/scripts/interpreter/DynaContinuations.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

// Keeps the records of suspended script runs in one process-wide table under a mutex and hands out
// number tokens for them. Add enters a record and Take removes it while handing it back, so a
// token works once. Runs under way are tracked apart from the table, in a per-thread chain of Run
// objects linked from the innermost outwards. The Forget methods mark matching runs in that chain
// as over and then drop matching records from the table.
struct Table {
    std::mutex lock;
    std::unordered_map<DWORD, DynaContinuation> records;
    DWORD last = 0;
};

// Made on first use and never destroyed: timers and callbacks of pages that
// end at exit may still drop their tokens.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

// The innermost run under way on this thread.
thread_local DynaContinuations::Run* t_pInnermostRun = nullptr;

// The caller must hold the table's lock. Going on from the iterator that erase returns keeps the
// loop valid after a removal.
template <typename Match>
void Erase(Table& table, Match match) {
    for (auto it = table.records.begin(); it != table.records.end();) {
        it = match(it->second) ? table.records.erase(it) : std::next(it);
    }
}

}  // namespace

DWORD DynaContinuations::Add(const DynaContinuation& record) {
    Table& table = TheTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    if (record.singleStep) {
        Erase(table, [&](const DynaContinuation& r) { return r.singleStep && r.page == record.page; });
    }
    DWORD token = table.last;
    // Zero is skipped because Take refuses it. After 0xFFFFFFFF the increment gives 0, so the loop
    // goes on to 1, and further if 1 is still in use.
    do {
        ++token;
    } while (token == 0 || table.records.count(token) != 0);
    table.last = token;
    table.records.emplace(token, record);
    return token;
}

bool DynaContinuations::Take(LPARAM token, DynaContinuation& record) {
    // Checked before the cast to DWORD: with a 64-bit LPARAM, 0x100000005 would otherwise be cut
    // to 5 and take another run's record.
    if (token <= 0 || static_cast<std::uintptr_t>(token) > std::numeric_limits<DWORD>::max()) return false;
    Table& table = TheTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.records.find(static_cast<DWORD>(token));
    if (found == table.records.end()) return false;
    record = found->second;
    table.records.erase(found);
    return true;
}

void DynaContinuations::ForgetPage(const Page* page) {
    // Runs nest when a command starts another sequence, so the whole chain is walked, not just the
    // innermost run.
    for (Run* run = t_pInnermostRun; run != nullptr; run = run->m_pOuter) {
        if (run->m_pPage == page) run->m_bOver = true;
    }
    Table& table = TheTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    Erase(table, [&](const DynaContinuation& r) { return r.page == page; });
}

void DynaContinuations::ForgetSequence(const DynaSeq* sequence) {
    for (Run* run = t_pInnermostRun; run != nullptr; run = run->m_pOuter) {
        if (run->m_pSequence == sequence) run->m_bOver = true;
    }
    Table& table = TheTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    Erase(table, [&](const DynaContinuation& r) { return r.sequence == sequence; });
}

std::size_t DynaContinuations::Count() {
    Table& table = TheTable();
    const std::lock_guard<std::mutex> guard(table.lock);
    return table.records.size();
}

DynaContinuations::Run::Run(const Page* page, const DynaSeq* sequence)
    : m_pPage(page), m_pSequence(sequence), m_pOuter(t_pInnermostRun) {
    t_pInnermostRun = this;
}

DynaContinuations::Run::~Run() { t_pInnermostRun = m_pOuter; }
