/*
 * Edits a rotation angle and a mirror switch, and shows the angle on a small preview picture and a
 * round handle. Buttons, typed numbers and dragging all end up in m_nAngle, which is then sent to
 * the filters as a short key=value text. Typing and dragging are only noted when their events
 * arrive and are processed in the run loop. The preview has its own filter chain, built when the
 * page is shown and taken apart when it is hidden, while angle and mirror state outlive hiding.
 */
#include "VeviVevade/color/pages/DrehDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "Platform/com/ClassRegistry.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pageframework/PageNameMatch.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

constexpr const char* kDrehPageFile = "DrehDialog.Page";
constexpr const char* kDrehPageClass = "DrehDialogPage";
constexpr const char* kDrehPicturePrefix = "dreh_";
constexpr const char* kAngleField = "EditTextAngle";
constexpr const char* kMirrorButton = "ButtonMirrorOn";
constexpr const char* kHandle = "ButtonTurn";
constexpr const char* kPreviewPicture = "DrehPicture";
constexpr const char* kThumbnail = "dreh_thumb";
constexpr int kDrehPageWidth = 248;
constexpr int kDrehPageHeight = 209;

// The buttons ShowPageObjects switches on after "ButtonClose".
constexpr const char* kButtons[] = {"ButtonTurn",   "ButtonAngleLeft", "ButtonAngleRight", "Button45",
                                    "Button45guz",  "Button180",       "ButtonMirrorOn",   "Button0msk",
                                    "Button45msk",  "Button90msk",     "Button135msk",     "Button180msk",
                                    "Button225msk", "Button270msk",    "Button315msk"};

// The class's page script and sequence script, read on first use.
PageScriptCache g_drehScripts;

using page_names::Is;

// A filter of the server created in-process by its version-independent
// ProgID; null when the class is unknown or cannot be made.
IAnimFilter* CreateFilter(const char* progId) {
    CLSID clsid{};
    if (FAILED(platform::com::ClsidFromProgId(progId, clsid))) return nullptr;
    IAnimFilter* filter = nullptr;
    if (FAILED(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAnimFilter, reinterpret_cast<void**>(&filter))))
        return nullptr;
    // The caller owns this reference and has to release it.
    return filter;
}

// Truncates toward zero.
int Truncate(double value) { return static_cast<int>(std::trunc(value)); }

// Truncates toward zero a value that stands for a whole number when the
// angle is a multiple of 90: cos(90 degrees) is not exactly 0 in floating
// point, and 32 - 32 * cos would truncate to 31.
int TruncateOffset(double value) { return Truncate(value + std::copysign(1e-9, value)); }

}  // namespace

CRotateDialog::CRotateDialog() {
    SetPageFacts({kDrehPageFile, kDrehPageClass, kDrehPageWidth, kDrehPageHeight, &g_drehScripts});
}

CRotateDialog::~CRotateDialog() {
    // Still set only if the page is destroyed without having been hidden.
    if (m_pPreview != nullptr) m_pPreview->Release();
}

