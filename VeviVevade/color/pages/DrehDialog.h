#pragma once
// CRotateDialog: the settings page of the rotate filter ("QVFilter.Rotate.1")
// on "DrehDialog.Page" with the "dreh_" pictures.  It edits the angle in
// whole degrees (0..359) and the mirror flag: a typed angle, two held arrow
// buttons, three fixed turns, eight click areas of the dial and a turn
// handle dragged around the dial.  A preview shows the thumbnail "dreh_thumb"
// turned by the angle through a private rotate filter and a private blur
// filter feeding the filtered picture "DrehPicture".
//
// The dial counts the angle the way the rotate filter turns a picture:
// counter-clockwise, from 0 below the centre (where the turn handle rests,
// at the picture's bottom edge) to 90 right of it, 180 above and 270 left,
// in page coordinates, which grow upwards.  The turned preview therefore
// follows the handle, and "Button45guz" (counter-clockwise) adds 45.
//
// Every text the page sends to its filters carries ",AlignLeftBottom=1".
//
// Ownership: the page holds one reference on the preview rotate filter's
// parameter interface between ShowPageObjects and HidePageObjects (the
// filter chain holds the blur filter; the engine page keeps the picture).
// The class's cached script texts are class-wide.  Thread rules: the
// engine's page thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"

class CRotateDialog final : public CFilterDialog {
public:
    CRotateDialog();
    // The dial: its centre in page coordinates and the handle's radius.
    static constexpr int kCentreX = 60;
    static constexpr int kCentreY = 59;
    static constexpr int kRadius = 32;

    // The angle of a mouse position on the dial, 0..359.
    static int AngleAt(int x, int y);
    // The offset ButtonMoveTo gives the turn handle at an angle, from its
    // rest at the bottom of the dial: 90 gives (32, 32), 180 (0, 64).
    static void HandleOffset(int angle, int* x, int* y);

    // NotifyIfModified, then "<key>=<value>,AlignLeftBottom=1" to every
    // connected filter.
    void SendParameter(const char* key, int value) override;
    // The base's, then the preview and the handle follow the angle.
    void UpdateApplyButton() override;

    int GetAngle() const { return m_nAngle; }
    bool GetMirror() const { return m_bMirror; }
    // Whether the preview's rotate filter is there.
    bool HasPreviewFilter() const { return m_pPreview != nullptr; }

    // Takes "MirrorOn" and "Angle" from a filter's text (other keys are
    // ignored) and updates the preview.
    void SetParameters(const char* text) override;
    // "MirrorOn=%d,Angle=%d,AlignLeftBottom=1", only when it fits whole;
    // else the buffer is left as it was.
    void GetParameters(char* buffer, int length) override;

protected:
    ~CRotateDialog() override;

    void OnCommand(const char* name) override;
    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void HidePageObjects() override;
    void ShowPageObjects() override;
    void OnRunLoop() override;
    void OnKey(unsigned key) override;
    void ApplyToFilters() override;

private:
    void BuildPreview();
    void UpdatePreview();
    // The field's leading number (0 without one), limited to 0..360.
    int ReadAngleField(const char* name);
    void WriteNumberField(const char* name, int value);
    int StepAngleUp(const char* name);
    int StepAngleDown(const char* name);
    // Takes the angle, shows it in the field and sends it in one pair.
    void SetAngleAndSend(int angle);

    bool m_bMirror = false;
    int m_nAngle = 0;
    bool m_bTyped = false;
    bool m_bStepHeld = false;
    bool m_bTurning = false;
    IAnimFilterParameter* m_pPreview = nullptr;
};
