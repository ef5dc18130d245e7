#pragma once
// "QVFilter.Text": writes a line of text onto the picture.  The filter holds
// the text parameters and resolves the text's descriptors through the
// picture; the host's renderer behind "TextFilterDispatcher" draws the text
// into a 24-bit colour bitmap and an 8-bit transparency bitmap
// (TextRenderRequest), which Blit lays over the pulled rows.
#include <cstdint>
#include <string>

#include "Interfaces/TextRenderRequest.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/geometry/FontProperty.h"

class CTextFilter : public CVeviVevade {
public:
    // The longest text kept, in bytes.
    static constexpr int kMaximumText = 199;

    struct Params {
        int32_t pos = 8;
        int32_t dir = 0;
        int32_t offset = 10;
        FontProperty font;
        int32_t shd = 100;
        unsigned char shr = 0, shg = 0, shb = 0;
        int32_t tr = 0;
        char text[kMaximumText + 1] = {};
    };

    // Current set: the defaults; accepted set: values that differ from them,
    // so the first change test accepts.  Asks the host for a default text.
    CTextFilter();
    ~CTextFilter() override;

    // Requests the dispatchers when not done yet; true when any value, the
    // text or the resolved text differs between the sets, or without a
    // destination.
    bool IsParamChanged() override;
    // Accepted := current; with a destination the text is resolved again
    // first.
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    // The source's rows with the rendered text over them.
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    // Message 57657 (information fields changed) resolves the text again;
    // every message is then passed upstream.
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct* message) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // Copies of the state, for the tests.
    Params Current() const;
    Params Accepted() const;
    std::string CurrentResolvedText() const;
    std::string AcceptedResolvedText() const;
    bool DispatchersRequested() const;

private:
    // Requests "TextFilterDispatcher" and then the information-field
    // dispatcher through the destination; the flag is set once both
    // answered S_OK.
    void RequestDispatchers();
    // The text with its descriptors resolved by the picture, and every
    // backslash + "n" turned into a line feed.
    std::string ResolveText(const char* text);
    static HRESULT WriteSet(const Params& set, char* buffer, int length);

    Params m_current;
    Params m_accepted;
    std::string m_strCurrentResolved;
    std::string m_strAcceptedResolved;
    bool m_bRequested = false;
};