// Turns a mouse position into an angle that is 0 straight below the centre, 90 to the right, 180
// above and 270 to the left. For dx = 10, dy = 0 the arc cosine of 0 is 90 degrees, giving 180 -
// 90 = 90; dx = -10 flips the sign and gives 270.
int CRotateDialog::AngleAt(int x, int y) {
    const double dx = x - kCentreX;
    const double dy = y - kCentreY;  // page coordinates: upwards
    double value = 0.0;
    if (dx != 0.0) {
        const double sign = dx > 0 ? 1.0 : -1.0;
        const double t = dy / std::sqrt(dx * dx + dy * dy);
        value = 180.0 - sign * std::acos(std::clamp(t, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    } else {
        // Directly above or below the centre there is no sign to take from dx; this branch also
        // avoids dividing by zero at the centre itself, which gives 0.
        value = dy > 0 ? 180.0 : 0.0;
    }
    // Just left of straight down the value approaches 360, and rounding could reach it; the clamp
    // keeps the result at 359 or less.
    return std::clamp(Truncate(value), 0, 359);
}

// Gives the handle's offset from its place at angle 0, the lowest point of the circle, matching
// AngleAt. With radius R, 0 gives (0, 0), 90 gives (R, R) and 180 gives (0, 2R).
void CRotateDialog::HandleOffset(int angle, int* x, int* y) {
    const double pi = std::numbers::pi;
    *x = TruncateOffset(kRadius * std::cos((angle - 90) * pi / 180.0));
    *y = TruncateOffset(kRadius - kRadius * std::cos(angle * pi / 180.0));
}

void CRotateDialog::SendParameter(const char* key, int value) {
    NotifyIfModified();
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s=%d,AlignLeftBottom=1", key, value);
    SendToFilters(text);
}

// Redraws the preview on every call, so callers must store the new angle in m_nAngle first.
void CRotateDialog::UpdateApplyButton() {
    CFilterDialog::UpdateApplyButton();
    UpdatePreview();
}

// ---- Scripts, pictures, size ----

void CRotateDialog::LoadPagePictures() {
    FilterBox pictures(GetHostPage(), new WyResourceStorage(FilterModuleInstance()), nullptr, kDrehPicturePrefix);
}

// ---- Show and hide ----

void CRotateDialog::ShowPageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::RequestRoomChanged(*this);
    sliderpage::ShowPageFrame(objects);
    for (const char* button : kButtons) objects->ButtonOn(button);
    BuildPreview();
    objects->ObjectOn("ObjectThumb");
    WyString text;
    objects->StringLocalize("IDS_DREH_HEADER", &text);
    objects->TextSet("TextHeader", text);
    objects->StringLocalize("IDS_DREH_ANGLE", &text);
    objects->TextSet("TextWinkel", text);
    SetButtonStateSet(kMirrorButton, m_bMirror);
    objects->TextSet("TextAngle", "0");
    objects->EditTextOn(kAngleField);
    // The angle outlives hiding: shown again, the field shows it (the
    // filters' text rewrites the field only when the angle changes).
    WriteNumberField(kAngleField, m_nAngle);
    objects->ObjectOff("ob_active");
    objects->ObjectOn("ob_active");
}

// Builds the loop picture, rotate, blur, picture, so the thumbnail is both source and destination.
// If the blur filter cannot be made, rotate writes straight to the picture; without the rotate
// filter there is no preview and m_pPreview stays null.
void CRotateDialog::BuildPreview() {
    void* created = nullptr;
    GetPageObjects()->PictureCreate(kPreviewPicture, kThumbnail, &created);
    auto* picture = static_cast<IUnknown*>(created);
    if (picture == nullptr) return;
    if (IAnimFilter* rotate = CreateFilter("QVFilter.Rotate")) {
        if (IAnimFilter* blur = CreateFilter("QVFilter.Blur")) {
            rotate->SetDest(blur);
            blur->SetDest(picture);
            IAnimFilterParameter* blurParameters = nullptr;
            if (SUCCEEDED(blur->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&blurParameters)))) {
                blurParameters->SetParameters("Blurness=70", 1);
                blurParameters->Release();
            }
            blur->Release();  // the chain holds it
        } else {
            rotate->SetDest(picture);
        }
        rotate->SetSource(picture);
        // This parameter interface is the one reference to the chain that the page keeps;
        // UpdatePreview sends angles through it and HidePageObjects releases it.
        if (FAILED(rotate->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&m_pPreview))))
            m_pPreview = nullptr;
        rotate->Release();
    }
    picture->Release();  // the engine page keeps the picture
}

void CRotateDialog::HidePageObjects() {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::UnrequestRoomChanged(*this);
    sliderpage::HidePageFrame(objects);
    for (const char* button : kButtons) objects->ButtonOff(button);
    objects->TextSet("TextHeader", "");
    objects->TextSet("TextWinkel", "");
    objects->TextSet("TextAngle", "");
    objects->EditTextOff(kAngleField);
    objects->ObjectOff("ObjectThumb");
    if (m_pPreview != nullptr) {
        // Unlinking the rotate filter ends the chain (and frees the blur
        // filter it held).
        IAnimFilter* rotate = nullptr;
        if (SUCCEEDED(m_pPreview->QueryInterface(IID_IAnimFilter, reinterpret_cast<void**>(&rotate)))) {
            rotate->SetDest(nullptr);
            rotate->Release();
        }
        m_pPreview->Release();
        // Null makes a later UpdatePreview skip the filter, and BuildPreview can store a new one
        // at the next show.
        m_pPreview = nullptr;
    }
    // Comes after the chain is unlinked, since the filters use this picture as their destination.
    objects->PictureDelete(kPreviewPicture);
}

