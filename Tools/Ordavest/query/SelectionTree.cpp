/*
 * Evaluates a selection tree against a record and derives from the same tree the value bounds a
 * walk can use. A comparison leaf fetches its field through RecordValueSource and lets the typed
 * value compare itself with the leaf's constant; AND/OR nodes combine their children's answers or
 * bounds. Bounds may be wider than the selection, so a record inside them still has to pass
 * Evaluate. AddSelection grows the tree and takes ownership of the node it is given, while Clone
 * copies nodes and constants deeply.
 */
#include "Tools/Ordavest/query/SelectionTree.h"

#include <limits>

#include "Platform/ado/TextCollation.h"

namespace ordavest {

namespace {

// Maps an order (-1, 0, 1) to the truth of an operator.
bool Holds(int op, int order) {
    // Order -1, for example, satisfies kLess, kLessOrEqual and kNotEqual; an unknown operator is
    // never satisfied.
    switch (op) {
        case kEqual: return order == 0;
        case kNotEqual: return order != 0;
        case kLess: return order < 0;
        case kGreaterOrEqual: return order >= 0;
        case kLessOrEqual: return order <= 0;
        case kGreater: return order > 0;
        default: return false;
    }
}

}  // namespace

int CompareTextNoCase(const std::string& a, const std::string& b) {
    const int order = platform::ado::CompareTextNoCase(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool LongValue::Compare(int op, const SelectionValue* other) const {
    // The kind check is what makes the cast below valid. Because a mismatch is false for every
    // operator, kNotEqual is false too.
    if (other == nullptr || other->Kind() != 1) return false;
    const int32_t b = static_cast<const LongValue*>(other)->m_value;
    // Compares instead of subtracting, which could overflow for values near the two ends of the
    // 32-bit range.
    return Holds(op, m_value < b ? -1 : (m_value > b ? 1 : 0));
}

std::unique_ptr<SelectionValue> LongValue::Lowest() const {
    return std::make_unique<LongValue>(std::numeric_limits<int32_t>::min());
}

std::unique_ptr<SelectionValue> LongValue::Highest() const {
    return std::make_unique<LongValue>(std::numeric_limits<int32_t>::max());
}

std::unique_ptr<StringValue> StringValue::Unbounded() {
    auto value = std::make_unique<StringValue>(std::string());
    // The text stays empty; the flag alone places the value after every text.
    value->m_bUnbounded = true;
    return value;
}

std::unique_ptr<SelectionValue> StringValue::Clone() const {
    auto copy = std::make_unique<StringValue>(m_text);
    // Without the flag the copy would compare as an empty text.
    copy->m_bUnbounded = m_bUnbounded;
    return copy;
}

bool StringValue::Compare(int op, const SelectionValue* other) const {
    if (other == nullptr || other->Kind() != 2) return false;
    const auto* b = static_cast<const StringValue*>(other);
    int order;
    // Two unbounded values are equal; otherwise the unbounded one is greater, and neither text is
    // looked at.
    if (m_bUnbounded || b->m_bUnbounded)
        order = m_bUnbounded == b->m_bUnbounded ? 0 : (m_bUnbounded ? 1 : -1);
    else
        order = CompareTextNoCase(m_text, b->m_text);
    return Holds(op, order);
}

// ---- CompareNode ----

void CompareNode::Negate() {
    // Each operator becomes its complement, not its mirror: "less than 5" turns into "5 or
    // greater", so that 5 itself changes sides.
    switch (m_op) {
        case kEqual: m_op = kNotEqual; break;
        case kNotEqual: m_op = kEqual; break;
        case kLess: m_op = kGreaterOrEqual; break;
        case kGreaterOrEqual: m_op = kLess; break;
        case kLessOrEqual: m_op = kGreater; break;
        case kGreater: m_op = kLessOrEqual; break;
        default: break;
    }
}

bool CompareNode::Evaluate(RecordValueSource& record) const {
    const SelectionValue* value = record.GetValue(m_field);
    // A field without a value fails the comparison, and its negation as well.
    return value != nullptr && value->Compare(m_op, m_constant.get());
}

// Bounds are inclusive even for strict operators: "less than 10" gives high 10. A one-sided
// operator leaves the other bound untouched, and kNotEqual gives none.
bool CompareNode::GetRange(const std::string& field, std::unique_ptr<SelectionValue>& low,
                           std::unique_ptr<SelectionValue>& high) const {
    if (field != m_field || !m_constant) return false;
    switch (m_op) {
        case kEqual:
            low = m_constant->Clone();
            high = m_constant->Clone();
            return true;
        case kLess:
        case kLessOrEqual:
            high = m_constant->Clone();
            return true;
        case kGreaterOrEqual:
        case kGreater:
            low = m_constant->Clone();
            return true;
        default: return false;
    }
}

std::unique_ptr<SelectionNode> CompareNode::Clone() const {
    return std::make_unique<CompareNode>(m_field, m_op, m_constant ? m_constant->Clone() : nullptr);
}

// ---- CombineNode ----

void CombineNode::Negate() {
    // De Morgan: NOT (a = 1 AND b < 5) becomes a <> 1 OR b >= 5, so the kind and every child must
    // change together.
    m_kind = m_kind == kAnd ? kOr : kAnd;
    for (auto& child : m_children) child->Negate();
}

// Stops at the first child that decides the answer. Without children, AND is true and OR is false.
bool CombineNode::Evaluate(RecordValueSource& record) const {
    if (m_kind == kAnd) {
        for (const auto& child : m_children)
            if (!child->Evaluate(record)) return false;
        return true;
    }
    for (const auto& child : m_children)
        if (child->Evaluate(record)) return true;
    return false;
}

bool CombineNode::GetRange(const std::string& field, std::unique_ptr<SelectionValue>& low,
                           std::unique_ptr<SelectionValue>& high) const {
    std::unique_ptr<SelectionValue> resultLow;
    std::unique_ptr<SelectionValue> resultHigh;
    if (m_kind == kAnd) {
        // Keeps the tightest bounds: a >= 5, a <= 20 and a < 10 give 5 to 10. A child that implies
        // nothing for the field cannot widen them and is skipped.
        for (const auto& child : m_children) {
            std::unique_ptr<SelectionValue> childLow;
            std::unique_ptr<SelectionValue> childHigh;
            if (!child->GetRange(field, childLow, childHigh)) continue;
            if (childLow && (!resultLow || childLow->Compare(kGreater, resultLow.get())))
                resultLow = std::move(childLow);
            if (childHigh && (!resultHigh || childHigh->Compare(kLess, resultHigh.get())))
                resultHigh = std::move(childHigh);
        }
    } else {
        // A side that one child leaves open stays open.
        bool lowOpen = false;
        bool highOpen = false;
        bool first = true;
        for (const auto& child : m_children) {
            std::unique_ptr<SelectionValue> childLow;
            std::unique_ptr<SelectionValue> childHigh;
            // The result can be ignored: a child without bounds leaves both pointers null, which
            // counts as open on both sides.
            child->GetRange(field, childLow, childHigh);
            // The first child seeds the bounds, since an empty result could not be told from an
            // open side. Later children only widen them: a = 3 OR a = 9 gives 3 to 9, and adding a
            // < 5 opens the low side.
            if (first) {
                first = false;
                resultLow = std::move(childLow);
                resultHigh = std::move(childHigh);
                lowOpen = !resultLow;
                highOpen = !resultHigh;
                continue;
            }
            if (!childLow) {
                lowOpen = true;
                resultLow.reset();
            } else if (!lowOpen && childLow->Compare(kLess, resultLow.get())) {
                resultLow = std::move(childLow);
            }
            if (!childHigh) {
                highOpen = true;
                resultHigh.reset();
            } else if (!highOpen && childHigh->Compare(kGreater, resultHigh.get())) {
                resultHigh = std::move(childHigh);
            }
        }
    }
    if (!resultLow && !resultHigh) return false;
    low = std::move(resultLow);
    high = std::move(resultHigh);
    return true;
}

std::unique_ptr<SelectionNode> CombineNode::Clone() const {
    auto copy = std::make_unique<CombineNode>(m_kind);
    for (const auto& child : m_children) copy->Append(child->Clone());
    return copy;
}

// ---- combining ----

bool AddSelection(std::unique_ptr<SelectionNode>& tree, std::unique_ptr<SelectionNode> node, int mode) {
    if (!node) return false;
    auto combine = [&](int kind) {
        // A root of the same kind takes the node as one more child, so repeated restrictions stay
        // one flat AND. Kinds 2 and 3 belong to CombineNode, which makes the cast valid; the tree
        // must not be null here.
        if (tree->Kind() == kind) {
            static_cast<CombineNode*>(tree.get())->Append(std::move(node));
            return;
        }
        auto root = std::make_unique<CombineNode>(kind);
        root->Append(std::move(tree));
        root->Append(std::move(node));
        tree = std::move(root);
    };
    switch (mode) {
        case 1: tree = std::move(node); return true;
        case 2:
            // No tree already selects every record, so OR can add nothing; the node is dropped.
            if (!tree) return false;
            combine(CombineNode::kOr);
            return true;
        case 3:
            // Negated before it is attached, so that only the new node is inverted, not the
            // existing tree.
            node->Negate();
            if (!tree)
                tree = std::move(node);
            else
                combine(CombineNode::kAnd);
            return true;
        case 4:
            if (!tree)
                tree = std::move(node);
            else
                combine(CombineNode::kAnd);
            return true;
        default: return false;
    }
}

}  // namespace ordavest
