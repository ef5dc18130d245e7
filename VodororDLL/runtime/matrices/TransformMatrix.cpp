#include "VodororDLL/runtime/matrices/TransformMatrix.h"

#include <cmath>
#include <cstring>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"

namespace {

constexpr double kMatrixDegreesToRadians = 0.017453292519943295;

}  // namespace

// ---- construction ------------------------------------------------------------

TransformMatrix::TransformMatrix(double a, double b, double c, double d, double e, double f) {
    Reinit(a, b, c, d, e, f, kChanged);
}

TransformMatrix::TransformMatrix(int x, int y) {
    // An integer translation unlike (x, y), so that the matrix starts changed.
    m_nIntX = static_cast<int>(static_cast<unsigned>(x) - 1u);
    m_nIntY = static_cast<int>(static_cast<unsigned>(y) - 1u);
    Reinit(x, y, kChanged);
}

TransformMatrix::TransformMatrix(double angle) { Reinit(angle, kChanged); }

TransformMatrix::TransformMatrix(TransformMatrix* first, TransformMatrix* second) { Reinit(first, second, kChanged); }

TransformMatrix::~TransformMatrix() {
    if (m_pChangedCallback != nullptr) m_pChangedCallback->ForgetMatrix(this);
    if (m_pDragChangedCallback != nullptr) m_pDragChangedCallback->ForgetMatrix(this);
}

// ---- the kinds ---------------------------------------------------------------

void TransformMatrix::Reinit(double angle, int flags) {
    const double r = angle * kMatrixDegreesToRadians;
    m_a = std::cos(r);
    m_b = -std::sin(r);
    m_c = 0.0;
    m_d = std::sin(r);
    m_e = std::cos(r);
    m_f = 0.0;
    m_pFirstFactor = m_pSecondFactor = nullptr;
    m_nChanged |= flags;
    sm_bGlobalChanged = true;
    CheckPureTranslate();
}

void TransformMatrix::Reinit(int x, int y, int flags) {
    // The same translation again changes nothing; a matrix that was a product,
    // had another linear part or kept other coefficients behind a clamped
    // integer translation does change.
    const bool same = m_bPureTranslate && m_pFirstFactor == nullptr && m_pSecondFactor == nullptr && m_nIntX == x &&
                      m_nIntY == y && m_c == x && m_f == y;
    m_a = 1.0;
    m_b = 0.0;
    m_c = x;
    m_d = 0.0;
    m_e = 1.0;
    m_f = y;
    m_pFirstFactor = m_pSecondFactor = nullptr;
    m_bPureTranslate = 1;
    m_nIntX = x;
    m_nIntY = y;
    if (!same) {
        m_nChanged |= flags;
        sm_bGlobalChanged = true;
    }
}

void TransformMatrix::Reinit(double a, double b, double c, double d, double e, double f, int flags) {
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_e = e;
    m_f = f;
    m_pFirstFactor = m_pSecondFactor = nullptr;
    m_nChanged |= flags;
    sm_bGlobalChanged = true;
    CheckPureTranslate();
}

void TransformMatrix::Reinit(TransformMatrix* first, TransformMatrix* second, int flags) {
    if (first == nullptr || second == nullptr) {
        QVDebugMonitor("VodororDLL_Error", "TransformMatrix::Reinit - a product needs two factors");
        return;
    }
    m_pFirstFactor = first;
    m_pSecondFactor = second;
    Multiply();
    m_nChanged |= flags;
    sm_bGlobalChanged = true;
}

int TransformMatrix::IsNamed(const char* name) const {
    return name != nullptr && std::strcmp(m_Name, name) == 0 ? 1 : 0;
}

void TransformMatrix::SetBounds(int minX, int minY, int maxX, int maxY) {
    if (!m_pBounds) m_pBounds = std::make_unique<int[]>(4);
    m_pBounds[0] = minX;
    m_pBounds[1] = minY;
    m_pBounds[2] = maxX;
    m_pBounds[3] = maxY;
}

// ---- computation -------------------------------------------------------------

void TransformMatrix::SetIntegerTranslation() {
    m_nIntX = Truncate(m_c);
    m_nIntY = Truncate(m_f);
    if (m_pBounds) {
        if (m_nIntX < m_pBounds[0]) m_nIntX = m_pBounds[0];
        if (m_nIntX > m_pBounds[2]) m_nIntX = m_pBounds[2];
        if (m_nIntY < m_pBounds[1]) m_nIntY = m_pBounds[1];
        if (m_nIntY > m_pBounds[3]) m_nIntY = m_pBounds[3];
    }
}

