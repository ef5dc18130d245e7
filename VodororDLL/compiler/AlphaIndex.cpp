// The alpha indices of a screen: clusters of (mask value, palette index)
// pairs, merged pairwise (cheapest merge first) until at most 254 remain,
// and the two tables computed from them.
#include <cstring>
#include <limits>

#include "VodororDLL/compiler/AlphaAnim.h"
#include "VodororDLL/compiler/OptimizePalette.h"
#include "VodororDLL/compiler/ProgressDlg.h"

namespace {

// Indices start at 1, so with at most 254 clusters they fill slots 1..254 of m_AlphaIndices and
// fit a byte, leaving 0 and 255 free.
constexpr size_t kMaxAlphaIndices = 254;

// The squares are capped from a difference of 100 on (99 gives 9801, 100 gives 10000), so one
// channel that is far off cannot outweigh the other three without bound, and each entry fits 16
// bits.
std::array<uint16_t, 511> MakeAlphaWeights() {
    std::array<uint16_t, 511> weights{};
    for (int d = -255; d <= 255; ++d) {
        const int square = d * d;
        weights[static_cast<size_t>(d + 255)] = static_cast<uint16_t>(square < 10000 ? square : 10000);
    }
    return weights;
}

// Rounds half up: a sum of 7 over 2 gives (7 + 1) / 2 = 4. The count must not be 0. The mean of
// byte values stays within 255, so the cast loses nothing.
BYTE Mean(uint64_t sum, uint64_t count) { return static_cast<BYTE>((sum + count / 2) / count); }

}  // namespace

const std::array<uint16_t, 511> AlphaAnim::AlphaIndex::_weights = MakeAlphaWeights();

// ---- AlphaAnim::AlphaIndex ----------------------------------------------------------

AlphaAnim::AlphaIndex::AlphaIndex(BYTE alpha, BYTE paletteIndex, uint32_t count, const RGBQUAD* palette)
    : m_nPairAlpha(alpha),
      m_nPaletteIndex(paletteIndex),
      m_nCount(count),
      m_nRed(palette[paletteIndex].rgbRed),
      m_nGreen(palette[paletteIndex].rgbGreen),
      m_nBlue(palette[paletteIndex].rgbBlue),
      m_nAlpha(alpha),
      m_nSumRed(uint64_t{count} * m_nRed),
      m_nSumGreen(uint64_t{count} * m_nGreen),
      m_nSumBlue(uint64_t{count} * m_nBlue),
      m_nSumAlpha(uint64_t{count} * alpha) {}

AlphaAnim::AlphaIndex::AlphaIndex(const AlphaIndex* a, const AlphaIndex* b) {
    // Transparency is the share of what lies beneath: two layers multiply.
    m_nAlpha = static_cast<BYTE>((a->m_nAlpha * b->m_nAlpha) / 255);
    // Swapping a and b swaps the two weights, so the blended colour does not depend on the order
    // of the layers. BuildAlphaAlphaTab relies on this when it stores each pair only once.
    const uint32_t wa = uint32_t{a->m_nAlpha} * (510u - b->m_nAlpha);
    const uint32_t wb = uint32_t{b->m_nAlpha} * (510u - a->m_nAlpha);
    const uint32_t total = wa + wb;
    // Both second factors are at least 255, so the total is 0 only when both alphas are 0; the
    // division below would fail then, and a's colour is taken.
    if (total == 0) {
        m_nRed = a->m_nRed;
        m_nGreen = a->m_nGreen;
        m_nBlue = a->m_nBlue;
        return;
    }
    m_nRed = static_cast<BYTE>((a->m_nRed * wa + b->m_nRed * wb) / total);
    m_nGreen = static_cast<BYTE>((a->m_nGreen * wa + b->m_nGreen * wb) / total);
    m_nBlue = static_cast<BYTE>((a->m_nBlue * wa + b->m_nBlue * wb) / total);
}