// ---- Preview and fields ----

void CRotateDialog::UpdatePreview() {
    IAnimPageObjects* objects = GetPageObjects();
    // Texts can arrive while there are no page objects; the angle is then kept and drawn at the
    // next show.
    if (objects == nullptr) return;
    if (m_pPreview != nullptr) {
        char text[96];
        std::snprintf(text, sizeof text, "Angle=%d, CenterY=13, AlignLeftBottom=0", m_nAngle);
        m_pPreview->SetParameters(text, 1);
        objects->PictureCalculate(kPreviewPicture);
    }
    // The handle is moved even when no preview filter could be made.
    int x = 0;
    int y = 0;
    HandleOffset(m_nAngle, &x, &y);
    objects->ButtonMoveTo(kHandle, x, y);
}

int CRotateDialog::ReadAngleField(const char* name) {
    char text[101] = {};
    if (GetPageObjects() != nullptr) GetPageObjects()->EditTextGet(name, text, sizeof text);
    text[sizeof text - 1] = '\0';
    // Empty or unreadable input counts as 0. 360 is let through here and dealt with by the
    // callers: OnRunLoop limits it to 359, StepAngleUp wraps it to 0.
    return std::clamp(ReadTypedNumber(text).value_or(0), 0, 360);
}

void CRotateDialog::WriteNumberField(const char* name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (GetPageObjects() != nullptr) GetPageObjects()->EditTextSet(name, text);
}

int CRotateDialog::StepAngleUp(const char* name) {
    // Steps from the number in the field rather than from m_nAngle, so one typed but not yet
    // processed is respected. 359 goes on to 0.
    int value = ReadAngleField(name) + 1;
    if (value > 359) value = 0;
    WriteNumberField(name, value);
    return value;
}

int CRotateDialog::StepAngleDown(const char* name) {
    int value = ReadAngleField(name) - 1;
    // Going down from 0 wraps to 359.
    if (value < 0) value = 359;
    WriteNumberField(name, value);
    return value;
}

void CRotateDialog::SetAngleAndSend(int angle) {
    m_nAngle = angle;
    WriteNumberField(kAngleField, m_nAngle);
    BeginUpdate();
    SendParameter("Angle", m_nAngle);
    EndUpdate();
    UpdateApplyButton();
}

// ---- Commands, turns, keys, events ----

void CRotateDialog::OnCommand(const char* name) {
    if (Is(name, "ButtonClose")) {
        Close();  // may destroy the page
        return;
    }
    // The command is called "ButtonMirror", while the button whose state is switched is
    // "ButtonMirrorOn".
    if (Is(name, "ButtonMirror")) {
        BeginUpdate();
        ToggleButtonStateSet(kMirrorButton, &m_bMirror);
        SendParameter("MirrorOn", m_bMirror ? 1 : 0);
        EndUpdate();
        UpdateApplyButton();
        return;
    }
    const bool down = Is(name, "ButtonAngleLeftDown");
    if (down || Is(name, "ButtonAngleRightDown")) {
        // A held button repeats its Down command. Only the first one opens the update, and the
        // release or cancel command below ends it, so all the steps of one press fall into a
        // single update.
        if (!m_bStepHeld) {
            m_bStepHeld = true;
            BeginUpdate();
        }
        const int value = down ? StepAngleDown(kAngleField) : StepAngleUp(kAngleField);
        SendParameter("Angle", value);
        // Has to precede UpdateApplyButton, which draws the preview from m_nAngle.
        m_nAngle = value;
        UpdateApplyButton();
        return;
    }
    if (Is(name, "ButtonAngleLeft") || Is(name, "ButtonAngleLeftCancel") || Is(name, "ButtonAngleRight") ||
        Is(name, "ButtonAngleRightCancel")) {
        m_bStepHeld = false;
        EndUpdate();
        return;
    }
    // Turns are added as positive angles, so 45 degrees back is written as 315. From 100,
    // "Button45guz" gives 145, snapped to 135; "Button45" gives 415, snapped to 405 and reduced to
    // 45.
    int turn = -1;
    if (Is(name, "Button45guz")) turn = 45;
    if (Is(name, "Button45")) turn = 315;
    if (Is(name, "Button180")) turn = 180;
    if (turn >= 0) {
        // The result snaps down to a multiple of 45.
        int angle = (m_nAngle + turn) / 45 * 45;
        while (angle >= 360) angle -= 360;
        SetAngleAndSend(angle);
        return;
    }
    int area = 0;
    int consumed = -1;
    // %n stores how many characters were matched, and only if "msk" was reached. "Button90msk"
    // gives 90 and 11, its full length; for a name like "Button45" consumed stays -1 and the test
    // fails.
    if (std::sscanf(name, "Button%dmsk%n", &area, &consumed) == 1 && consumed == static_cast<int>(std::strlen(name))) {
        if (area != m_nAngle) SetAngleAndSend(area);
        return;
    }
    if (Is(name, "ButtonTurnDown")) {
        m_bTurning = true;
        return;
    }
    // The filters hear of a drag only now, once, with the last angle the run loop stored. A
    // cancelled drag sends that angle too.
    if (Is(name, "ButtonTurnClick") || Is(name, "ButtonTurnCancelClick")) {
        m_bTurning = false;
        BeginUpdate();
        SendParameter("Angle", m_nAngle);
        EndUpdate();
        UpdateApplyButton();
    }
}

