// The shadow filter.  The shadow and the light are worked on the 8-bit mask
// only, pass by pass; each pass reads the values as they were before it, so
// its rows are worked in bands side by side.
#include "VeviVevade/color/geometry/ShadowFilter.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/PasspartoutFilters.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// "LightDirection=%.4d, InnerOn=%.1d, LightIntensity=%.3d,
// ShadowDensity=%.3d, ShadowBlur=%.3d, Size=%.3d, ShadowDistance=%.3d,
// ShadowRed=%.3d, ShadowGreen=%.3d, ShadowBlue=%.3d", written when the
// buffer is longer than 200; the ranges are the page's.
constexpr ParameterKey kShadowKeys[] = {
    {"LightDirection", ParameterType::kInt, offsetof(CShadowFilter::Params, direction), 0, 3375, 1350, 4, ""},
    {"InnerOn", ParameterType::kBool, offsetof(CShadowFilter::Params, innerOn), 0, 1, 0, 1, ", "},
    {"LightIntensity", ParameterType::kInt, offsetof(CShadowFilter::Params, intensity), 0, 100, 0, 3, ", "},
    {"ShadowDensity", ParameterType::kInt, offsetof(CShadowFilter::Params, density), 0, 100, 0, 3, ", "},
    {"ShadowBlur", ParameterType::kInt, offsetof(CShadowFilter::Params, blur), 0, 100, 20, 3, ", "},
    {"Size", ParameterType::kInt, offsetof(CShadowFilter::Params, size), 0, 50, 0, 3, ", "},
    {"ShadowDistance", ParameterType::kInt, offsetof(CShadowFilter::Params, distance), 0, 1000, 3, 3, ", "},
    {"ShadowRed", ParameterType::kByte, offsetof(CShadowFilter::Params, red), 0, 255, 0, 3, ", "},
    {"ShadowGreen", ParameterType::kByte, offsetof(CShadowFilter::Params, green), 0, 255, 0, 3, ", "},
    {"ShadowBlue", ParameterType::kByte, offsetof(CShadowFilter::Params, blue), 0, 255, 0, 3, ", "},
};
// Switches of older pages, read by the filter's own rule and never written.
constexpr const char* kShadowSwitchKeys[] = {"LightOn", "ShadowOn"};

inline int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
inline int LimitTo(int v, int lowest, int highest) { return v < lowest ? lowest : v > highest ? highest : v; }
inline unsigned char ShadowByte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A mask plane of width x height bytes worked by passes: `from` holds the
// values before a pass, `to` receives them.
class MaskPlane {
public:
    // The two planes' memory is the caller's, kept between computations.
    MaskPlane(unsigned char** maskRows, int width, int height, const std::atomic<bool>& stop,
              std::vector<unsigned char>& from, std::vector<unsigned char>& to)
        : rows_(maskRows), w_(width), h_(height), stop_(stop), from_(from), to_(to) {
        from_.resize(static_cast<std::size_t>(width) * height);
        to_.resize(from_.size());
        for (int y = 0; y < h_; ++y) std::memcpy(Row(from_, y), rows_[y], static_cast<std::size_t>(w_));
    }
    // The plane back into the mask rows.
    void Store() {
        for (int y = 0; y < h_; ++y) std::memcpy(rows_[y], Row(from_, y), static_cast<std::size_t>(w_));
    }
    bool Stopped() const { return stopped_; }
    unsigned char* Row(int y) { return Row(from_, y); }

    // One pass over rows y0 .. y1 - 1 and columns x0 .. x1 - 1 (the rest kept):
    // work(above, row, below, out, x0, x1) fills out[x0 .. x1 - 1].  False
    // when stopped.
    template <class Work>
    bool Pass(int y0, int y1, int x0, int x1, const Work& work) {
        if (stopped_) return false;
        const auto outcome = rowbands::Run(h_, 32, stop_, [&](const rowbands::Band& band) {
            for (int y = band.first; y < band.last; ++y) {
                if (band.Stopped()) return;
                const unsigned char* row = Row(from_, y);
                unsigned char* out = Row(to_, y);
                if (y < y0 || y >= y1 || x0 >= x1) {
                    std::memcpy(out, row, static_cast<std::size_t>(w_));
                    continue;
                }
                std::memcpy(out, row, static_cast<std::size_t>(x0));
                std::memcpy(out + x1, row + x1, static_cast<std::size_t>(w_ - x1));
                work(Row(from_, y - 1), row, Row(from_, y + 1), out, x0, x1);
            }
        });
        if (outcome != rowbands::Outcome::kDone) {
            stopped_ = true;
            return false;
        }
        from_.swap(to_);
        return true;
    }

private:
    unsigned char* Row(std::vector<unsigned char>& plane, int y) {
        return plane.data() + static_cast<std::ptrdiff_t>(y) * w_;
    }