// Forms the mean the merged cluster would have and charges each side its pixel count times its
// distance to that mean. With counts 3 and 1, reds 10 and 20 and the rest equal, the mean is (50 +
// 2) / 4 = 13 and the cost 3 * 9 + 1 * 49 = 76. The result is the same from either side.
uint64_t AlphaAnim::AlphaIndex::Weight(const AlphaIndex* other) const {
    const uint64_t n = uint64_t{m_nCount} + other->m_nCount;
    if (n == 0) return 0;
    const int red = Mean(m_nSumRed + other->m_nSumRed, n);
    const int green = Mean(m_nSumGreen + other->m_nSumGreen, n);
    const int blue = Mean(m_nSumBlue + other->m_nSumBlue, n);
    const int alpha = Mean(m_nSumAlpha + other->m_nSumAlpha, n);
    auto cost = [&](const AlphaIndex* c) -> uint64_t {
        return uint64_t{W(c->m_nRed - red)} + W(c->m_nGreen - green) + W(c->m_nBlue - blue) + W(c->m_nAlpha - alpha);
    };
    return uint64_t{other->m_nCount} * cost(other) + uint64_t{m_nCount} * cost(this);
}

uint64_t AlphaAnim::AlphaIndex::SimpleWeight(const AlphaIndex* other) const {
    return Distance(other->m_nRed, other->m_nGreen, other->m_nBlue, other->m_nAlpha);
}

uint32_t AlphaAnim::AlphaIndex::Distance(int red, int green, int blue, int alpha) const {
    return W(m_nRed - red) + W(m_nGreen - green) + W(m_nBlue - blue) + W(m_nAlpha - alpha);
}

// Scans the whole list, and the first of several equal partners wins. With no other element the
// partner stays null and the weight is the maximum, so Merge must not follow.
void AlphaAnim::AlphaIndex::CalcWeight(List* list) {
    m_pPartner = nullptr;
    uint64_t best = std::numeric_limits<uint64_t>::max();
    for (AlphaIndex* s : *list) {
        if (s == this) continue;
        const uint64_t w = Weight(s);
        if (w < best) {
            m_pPartner = s;
            // A neighbour already paired with this cluster takes the new cost even if it is
            // higher, because its stored one may predate a merge. Clusters not yet weighed still
            // have weight 0, so they refuse the offer and find a partner in their own scan.
            if (s->m_pPartner == this || w < s->m_nWeight) {
                s->m_nWeight = w;
                s->m_pPartner = this;
            }
            best = w;
        }
    }
    m_nWeight = best;
}

void AlphaAnim::AlphaIndex::CalcWeightAndStepIt(List* list, CProgressDlg* progress) {
    if (progress != nullptr) progress->StepIt();
    CalcWeight(list);
}

void AlphaAnim::AlphaIndex::SortIntoList(List* list) {
    auto it = list->begin();
    while (it != list->end() && (*it)->m_nWeight < m_nWeight) ++it;
    list->insert(it, this);
}

void AlphaAnim::AlphaIndex::SortIntoListAndStepIt(List* list, CProgressDlg* progress) {
    if (progress != nullptr) progress->StepIt();
    SortIntoList(list);
}

// Adds up the counts and exact sums and derives the representative from them, so rounding does not
// build up over many merges. Needs a partner set by CalcWeight. This cluster stays in its list and
// alive; the caller removes and deletes it.
AlphaAnim::AlphaIndex* AlphaAnim::AlphaIndex::Merge() {
    AlphaIndex* p = m_pPartner;
    p->m_nCount += m_nCount;
    p->m_nSumRed += m_nSumRed;
    p->m_nSumGreen += m_nSumGreen;
    p->m_nSumBlue += m_nSumBlue;
    p->m_nSumAlpha += m_nSumAlpha;
    // Points the absorbing cluster back at the absorbed one so that Collect4Recalc picks it up
    // too: its colour and count have changed, and its old weight no longer holds.
    p->m_pPartner = this;
    if (p->m_nCount != 0) {
        p->m_nRed = Mean(p->m_nSumRed, p->m_nCount);
        p->m_nGreen = Mean(p->m_nSumGreen, p->m_nCount);
        p->m_nBlue = Mean(p->m_nSumBlue, p->m_nCount);
        p->m_nAlpha = Mean(p->m_nSumAlpha, p->m_nCount);
    }
    return p;
}