void TransformMatrix::CheckPureTranslate() {
    if (m_a == 1.0 && m_b == 0.0 && m_d == 0.0 && m_e == 1.0) {
        m_bPureTranslate = 1;
        SetIntegerTranslation();
    } else {
        m_bPureTranslate = 0;
    }
}

void TransformMatrix::Multiply() {
    const TransformMatrix& p = *m_pFirstFactor;
    const TransformMatrix& q = *m_pSecondFactor;
    if (p.m_bPureTranslate && q.m_bPureTranslate) {
        m_a = 1.0;
        m_b = 0.0;
        m_d = 0.0;
        m_e = 1.0;
        m_c = p.m_c + q.m_c;
        m_f = p.m_f + q.m_f;
        m_bPureTranslate = 1;
        SetIntegerTranslation();
        return;
    }
    const double a = p.m_a * q.m_a + p.m_b * q.m_d;
    const double b = p.m_a * q.m_b + p.m_b * q.m_e;
    const double c = p.m_a * q.m_c + p.m_b * q.m_f + p.m_c;
    const double d = p.m_d * q.m_a + p.m_e * q.m_d;
    const double e = p.m_d * q.m_b + p.m_e * q.m_e;
    const double f = p.m_d * q.m_c + p.m_e * q.m_f + p.m_f;
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_e = e;
    m_f = f;
    CheckPureTranslate();
}

void TransformMatrix::ApplyInverse(int& x, int& y) const {
    if (m_bPureTranslate) {
        x = static_cast<int>(static_cast<unsigned>(x) - static_cast<unsigned>(m_nIntX));
        y = static_cast<int>(static_cast<unsigned>(y) - static_cast<unsigned>(m_nIntY));
        return;
    }
    const double determinant = m_a * m_e - m_b * m_d;
    if (determinant == 0.0 || !std::isfinite(determinant)) {
        QVDebugMonitor("VodororDLL_Error", "TransformMatrix::ApplyInverse - matrix %s cannot be inverted",
                       static_cast<const char*>(m_Name));
        return;
    }
    const double dx = x - m_c;
    const double dy = y - m_f;
    x = Truncate((m_e * dx - m_b * dy) / determinant);
    y = Truncate((m_a * dy - m_d * dx) / determinant);
}

// ---- changes -----------------------------------------------------------------

void TransformMatrix::SetChangedCallbackSerializer(TransMatChangedCallBackSerializer* serializer) {
    TransMatChangedCallBackSerializer* const replaced = m_pChangedCallback;
    m_pChangedCallback = serializer;
    Release(replaced);
}

void TransformMatrix::SetDragChangedCallbackSerializer(TransMatChangedCallBackSerializer* serializer) {
    TransMatChangedCallBackSerializer* const replaced = m_pDragChangedCallback;
    m_pDragChangedCallback = serializer;
    Release(replaced);
}

void TransformMatrix::Release(TransMatChangedCallBackSerializer* replaced) {
    // A binding no longer triggered here must not reach back when it goes.
    if (replaced != nullptr && replaced != m_pChangedCallback && replaced != m_pDragChangedCallback)
        replaced->ForgetMatrix(this);
}

void TransformMatrix::ForgetCallbackSerializer(const TransMatChangedCallBackSerializer* serializer) {
    if (m_pChangedCallback == serializer) m_pChangedCallback = nullptr;
    if (m_pDragChangedCallback == serializer) m_pDragChangedCallback = nullptr;
}

void TransformMatrix::CheckChanged() {
    if (m_pFirstFactor != nullptr && m_pSecondFactor != nullptr) {
        m_pFirstFactor->CheckChanged();
        m_pSecondFactor->CheckChanged();
        const int factorFlags = m_pFirstFactor->m_nChanged | m_pSecondFactor->m_nChanged;
        if (factorFlags != 0) {
            Multiply();
            m_nChanged |= factorFlags;
        }
    }
    if (m_nChanged == 0) return;
    if ((m_pDragChangedCallback == nullptr || (m_nChanged & kChanged) != 0) && m_pChangedCallback != nullptr)
        m_pChangedCallback->SetTriggered();
    if ((m_nChanged & kDragChanged) != 0 && m_pDragChangedCallback != nullptr) m_pDragChangedCallback->SetTriggered();
}
