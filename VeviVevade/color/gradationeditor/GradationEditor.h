#pragma once
// CGradationEditor: the window in which the user edits the four gradation
// curves (grey, red, green, blue) of a gradation filter: a modeless dialog
// from template 108 with a toolbar of view and node commands, the preset
// strip, a help mode that explains the control under the mouse, the curve
// area (mouse and arrow-key editing) and the node nudge panel.  Every
// committed change goes to the owning page (GradationEditorPage), which
// hands the curves to the filters.
//
// Ownership: the page owns the editor; the editor owns its window, its
// toolbar and the nudge panel (deleted when the window is destroyed).  The
// page pointer is not owned.  Thread rules: the window's thread only
// (timers are window timers delivered by the message loop).
#include <array>
#include <string>
#include <vector>

#include "Platform/ui/Button.h"
#include "Platform/ui/ComboBox.h"
#include "Platform/ui/DialogWnd.h"
#include "Platform/ui/PictureControl.h"
#include "Platform/ui/ToolBar.h"
#include "VeviVevade/color/gradationeditor/GradationPresets.h"
#include "VeviVevade/color/tone/GradationCurve.h"

class CNodeNudgePanel;

// What the editor asks of the page that owns it.
class GradationEditorPage {
public:
    // Hands the editor's curves and flags to the filters.
    virtual void ApplyEditorCurves() = 0;
    // The user closed the window: the page closes itself.
    virtual void CloseFromEditor() = 0;

protected:
    ~GradationEditorPage() = default;
};

// Messages of the nudge panel to the editor.
#define WM_NUDGE_RANGE (WM_USER + 5)
#define WM_NUDGE_MOVE (WM_USER + 6)
#define WM_NUDGE_DONE (WM_USER + 7)

class CGradationEditor : public CDialog {
public:
    // The curve area's top-left corner in client pixels.
    static constexpr int kOriginX = 25;
    static constexpr int kOriginY = 110;
    static constexpr int kCapacity = 12;  // the filter's node count
    // The nudge panel's place, beside the lock and mirror buttons, and the
    // window's least height, in pixels.
    static constexpr int kNudgeX = 25;
    static constexpr int kBottomRowY = 400;
    static constexpr int kWindowHeight = 432;
    static constexpr UINT_PTR kHelpTimer = 1;

    explicit CGradationEditor(CWnd* parent = nullptr);
    ~CGradationEditor() override;

    // Makes the (hidden) window from template 108 of the filter server.
    BOOL CreateEditor();
    void SetPage(GradationEditorPage* page) { m_pPage = page; }
    // grey in/out, red in/out, green in/out, blue in/out.
    void SetCaptions(const std::array<std::string, 8>& captions) { m_captions = captions; }

    // ---- State the page reads and writes ----
    CGradationCurve& Curve(int channel) { return m_curves[static_cast<size_t>(channel & 3)]; }
    bool FilterOn() const { return m_bFilterOn; }
    void SetFilterOn(bool on) { m_bFilterOn = on; }
    bool Luminance() const { return m_bLuminance; }
    void SetLuminance(bool on) { m_bLuminance = on; }
    int ActiveChannel() const { return m_nActiveChannel; }
    bool Grid() const { return m_bGrid; }
    bool Percent() const { return m_bPercent; }
    bool OnlyActive() const { return m_bOnlyActive; }
    bool HelpMode() const { return m_bHelp; }
    int HelpCase() const { return m_nHelpCase; }
    int PresetSourceValue() const { return m_nPresetSource; }
    CToolBar& ToolBar() { return m_toolbar; }
    CNodeNudgePanel* NudgePanel() const { return m_pNudgePanel; }
    // How often the curve area was invalidated for a repaint.
    int RepaintCount() const { return m_nRepaints; }

    // ---- Operations ----
    // Enables and checks the toolbar buttons from the state.
    void UpdateToolbar();
    // The page's ApplyEditorCurves.
    void ApplyToPage();
    // The on button pushed while the on flag is set.
    void UpdateOnButton();
    // Invalidates the curve area, takes the focus, applies when asked, and
    // shows the selected node in the nudge panel.
    void RefreshCurveArea(bool apply);
    void UpdateNudgePanel();
    // Paints frame, grid, curves and captions onto a DC over a DIB section
    // of the client size.
    void PaintCurveArea(HDC dc);
    // The help case of the control under the pointer, shown in the help box.
    void UpdateHelpText();
    // A toolbar or control command.
    void Command(UINT id);

    // ---- Presets (the strip) ----
    // The editor's curves and view flags as a preset holds them, and back.
    GradationPresetState PresetState() const;
    void TakePresetState(const GradationPresetState& state);
    void SetPresetSource();
    bool FillPresetList();
    void UpdatePresetButtons();
    void LoadSelectedPreset();
    void OnSavePreset();
    void OnDeletePreset();
    void OnViewPreset();

    BOOL OnInitDialog() override;
    // Enter and Escape leave the window open.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The window is destroyed: the nudge panel is deleted.
    void PostNcDestroy() override;

private:
    CGradationCurve& Active() { return m_curves[static_cast<size_t>(m_nActiveChannel & 3)]; }
    void OnPaint();
    void DrawCaptions(HDC dc);
    void OnLButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void OnLButtonUp();
    void OnRButtonDown(POINT point);
    void OnLButtonDblClk();
    void OnKeyDown(UINT key);
    LRESULT OnNudgeRange();
    void OnNudgeMove(LPARAM position);
    void OnGcHelp();
    bool OnToolTipText(NMHDR* header);
    void SetCursorToClient(POINT client);
    void InvalidateChildren();
    void KeepPixelLayout();
    // Creates the missing preset folders and tells which it created.
    void EnsureFolders();
    // One message box (OK only) per text, in order.
    void ShowMessages(const std::vector<std::string>& messages);
    // The name of the list's selected preset; false when none is selected.
    bool SelectedPresetName(std::string& name) const;
    void SelectPresetName(const std::string& name);

    GradationEditorPage* m_pPage = nullptr;
    bool m_bFilterOn = true;
    std::array<std::string, 8> m_captions;
    bool m_bGrid = true;
    bool m_bHelp = false;
    CToolBar m_toolbar;
    CNodeNudgePanel* m_pNudgePanel = nullptr;
    bool m_bPercent = false;
    bool m_bLuminance = true;
    int m_nActiveChannel = 0;
    int m_nPresetSource = 0;
    std::array<CGradationCurve, 4> m_curves;
    CBitmap m_viewBitmap;
    CBitmap m_deleteBitmap;
    CBitmap m_saveBitmap;
    CBitmapButton m_lockButton;
    bool m_bLock = false;
    int m_nHelpCase = 0;
    POINT m_pressPoint{0, 0};
    bool m_bDragging = false;
    bool m_bMoved = false;
    bool m_bOnlyActive = false;
    std::string m_inputCaption;
    std::string m_outputCaption;
    HFONT m_captionFont = nullptr;
    CButton m_buttons[10];  // bound controls: sources, view, save, delete, help, on
    CComboBox m_presetList;
    int m_nRepaints = 0;
};