void AlphaAnim::AlphaIndex::Collect4Recalc(List* list, AlphaIndex* merged) {
    if (m_pPartner == merged) list->push_front(this);
}

// The cluster has to leave the list before its weight changes, since its position depends on that
// weight.
void AlphaAnim::AlphaIndex::RecalcWeight(List* list) {
    list->remove(this);
    CalcWeight(list);
    SortIntoList(list);
}

BYTE AlphaAnim::AlphaIndex::CalcAlphaPalindex(BYTE background, const RGBQUAD* palette,
                                              OptimizePalette* optimizer) const {
    // Alpha is the background's share of the drawn colour.
    const unsigned t = m_nAlpha;
    const RGBQUAD& under = palette[background];
    // With alpha 51, red 200 over a background red of 100 gives (200 * 204 + 100 * 51) / 255 =
    // 180. Alpha 0 would give the cluster's own colour, 255 the background's.
    const int red = static_cast<int>((m_nRed * (255 - t) + under.rgbRed * t) / 255);
    const int green = static_cast<int>((m_nGreen * (255 - t) + under.rgbGreen * t) / 255);
    const int blue = static_cast<int>((m_nBlue * (255 - t) + under.rgbBlue * t) / 255);
    int distance = 0;
    return static_cast<BYTE>(optimizer->GetNearestColor(red, green, blue, &distance));
}

// ---- The alpha-index steps of AlphaAnim ---------------------------------------------

void AlphaAnim::BuildAlphaList() {
    for (int i = 0; i < 256; ++i) {
        for (int a = 1; a <= 254; ++a) {
            if (m_AlphaArrays[a] != nullptr && m_AlphaArrays[a][i] > 0) {
                m_PairList.push_back(
                    new AlphaIndex(static_cast<BYTE>(a), static_cast<BYTE>(i), m_AlphaArrays[a][i], m_ScreenPalette));
            }
        }
    }
    // The sorted list owns the clusters from here on; until then a failure
    // leaves them to the pair list, which the destructor frees as well.
    if (!m_PairList.empty()) {
        if (m_pProgress != nullptr) m_pProgress->SetRange(0, static_cast<int>(m_PairList.size()));
        // With 254 pairs or fewer nothing is merged, so the quadratic weighing is skipped and the
        // weights stay 0. Each pair is then inserted at the front, which reverses the list;
        // BuildAlphaIndices numbers it backwards and so restores the original order.
        if (m_PairList.size() > kMaxAlphaIndices) {
            if (m_pProgress != nullptr) {
                m_pProgress->SetStatus("Weighing alpha channel information...");
                m_pProgress->SetPos(0);
            }
            // All pairs are weighed before the first is sorted, because each scan may also lower
            // the weights of others.
            for (AlphaIndex* pair : m_PairList) pair->CalcWeightAndStepIt(&m_PairList, m_pProgress);
        }
        if (m_pProgress != nullptr) {
            m_pProgress->SetStatus("Sorting alpha channel information...");
            m_pProgress->SetPos(0);
        }
        for (AlphaIndex* pair : m_PairList) pair->SortIntoListAndStepIt(&m_SortedList, m_pProgress);
        m_PairList.clear();
    }
    m_bSortedListOwns = 1;

    if (m_SortedList.size() > kMaxAlphaIndices) {
        if (m_pProgress != nullptr) {
            m_pProgress->SetRange(static_cast<int>(kMaxAlphaIndices), static_cast<int>(m_SortedList.size()));
            m_pProgress->SetPos(static_cast<int>(kMaxAlphaIndices));
            m_pProgress->SetStatus("Reducing alpha channel information...");
        }
        // Each pass removes one cluster, the front one, which the sorted list keeps as the
        // cheapest merge. It is popped before the recalculation so that no scan can choose it
        // again, and deleted last, when no listed cluster has it as partner any more.
        while (m_SortedList.size() > kMaxAlphaIndices) {
            if (m_pProgress != nullptr) m_pProgress->StepIt();
            AlphaIndex* p = m_SortedList.front();
            p->Merge();
            m_SortedList.pop_front();
            // The affected clusters are gathered first because RecalcWeight takes elements out of
            // m_SortedList and puts them back, which would upset a loop over that list.
            AlphaIndex::List recalc;
            for (AlphaIndex* cluster : m_SortedList) cluster->Collect4Recalc(&recalc, p);
            for (AlphaIndex* cluster : recalc) cluster->RecalcWeight(&m_SortedList);
            p->Kill();
        }
    }
}

