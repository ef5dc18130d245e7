#pragma once
// The selection of a query: a tree of field comparisons under AND/OR nodes
// over typed constants, tested against the current record while the server
// walks, and the bounds it implies for a field (from which a walk seeks to
// its first candidate and stops past its last).
//
// Comparison operators: 1 equal, 2 not equal, 3 less, 4 greater or equal,
// 5 less or equal, 6 greater.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ordavest {

enum CompareOperator : int32_t {
    kEqual = 1,
    kNotEqual = 2,
    kLess = 3,
    kGreaterOrEqual = 4,
    kLessOrEqual = 5,
    kGreater = 6,
};

// A typed constant: kind 1 a 32-bit whole number, kind 2 a text.
class SelectionValue {
public:
    virtual ~SelectionValue() = default;
    virtual int Kind() const = 0;
    // this OP other; false when the other is absent or of another kind.
    virtual bool Compare(int op, const SelectionValue* other) const = 0;
    virtual std::unique_ptr<SelectionValue> Clone() const = 0;
    // New values of the same kind holding the kind's smallest and largest.
    virtual std::unique_ptr<SelectionValue> Lowest() const = 0;
    virtual std::unique_ptr<SelectionValue> Highest() const = 0;
};

class LongValue final : public SelectionValue {
public:
    explicit LongValue(int32_t value) : m_value(value) {}
    int Kind() const override { return 1; }
    bool Compare(int op, const SelectionValue* other) const override;
    std::unique_ptr<SelectionValue> Clone() const override { return std::make_unique<LongValue>(m_value); }
    std::unique_ptr<SelectionValue> Lowest() const override;
    std::unique_ptr<SelectionValue> Highest() const override;
    int32_t Value() const { return m_value; }

private:
    int32_t m_value;
};

// A text (Windows-1252), ordered by the database's text order without
// regard to case.  The largest text is an unbounded value that sorts after
// every text, so that a range without a high bound reaches every record.
class StringValue final : public SelectionValue {
public:
    explicit StringValue(std::string text) : m_text(std::move(text)) {}
    static std::unique_ptr<StringValue> Unbounded();
    int Kind() const override { return 2; }
    bool Compare(int op, const SelectionValue* other) const override;
    std::unique_ptr<SelectionValue> Clone() const override;
    std::unique_ptr<SelectionValue> Lowest() const override { return std::make_unique<StringValue>(std::string()); }
    std::unique_ptr<SelectionValue> Highest() const override { return Unbounded(); }
    const std::string& Text() const { return m_text; }
    bool IsUnbounded() const { return m_bUnbounded; }

private:
    std::string m_text;
    bool m_bUnbounded = false;
};

// -1, 0 or 1 as text a sorts before, with or after b (the database's text
// order, case ignored).
int CompareTextNoCase(const std::string& a, const std::string& b);

// The values of the current record's fields, as the tree reads them: a
// LongValue for a 32-bit integer, a StringValue for a text, null for any
// other value, NULL included, and for a failed read.  The value stays valid
// until the next read.
class RecordValueSource {
public:
    virtual const SelectionValue* GetValue(const std::string& field) = 0;

protected:
    ~RecordValueSource() = default;
};

class SelectionNode {
public:
    virtual ~SelectionNode() = default;
    // 1 comparison, 2 AND, 3 OR.
    virtual int Kind() const = 0;
    // Turns the node into its logical negation in place.
    virtual void Negate() = 0;
    virtual bool Evaluate(RecordValueSource& record) const = 0;
    // The bounds the node implies for a field; true when it gives one.
    // Bounds already in low/high are replaced.
    virtual bool GetRange(const std::string& field, std::unique_ptr<SelectionValue>& low,
                          std::unique_ptr<SelectionValue>& high) const = 0;
    virtual std::unique_ptr<SelectionNode> Clone() const = 0;
};

// field OP constant.
class CompareNode final : public SelectionNode {
public:
    CompareNode(std::string field, int op, std::unique_ptr<SelectionValue> constant)
        : m_field(std::move(field)), m_op(op), m_constant(std::move(constant)) {}
    int Kind() const override { return 1; }
    void Negate() override;
    bool Evaluate(RecordValueSource& record) const override;
    bool GetRange(const std::string& field, std::unique_ptr<SelectionValue>& low,
                  std::unique_ptr<SelectionValue>& high) const override;
    std::unique_ptr<SelectionNode> Clone() const override;
    int Operator() const { return m_op; }

private:
    std::string m_field;
    int m_op;
    std::unique_ptr<SelectionValue> m_constant;
};

class CombineNode final : public SelectionNode {
public:
    static constexpr int kAnd = 2;
    static constexpr int kOr = 3;

    explicit CombineNode(int kind) : m_kind(kind) {}
    int Kind() const override { return m_kind; }
    void Negate() override;
    bool Evaluate(RecordValueSource& record) const override;
    bool GetRange(const std::string& field, std::unique_ptr<SelectionValue>& low,
                  std::unique_ptr<SelectionValue>& high) const override;
    std::unique_ptr<SelectionNode> Clone() const override;
    void Append(std::unique_ptr<SelectionNode> child) { m_children.push_back(std::move(child)); }

private:
    int m_kind;
    std::vector<std::unique_ptr<SelectionNode>> m_children;
};

// Combines a node into a tree by a mode: 1 replace, 2 add (OR), 3 remove
// (AND NOT), 4 restrict (AND); no tree stands for every record.  False
// when nothing changed (mode 2 on every record, an unknown mode).
bool AddSelection(std::unique_ptr<SelectionNode>& tree, std::unique_ptr<SelectionNode> node, int mode);

}  // namespace ordavest