    unsigned char** rows_;
    int w_, h_;
    const std::atomic<bool>& stop_;
    bool stopped_ = false;  // a pass met the stop flag
    std::vector<unsigned char>& from_;
    std::vector<unsigned char>& to_;
};

// k passes of growth: each value the most opaque of its neighbours above and
// below and of itself and its right neighbour.
bool Grow(MaskPlane& plane, int w, int h, int k) {
    for (int j = 0; j < k; ++j) {
        const bool ok = plane.Pass(k - j, h - k + j, k - j, w - k + j,
                                   [](const unsigned char* a, const unsigned char* r, const unsigned char* b,
                                      unsigned char* out, int x0, int x1) {
                                       for (int x = x0; x < x1; ++x) {
                                           unsigned char v = std::min({a[x - 1], a[x], a[x + 1], b[x - 1], b[x],
                                                                       b[x + 1], r[x], r[x + 1]});
                                           out[x] = v;
                                       }
                                   });
        if (!ok) return false;
    }
    return true;
}

// The shadow's blur: `passes` passes of the kernel 5 in the centre, 4
// around, over 37, on the widening area; then one lighter pass for the rest.
bool Blur(MaskPlane& plane, int w, int h, int passes, int rest) {
    for (int j = 0; j < passes; ++j) {
        const int k = passes;
        const bool ok = plane.Pass(k - j, h - k + j, k - j, w - k + j,
                                   [](const unsigned char* a, const unsigned char* r, const unsigned char* b,
                                      unsigned char* out, int x0, int x1) {
                                       for (int x = x0; x < x1; ++x) {
                                           const int s = a[x - 1] + a[x] + a[x + 1] + r[x - 1] + r[x] + r[x + 1] +
                                                         b[x - 1] + b[x] + b[x + 1];
                                           out[x] = static_cast<unsigned char>(((4 * s + r[x]) * 7085) >> 18);
                                       }
                                   });
        if (!ok) return false;
    }
    static const int kWeights[5][2] = {{0, 0}, {4, 153}, {8, 121}, {12, 89}, {16, 57}};
    if (rest >= 1 && rest <= 4) {
        const int wn = kWeights[rest][0], wc = kWeights[rest][1];
        return plane.Pass(1, h - 1, 1, w - 1,
                          [wn, wc](const unsigned char* a, const unsigned char* r, const unsigned char* b,
                                   unsigned char* out, int x0, int x1) {
                              for (int x = x0; x < x1; ++x) {
                                  const int s = a[x - 1] + a[x] + a[x + 1] + r[x - 1] + r[x + 1] + b[x - 1] + b[x] +
                                                b[x + 1];
                                  out[x] = static_cast<unsigned char>(((wn * s + wc * r[x]) * 1417) >> 18);
                              }
                          });
    }
    return true;
}

// Fills the pixels of rows 0 .. h - 1, columns 0 .. w - 1 with one colour.
void FillColour(PDibBlock& block, int w, int h, const unsigned char bgr[3]) {
    rowbands::Run(h, 64, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            unsigned char* p = block.PixelRows()[y];
            for (int x = 0; x < w; ++x, p += 3) p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2];
        }
    });
}

// Every mask value m of the plane becomes 255 - (opacity * (255 - m) / 255)
// with opacity = density * 255 * f / 10000.
void ApplyDensity(MaskPlane& plane, int w, int h, int density, int f) {
    const int opacity = density * 255 * f / 10000;
    unsigned char table[256];
    for (int m = 0; m < 256; ++m) table[m] = static_cast<unsigned char>(255 - opacity * (255 - m) / 255);
    rowbands::Run(h, 64, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            unsigned char* m = plane.Row(y);
            for (int x = 0; x < w; ++x) m[x] = table[m[x]];
        }
    });
}

}  // namespace

