#pragma once
// A named two-dimensional affine transform that places active objects,
// child pages, widget groups and text on a page: a point (x, y) maps to
// (a·x + b·y + c, d·x + e·y + f).  A matrix may be the product of two
// others (a group inside a group, first × second: the second factor applies
// first); it then follows its factors, which it does not own and which must
// outlive it.
//
// Changes are noted in flags (bit 0 an ordinary change, bit 1 a change by
// dragging) and in the class-wide flag; the page checks its matrices once
// per turn (CheckChanged, then ResetChanged), which recomputes products whose
// factors changed and triggers the change bindings.
//
// A pure translation (identity linear part) keeps its translation as two
// integers, clamped to the optional bounds: Apply is then two integer
// additions.  Page thread only.
#include <algorithm>
#include <memory>

#include "Platform/mfc/String.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class TransMatChangedCallBackSerializer;

class TransformMatrix {
public:
    // Change flags.
    enum : int { kChanged = 1, kDragChanged = 2 };

    // The general matrix (flags 1).
    TransformMatrix(double a, double b, double c, double d, double e, double f);
    // A translation, always marked changed.
    TransformMatrix(int x, int y);
    // A rotation by the angle in degrees (flags 1).
    explicit TransformMatrix(double angle);
    // The product first × second (flags 1).
    TransformMatrix(TransformMatrix* first, TransformMatrix* second);
    virtual ~TransformMatrix();
    TransformMatrix(const TransformMatrix&) = delete;
    TransformMatrix& operator=(const TransformMatrix&) = delete;

    // Deletes a non-null matrix.
    static void Kill(TransformMatrix* matrix) { delete matrix; }

    // A rotation by the angle in degrees; no factors.
    virtual void Reinit(double angle, int flags);
    // A pure translation by (x, y), not clamped to the bounds; no factors.
    // Marked changed (flags and the class-wide flag) only when the matrix
    // was something else before.
    virtual void Reinit(int x, int y, int flags);
    // The six coefficients; no factors.
    virtual void Reinit(double a, double b, double c, double d, double e, double f, int flags);
    // The product first × second; both are required (with a null factor the
    // matrix stays as it is and a debug line is written).
    void Reinit(TransformMatrix* first, TransformMatrix* second, int flags);

    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    const char* GetName() const { return m_Name; }
    // 1 when the name equals `name` exactly (case-sensitive), else 0.
    int IsNamed(const char* name) const;

    int GetChanged() const { return m_nChanged; }
    void ResetChanged() { m_nChanged = 0; }
    // Recomputes a product whose factors changed (taking over their flags)
    // and triggers the change bindings of a changed matrix.
    void CheckChanged();
    static bool GlobalIsChanged() { return sm_bGlobalChanged; }
    static void GlobalResetChanged() { sm_bGlobalChanged = false; }

    // The bindings triggered on a change (not owned).  A binding that goes
    // forgets itself here (ForgetCallbackSerializer); a matrix that goes
    // tells its bindings.
    void SetChangedCallbackSerializer(TransMatChangedCallBackSerializer* serializer);
    void SetDragChangedCallbackSerializer(TransMatChangedCallBackSerializer* serializer);
    void ForgetCallbackSerializer(const TransMatChangedCallBackSerializer* serializer);

    // Maps a point in place (results truncated toward zero).
    void Apply(int& x, int& y) const {
        if (m_bPureTranslate) {
            x = static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(m_nIntX));
            y = static_cast<int>(static_cast<unsigned>(y) + static_cast<unsigned>(m_nIntY));
        } else {
            ApplyGeneral(x, y);
        }
    }
    void Apply(CPoint32& point) const { Apply(point.x, point.y); }
    // Maps a point back in place: a pure translation subtracts its integer
    // translation; any other matrix applies its inverse (truncated toward
    // zero).  A singular matrix leaves the point and writes a debug line.
    void ApplyInverse(int& x, int& y) const;
    void ApplyInverse(CPoint32& point) const { ApplyInverse(point.x, point.y); }

    // Stores the bounds (minimum x and y, maximum x and y) of the integer
    // translation; they take effect at its next computation.
    void SetBounds(int minX, int minY, int maxX, int maxY);
    void GetFactors(TransformMatrix*& first, TransformMatrix*& second) const {
        first = m_pFirstFactor;
        second = m_pSecondFactor;
    }

    // The coefficients, and the translation as Apply uses it.
    double GetA() const { return m_a; }
    double GetB() const { return m_b; }
    double GetC() const { return m_c; }
    double GetD() const { return m_d; }
    double GetE() const { return m_e; }
    double GetF() const { return m_f; }
    bool IsPureTranslate() const { return m_bPureTranslate != 0; }
    int GetIntX() const { return m_nIntX; }
    int GetIntY() const { return m_nIntY; }

    // Truncation toward zero that stays defined outside the int range: such
    // values saturate, and NaN counts as the minimum.
    static int Truncate(double value) {
        // max(lo, NaN) is lo; both become single min and max instructions.
        return static_cast<int>(std::min(std::max(-2147483648.0, value), 2147483647.0));
    }

private:
    void ApplyGeneral(int& x, int& y) const {
        const double dx = x;
        const double dy = y;
        x = Truncate(m_a * dx + m_b * dy + m_c);
        y = Truncate(m_d * dx + m_e * dy + m_f);
    }
    void CheckPureTranslate();
    void Multiply();
    // The integer translation (c, f), truncated and clamped to the bounds.
    void SetIntegerTranslation();
    // Tells a binding replaced by a setter, when it is bound here no more.
    void Release(TransMatChangedCallBackSerializer* replaced);

    CString m_Name;
    TransformMatrix* m_pFirstFactor = nullptr;
    TransformMatrix* m_pSecondFactor = nullptr;
    double m_a = 1.0;
    double m_b = 0.0;
    double m_c = 0.0;
    double m_d = 0.0;
    double m_e = 1.0;
    double m_f = 0.0;
    int m_nChanged = 0;
    int m_bPureTranslate = 1;
    int m_nIntX = 0;
    int m_nIntY = 0;
    TransMatChangedCallBackSerializer* m_pChangedCallback = nullptr;
    TransMatChangedCallBackSerializer* m_pDragChangedCallback = nullptr;
    std::unique_ptr<int[]> m_pBounds;

    static inline bool sm_bGlobalChanged = false;
};