// Fixes the numbering that the steps below read through m_nCount and m_AlphaIndices, so it must
// run before them. The front of the list gets the highest index and the last element index 1; slot
// 0 stays unused. The table only borrows the clusters.
void AlphaAnim::BuildAlphaIndices() {
    m_nCount = static_cast<uint16_t>(m_SortedList.size());
    int k = m_nCount;
    for (AlphaIndex* cluster : m_SortedList) m_AlphaIndices[k--] = cluster;
}

// The pair counts as a single pixel, so the size of a cluster matters: for reds 110 and 100, a
// cluster of 1000 pixels keeps its mean and costs 100, while one of a single pixel meets at 105
// and costs 25 + 25 = 50. Equal costs go to the lower index.
BYTE AlphaAnim::GetNearestAlphaIndex(BYTE alpha, BYTE paletteIndex) {
    const AlphaIndex pair(alpha, paletteIndex, 1, m_ScreenPalette);
    uint64_t best = std::numeric_limits<uint64_t>::max();
    BYTE result = paletteIndex;
    for (int k = 1; k <= m_nCount; ++k) {
        const uint64_t w = pair.Weight(m_AlphaIndices[k]);
        if (w < best) {
            best = w;
            result = static_cast<BYTE>(k);
        }
    }
    return result;
}

void AlphaAnim::RedoAlphaArray() {
    for (int a = 1; a <= 254; ++a) {
        if (m_AlphaArrays[a] == nullptr) continue;
        for (int i = 0; i < 256; ++i) {
            // A counter of 0 means the pair does not occur and stays 0; as indices start at 1, the
            // two cannot be confused.
            if (m_AlphaArrays[a][i] != 0) {
                m_AlphaArrays[a][i] = GetNearestAlphaIndex(static_cast<BYTE>(a), static_cast<BYTE>(i));
            }
        }
    }
}

void AlphaAnim::BuildAlphaPalindex() {
    // The entry for alpha index g over palette colour i is at g * 256 + i, for example 517 for g =
    // 2 and i = 5. Keeping row 0 lets the index be used without subtracting 1.
    m_AlphaPalindex.assign((size_t{m_nCount} + 1) * 256, 0);
    for (int g = 1; g <= m_nCount; ++g) {
        for (int i = 0; i < 256; ++i) {
            m_AlphaPalindex[static_cast<size_t>(g) * 256 + static_cast<size_t>(i)] =
                m_AlphaIndices[g]->CalcAlphaPalindex(static_cast<BYTE>(i), m_ScreenPalette, m_pOptimizer);
        }
    }
}

DWORD AlphaAnim::BuildAlphaAlphaTab() {
    const size_t n = m_nCount;
    // Only the lower triangle is stored, row i starting at i * (i + 1) / 2. Alpha indices 3 and 2
    // become i = 2 and j = 1, entry 3 + 1 = 4. The larger index must select the row. With 254
    // indices the table has 32385 bytes.
    m_AlphaAlphaTab.assign(n * (n + 1) / 2, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j <= i; ++j) {
            const AlphaIndex both(m_AlphaIndices[i + 1], m_AlphaIndices[j + 1]);
            uint32_t best = std::numeric_limits<uint32_t>::max();
            BYTE nearest = 1;
            for (size_t k = 1; k <= n; ++k) {
                // The blended layer has no pixel count or sums, so it is compared by plain
                // distance instead of Weight, and cluster sizes play no part.
                const uint32_t d =
                    m_AlphaIndices[k]->Distance(both.GetRed(), both.GetGreen(), both.GetBlue(), both.GetAlpha());
                if (d < best) {
                    best = d;
                    nearest = static_cast<BYTE>(k);
                }
            }
            m_AlphaAlphaTab[i * (i + 1) / 2 + j] = nearest;
        }
    }
    return static_cast<DWORD>(m_AlphaAlphaTab.size());
}