OZMAR_REGISTER_FILTER(Shadow) = {OZMAR_FILTER_IDENTITY(Shadow, "{D02A52E1-BDA1-11D1-8BAA-006097818B85}", 25, 9500, 20,
                                                       "icons_light_fx", "IDS_SCHATTEN_NAME", "SchattenDialog.Page"),
                                 &CreateFilterObject<CShadowFilter>,
                                 {kShadowKeys, 200, "", kShadowSwitchKeys}};

CShadowFilter::CShadowFilter() {
    SetTableDefaults(g_registeredFilter_Shadow.parameters, &m_current);
    SetClassId(g_registeredFilter_Shadow.identity.clsid);
}

CShadowFilter::Params CShadowFilter::Limited(const Params& current) const {
    const double scale = m_dScaleFactor;
    Params p = current;
    p.blur = colourrows::TruncToInt(current.blur * scale);
    p.size = colourrows::TruncToInt(current.size * scale);
    p.distance = colourrows::TruncToInt(current.distance * scale);
    const int most = colourrows::TruncToInt(255 * scale);
    p.size = std::min(std::max(p.size, 0), most);
    if (p.density != 0) p.distance = std::min(std::max(p.distance, 0), most);
    // What no page gives is limited too, so that a text from elsewhere can
    // neither make the work endless nor the arithmetic overflow: the blur
    // like the size (its passes widen the margins and are run one by one),
    // the light's strength to -255 .. 255 (its blur passes and the emboss
    // sums grow with it) and the density to the percent it is.
    p.blur = std::min(std::max(p.blur, 0), most);
    p.intensity = std::min(std::max(p.intensity, -255), 255);
    p.density = std::min(std::max(p.density, 0), 100);
    return p;
}

// Compared with the limited value the current one gives, so that a size or
// distance beyond its limit counts as accepted once.
bool CShadowFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !(Limited(m_current) == m_accepted);
}

void CShadowFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = Limited(m_current);
    const Params& p = m_accepted;
    Derived d;
    d.blurPasses = p.blur / 5;
    d.blurRest = p.blur % 5;
    const int L = p.direction;
    d.stepX = LimitTo(L <= 1800 ? L / 225 - 4 : 4 - (L - 1800) / 225, -2, 2);
    d.stepY = LimitTo(L < 900 ? -L / 225 : L <= 2700 ? (L - 900) / 225 - 4 : 4 - (L - 2700) / 225, -2, 2);
    if (p.density == 0) {
        d.left = d.right = d.bottom = d.top = p.intensity != 0 ? 1 : 0;
    } else {
        d.dx = d.stepX * p.distance / 2;
        d.dy = d.stepY * p.distance / 2;
        const int e = d.blurPasses != 0 ? d.blurPasses : (p.intensity != 0 || p.blur != 0 || p.size != 0) ? 1 : 0;
        const int m = p.size + e;
        const int ax = std::abs(d.dx), ay = std::abs(d.dy);
        if (d.dx < 0) {
            d.left = m + ax, d.right = std::max(m - ax, 0);
        } else {
            d.right = m + ax, d.left = std::max(m - ax, 0);
        }
        if (d.dy < 0) {
            d.bottom = m + ay, d.top = std::max(m - ay, 0);
        } else {
            d.top = m + ay, d.bottom = std::max(m - ay, 0);
        }
        int least = p.intensity != 0 ? 1 : 0;
        if (p.size != 0 && p.innerOn) least = std::max(least, m);
        d.left = std::max(d.left, least), d.right = std::max(d.right, least);
        d.bottom = std::max(d.bottom, least), d.top = std::max(d.top, least);
    }
    const double c = 5 * Sign(d.stepY), x = 5 * Sign(d.stepX), k = p.intensity / 500.0;
    const double kernel[9] = {c + x, c, c - x, x, 0, -x, x - c, -c, -c - x};
    for (int i = 0; i < 9; ++i) d.kernel[i] = k * kernel[i];
    m_derived = d;

    const FilterGeometry& a = m_geoAccepted;
    FilterGeometry& o = m_geoOutput;
    o.width = a.width + d.left + d.right;
    o.height = a.height + d.bottom + d.top;
    o.hotspotX = a.hotspotX + d.left;
    o.hotspotY = a.hotspotY + d.bottom;
    o.origWidth = a.origWidth;
    o.origHeight = a.origHeight;
}

HRESULT CShadowFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

