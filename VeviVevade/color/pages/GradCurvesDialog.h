#pragma once
// CGradCurvesDialog: the settings page of the gradation filter
// ("QVFilter.GradCurves.1").  Its engine page "GradCurvesDialog.Page" is an
// empty 1 x 1 page; the user works in the gradation editor
// (CGradationEditor), a top-level window beside it that the page creates
// hidden, shows, hides and destroys.  The page carries the editor's four
// curves and flags to the connected filters as parameter text
// ("nL=..., xL1=..., ..., Linear=..,YIQOn=..,FilterOn=..,") and reads that
// text back into the editor.
//
// The editor's curves hold at most 12 nodes, the filter's count, so the
// text always carries every node.
//
// Ownership: the page owns the editor (created in the constructor, deleted
// in the destructor).  The class's cached script texts are class-wide.
// Thread rules: the engine's page thread, which is also the editor
// window's.
#include <string>

#include "VeviVevade/color/gradationeditor/GradationEditor.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"

class CGradCurvesDialog : public CFilterDialog, private GradationEditorPage {
public:
    CGradCurvesDialog();

    // "GetContexthelp": the localised "HLP_TRANS" (cut to the result's
    // length less one), status 0; every other name goes to the base.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* name, const char* data, void* result, int resultLength,
                                           int* status) override;

    CGradationEditor& Editor() { return *m_pEditor; }
    // The page's parameter text of the editor's state.
    std::string ParameterText() const;

protected:
    ~CGradCurvesDialog() override;

    void OnCommand(const char* name) override;
    // No pictures; makes sure the host has the server's string table, which
    // the editor's title and captions come from.
    void LoadPagePictures() override;
    // A closing 57808 hides the editor; never handled.
    bool OnMessage(IAnimMessageStruct* event) override;
    void ShowPageObjects() override;
    void HidePageObjects() override;
    // The editor window's outer size.
    void PageSize(int* width, int* height) override;
    // Reads the text into the editor; repaints when anything changed.
    void SetParameters(const char* text) override;
    // The text with its terminator, only when it is shorter than length.
    void GetParameters(char* buffer, int length) override;
    // NotifyIfModified, then the text to every connected filter.
    void ApplyToFilters() override;

private:
    void ApplyEditorCurves() override { ApplyToFilters(); }
    void CloseFromEditor() override { OnCommand("ButtonClose"); }

    CGradationEditor* m_pEditor = nullptr;
};