void CRotateDialog::OnRunLoop() {
    // The field is read a pass after the key event, and nothing is sent if the number is
    // unchanged.
    if (m_bTyped) {
        const int value = ReadAngleField(kAngleField);
        if (value != m_nAngle) {
            // A typed 360 arrives here as 360 and is sent and stored as 359.
            const int limited = std::clamp(value, 0, 359);
            BeginUpdate();
            SendParameter("Angle", limited);
            EndUpdate();
            m_nAngle = limited;
            UpdateApplyButton();
        }
        m_bTyped = false;
    }
    if (m_bTurning && GetPageObjects() != nullptr) {
        int x = 0;
        int y = 0;
        GetPageObjects()->MouseGetPosition(&x, &y);
        // While the handle is dragged, only the field and the preview follow; nothing goes to the
        // filters yet.
        m_nAngle = AngleAt(x, y);
        WriteNumberField(kAngleField, m_nAngle);
        UpdatePreview();
    }
}

void CRotateDialog::OnKey(unsigned) { m_bTyped = true; }

bool CRotateDialog::OnMessage(IAnimMessageStruct* event) {
    if (sliderpage::IsClosingBroadcast(event)) Close();  // may destroy the page
    return false;
}

// ---- Parameter texts ----

void CRotateDialog::SetParameters(const char* text) {
    bool mirrorChanged = false;
    ScanBoolParam(text, "MirrorOn", &m_bMirror, &mirrorChanged);
    if (mirrorChanged) SetButtonStateSet(kMirrorButton, m_bMirror);
    bool angleChanged = false;
    ScanIntParam(text, "Angle", &m_nAngle, &angleChanged);
    // The field is rewritten only if its number differs, so a text that returns the angle just
    // typed leaves the user's input alone: "007" stays as it is when the angle is 7.
    if (angleChanged && ReadAngleField(kAngleField) != m_nAngle) WriteNumberField(kAngleField, m_nAngle);
    UpdatePreview();
}

void CRotateDialog::GetParameters(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return;
    char text[kTextSize];
    const int written =
        std::snprintf(text, sizeof text, "MirrorOn=%d,Angle=%d,AlignLeftBottom=1", m_bMirror ? 1 : 0, m_nAngle);
    // The text is copied whole or not at all. "MirrorOn=0,Angle=90,AlignLeftBottom=1" has 37
    // characters and needs a buffer of 38; a smaller one is left unchanged.
    if (written >= 0 && written < length) std::memcpy(buffer, text, static_cast<size_t>(written) + 1);
}

// Sends both values again even if neither has changed, each in its own text.
void CRotateDialog::ApplyToFilters() {
    NotifyIfModified();
    SendParameter("MirrorOn", m_bMirror ? 1 : 0);
    SendParameter("Angle", m_nAngle);
    UpdateApplyButton();
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Rotate, CRotateDialog);