CShadowFilter::Outcome CShadowFilter::Recompute(const Params& p, const Derived& d) {
    const int W = m_geoOutput.width, H = m_geoOutput.height;
    const int aw = m_geoAccepted.width, ah = m_geoAccepted.height;
    m_pResult = nullptr;
    if (W <= 0 || H <= 0) return Outcome::kComplete;
    PrepareWorkBlocks(W, H, W, H);
    PDibBlock& one = *m_pWork1;
    PDibBlock& two = *m_pWork2;
    const std::atomic<bool>& stop = m_bStop;
    auto place = [&](PDibBlock& block, int x, int y) {
        return aw <= 0 || ah <= 0 || m_pSource->Blit(x, y, 0, 0, aw, ah, block.PixelRows(), block.MaskRows()) == S_OK;
    };

    // The picture in block 2.
    two.Clear();
    if (!place(two, d.left, d.bottom)) return Outcome::kSourceFailed;

    // The light: the blurred shape embossed along the light's direction,
    // added to the picture's channels.
    if (p.intensity != 0) {
        one.Clear();
        if (!place(one, d.left, d.bottom)) return Outcome::kSourceFailed;
        MaskPlane plane(one.MaskRows(), W, H, stop, m_planeA, m_planeB);
        const int n = std::max(p.intensity - 50, 0) + 15;
        for (int j = 0; j < n; ++j) {
            plane.Pass(1, H - 1, 1, W - 1,
                       [](const unsigned char* a, const unsigned char* r, const unsigned char* b, unsigned char* out,
                          int x0, int x1) {
                           for (int x = x0; x < x1; ++x) {
                               const int s = a[x - 1] + 2 * a[x] + a[x + 1] + 2 * (r[x - 1] + r[x + 1]) + 4 * r[x] +
                                             b[x - 1] + 2 * b[x] + b[x + 1];
                               out[x] = static_cast<unsigned char>(s >> 4);
                           }
                       });
        }
        int k[9];
        for (int i = 0; i < 9; ++i) k[i] = colourrows::TruncToInt(d.kernel[i] * 4096);
        k[4] = 0;
        plane.Pass(1, H - 1, 1, W - 1,
                   [&k](const unsigned char* a, const unsigned char* r, const unsigned char* b, unsigned char* out,
                        int x0, int x1) {
                       for (int x = x0; x < x1; ++x) {
                           const int s = k[0] * a[x - 1] + k[1] * a[x] + k[2] * a[x + 1] + k[3] * r[x - 1] +
                                         k[5] * r[x + 1] + k[6] * b[x - 1] + k[7] * b[x] + k[8] * b[x + 1];
                           out[x] = ShadowByte(s / 4096 + 128);
                       }
                   });
        if (plane.Stopped() || StopRequested()) return Outcome::kStopped;
        const int sign = p.innerOn ? -1 : 1;
        const bool ok = colourrows::MapRows(d.bottom, ah, stop, [&](int y) {
            unsigned char* q = two.PixelRows()[y] + 3 * d.left;
            const unsigned char* l = plane.Row(y) + d.left;
            for (int x = 0; x < aw; ++x, q += 3) {
                const int light = sign * (l[x] - 128);
                q[0] = ShadowByte(q[0] + light), q[1] = ShadowByte(q[1] + light), q[2] = ShadowByte(q[2] + light);
            }
        });
        if (!ok) return Outcome::kStopped;
    }

    one.Clear();
    if (p.density == 0) {
        m_pResult = &two;
        return Outcome::kComplete;
    }
    const unsigned char colour[3] = {p.blue, p.green, p.red};

    // The shadow: the shape moved away from the light, grown, blurred,
    // coloured and made as opaque as the density says.
    if (!place(one, d.left + d.dx, d.bottom + d.dy)) return Outcome::kSourceFailed;
    {
        MaskPlane plane(one.MaskRows(), W, H, stop, m_planeA, m_planeB);
        if (!p.innerOn && p.size != 0 && !Grow(plane, W, H, p.size)) return Outcome::kStopped;
        if (p.blur != 0 && !Blur(plane, W, H, d.blurPasses, d.blurRest)) return Outcome::kStopped;
        FillColour(one, W, H, colour);
        if (p.innerOn) {
            // The shadow falls where the moved shape is not, inside the picture.
            bool ok = colourrows::MapRows(0, H, stop, [&](int y) {
                unsigned char* m = plane.Row(y);
                for (int x = 0; x < W; ++x) m[x] = static_cast<unsigned char>(255 - m[x]);
            });
            ok = ok && colourrows::MapRows(d.bottom, ah, stop, [&](int y) {
                     unsigned char* m = plane.Row(y) + d.left;
                     const unsigned char* pm = two.MaskRows()[y] + d.left;
                     for (int x = 0; x < aw; ++x)
                         m[x] = static_cast<unsigned char>(255 - std::min(255, (255 - pm[x]) * (255 - m[x]) / 255));
                 });
            if (!ok) return Outcome::kStopped;
        }
        if (StopRequested()) return Outcome::kStopped;
        ApplyDensity(plane, W, H, p.density, 100);
        plane.Store();
    }
    bool ok;
    if (!p.innerOn) {
        ok = colourrows::MapRows(0, H, stop, [&](int y) {
            MergeMaskedRows(one.PixelRows()[y], one.MaskRows()[y], two.PixelRows()[y], two.MaskRows()[y], W);
        });
        m_pResult = &one;
        return ok ? Outcome::kComplete : Outcome::kStopped;
    }
    ok = colourrows::MapRows(d.bottom, ah, stop, [&](int y) {
        MergeMaskedRows(two.PixelRows()[y] + 3 * d.left, two.MaskRows()[y] + d.left, one.PixelRows()[y] + 3 * d.left,
                        one.MaskRows()[y] + d.left, aw);
    });
    if (!ok) return Outcome::kStopped;
    if (p.size == 0) {
        m_pResult = &two;
        return Outcome::kComplete;
    }

    // Inner mode with a size: an outer glow around the picture.
    one.Clear();
    if (!place(one, d.left, d.bottom)) return Outcome::kSourceFailed;
    {
        MaskPlane plane(one.MaskRows(), W, H, stop, m_planeA, m_planeB);
        if (!Grow(plane, W, H, p.size)) return Outcome::kStopped;
        if (p.blur != 0 && !Blur(plane, W, H, d.blurPasses, d.blurRest)) return Outcome::kStopped;
        FillColour(one, W, H, colour);
        ApplyDensity(plane, W, H, p.density, LimitTo(p.density * 85 / 100, 50, 100));
        plane.Store();
    }
    ok = colourrows::MapRows(0, H, stop, [&](int y) {
        MergeMaskedRows(one.PixelRows()[y], one.MaskRows()[y], two.PixelRows()[y], two.MaskRows()[y], W);
    });
    m_pResult = &one;
    return ok ? Outcome::kComplete : Outcome::kStopped;
}

