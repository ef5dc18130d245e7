#pragma once
// The drawing screen of a page.  The runtime grows the class; the members
// here are those the pictures read: the alpha tables of a 256-colour screen,
// through which translucent 256-colour pixels are mixed; and the screen's
// page, whose values the script positions of its objects evaluate.
//
// Alpha index: N rows of 256 bytes; row k - 1 maps the palette index of the
// pixel below to the index drawn there at alpha level k (k = 1 ... N).
// Alpha-alpha table: N (N + 1) / 2 bytes combining two alpha levels u >= v
// into one, at (u - 1) u / 2 + (v - 1).  A screen without alpha tables
// (a true-colour screen, or an archive with N = 0) has null tables and N 0.

class Page;

class LiveScreen {
public:
    LiveScreen() = default;
    virtual ~LiveScreen() = default;
    LiveScreen(const LiveScreen&) = delete;
    LiveScreen& operator=(const LiveScreen&) = delete;

    int GetAlphaLevelCount() const { return m_nAlphaLevels; }
    const unsigned char* GetAlphaIndex() const { return m_pAlphaIndex; }
    const unsigned char* GetAlphaAlphaTab() const { return m_pAlphaAlphaTab; }
    Page* GetPage() const { return m_pPage; }

protected:
    unsigned char* m_pAlphaIndex = nullptr;     // N x 256 bytes
    unsigned char* m_pAlphaAlphaTab = nullptr;  // N (N + 1) / 2 bytes
    int m_nAlphaLevels = 0;                     // N
    Page* m_pPage = nullptr;                    // the page of the screen
};
