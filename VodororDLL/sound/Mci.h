#pragma once
// A thin wrapper over one MCI device: each operation sends one command to
// the open device, keeps its error code and text, and reports an error
// through OnMciError.  Operations on a device that is not open only write
// "... - Device not open!" to the debug monitor.
#include "Platform/mci/MciSystem.h"

class Mci {
public:
    Mci();
    virtual ~Mci() = default;
    Mci(const Mci&) = delete;
    Mci& operator=(const Mci&) = delete;

    // The debug-monitor channel of the MCI reports.
    static constexpr const char* kChannel = "VodororDLL_MCI";

    // Called after a command failed: writes "Mci::<operation> - MCI Error:
    // <text>" to kChannel.
    virtual void OnMciError(const char* operation, unsigned long error, char* text);

    WORD GetDeviceID() const { return m_wDeviceID; }
    DWORD GetError() const { return m_dwError; }
    const char* GetErrorText() const { return m_szError; }

protected:
    DWORD Open(WORD deviceType, WORD ordinal);
    DWORD Close();
    DWORD Play(DWORD from, DWORD to, HWND notify);
    DWORD Record(DWORD from, DWORD to, DWORD flags);
    DWORD Seek(DWORD to, DWORD flags);
    DWORD Stop();
    DWORD Pause();
    DWORD Resume();
    DWORD Cue();
    DWORD Spin();
    DWORD Realize();
    DWORD Put();
    DWORD Cut();
    DWORD Copy();
    DWORD Paste();
    DWORD Delete();
    DWORD Status(DWORD item, DWORD track);
    DWORD StatusNumberOfTracks();
    bool StatusPlaying();
    DWORD StatusTrackEndPosition(DWORD track);
    DWORD SetTimeFormat(DWORD format);
    DWORD Set(DWORD flags, DWORD timeFormat, DWORD audio);
    DWORD Step(DWORD frames, DWORD flags);
    DWORD GetDevCaps(DWORD item);
    DWORD Info(DWORD flags, char* buffer, DWORD size);
    DWORD Sysinfo(WORD deviceType, char* buffer, DWORD size, DWORD flags);
    DWORD Load(const char* file);
    DWORD Save(const char* file);
    DWORD Escape(const char* command);
    DWORD Break(int on, HWND window);
    DWORD Freeze(RECT* rect);
    DWORD Unfreeze(RECT* rect);
    DWORD Where(RECT* rect, DWORD flags);
    DWORD Update(RECT* rect, HDC dc);
    DWORD Window(HWND window, UINT state, const char* text);
    DWORD SendCommand(UINT message, DWORD flags, void* parameters);

    WORD m_wDeviceID = 0xFFFF;
    DWORD m_dwError = 0;
    char m_szError[128] = {};

private:
    // Writes the "Device not open" line when the device is not open.
    bool IsOpen(const char* line);
    // Keeps the result; on an error fetches its text and calls OnMciError.
    DWORD ErrCheck(DWORD error, const char* name);
    DWORD Send(UINT message, DWORD flags, void* parameters, const char* name);
    DWORD Simple(UINT message, const char* name, const char* line);
};