HRESULT CShadowFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                            unsigned char** maskRows) {
    if (m_pSource == nullptr) return S_FALSE;
    bool complete = true;
    if (OutputChanged() || InputChanged() || m_pResult == nullptr) {
        Params p;
        Derived d;
        {
            auto lock = LockParameters();
            p = m_accepted;
            d = m_derived;
        }
        const Outcome outcome = Recompute(p, d);
        // A failing source: S_FALSE with the change flags kept, so the next
        // pull computes again.
        if (outcome == Outcome::kSourceFailed) {
            m_pResult = nullptr;
            return S_FALSE;
        }
        complete = outcome == Outcome::kComplete;
    }
    if (m_pResult != nullptr && !CopyOutOfBlock(*m_pResult, m_geoOutput.width, m_geoOutput.height, destX, destY, srcX,
                                                srcY, width, height, rows, maskRows))
        complete = false;
    return FinishPull(complete);
}

HRESULT CShadowFilter::SetParameters(const char* text, int /*flag*/) {
    auto lock = LockParameters();
    const HRESULT read = ReadTableParameters(g_registeredFilter_Shadow.parameters, text, &m_current,
                                             static_cast<const char*>(Name()));
    if (read != S_OK) return read;
    // Switches of older pages, read but never written.
    int32_t on = 0;
    if (filter_text::ReadIntAfterKey(text, "LightOn", &on) == filter_text::KeyValue::kNumber && on == 0)
        m_current.intensity = 0;
    if (filter_text::ReadIntAfterKey(text, "ShadowOn", &on) == filter_text::KeyValue::kNumber)
        m_current.density = on != 0 ? 100 : 0;
    return S_OK;
}

HRESULT CShadowFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTableParameters(g_registeredFilter_Shadow.parameters, &m_current, buffer, length);
}

HRESULT CShadowFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTableParameters(g_registeredFilter_Shadow.parameters, &m_accepted, buffer, length);
}
