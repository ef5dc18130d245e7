/*
 * Drives an audio CD through ioctls on one file descriptor. LinuxCdBackend::Open finds and probes
 * the device, then hands the descriptor to a LinuxDrive, which closes it when destroyed. Callers
 * give and get positions as absolute frame numbers, while the kernel works in minutes, seconds and
 * frames, so FrameOfMsf and ToMsf convert between the two. A failed ioctl comes back as false,
 * without errno being looked at.
 */
#include "Platform/mci/linux/LinuxCdBackend.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::mci {

namespace {

// At 75 frames a second, 1:02:03 gives (1 * 60 + 2) * 75 + 3 = 4653; ToMsf takes 4653 apart into
// 1, 2 and 3 again.
std::uint32_t FrameOfMsf(const cdrom_msf0& msf) {
    return (static_cast<std::uint32_t>(msf.minute) * 60 + msf.second) * kFramesPerSecond + msf.frame;
}

void ToMsf(std::uint32_t frame, unsigned char& minute, unsigned char& second, unsigned char& frames) {
    minute = static_cast<unsigned char>(frame / (60 * kFramesPerSecond));
    second = static_cast<unsigned char>(frame / kFramesPerSecond % 60);
    frames = static_cast<unsigned char>(frame % kFramesPerSecond);
}

class LinuxDrive : public CdDrive {
public:
    explicit LinuxDrive(int fd) : fd_(fd) {}
    ~LinuxDrive() override { ::close(fd_); }

    // An open tray, an empty drive and a failed query all count as no media.
    bool MediaPresent() override { return ::ioctl(fd_, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK; }

    bool ReadToc(CdToc& toc) override {
        cdrom_tochdr header{};
        if (::ioctl(fd_, CDROMREADTOCHDR, &header) != 0) return false;
        // From here on a failed ioctl leaves toc partly filled, so its contents count only when
        // the result is true.
        toc = CdToc{};
        for (int number = header.cdth_trk0; number <= header.cdth_trk1; ++number) {
            cdrom_tocentry entry{};
            entry.cdte_track = static_cast<unsigned char>(number);
            entry.cdte_format = CDROM_MSF;
            if (::ioctl(fd_, CDROMREADTOCENTRY, &entry) != 0) return false;
            toc.tracks.push_back(CdTrack{number, (entry.cdte_ctrl & CDROM_DATA_TRACK) != 0, FrameOfMsf(entry.cdte_addr.msf)});
        }
        // The lead-out is asked for like a track; its start is where the last track ends.
        cdrom_tocentry leadOut{};
        leadOut.cdte_track = CDROM_LEADOUT;
        leadOut.cdte_format = CDROM_MSF;
        if (::ioctl(fd_, CDROMREADTOCENTRY, &leadOut) != 0) return false;
        toc.leadOut = FrameOfMsf(leadOut.cdte_addr.msf);
        return true;
    }

    bool Play(std::uint32_t start, std::uint32_t end) override {
        cdrom_msf range{};
        ToMsf(start, range.cdmsf_min0, range.cdmsf_sec0, range.cdmsf_frame0);
        ToMsf(end, range.cdmsf_min1, range.cdmsf_sec1, range.cdmsf_frame1);
        return ::ioctl(fd_, CDROMPLAYMSF, &range) == 0;
    }
    bool Pause() override { return ::ioctl(fd_, CDROMPAUSE) == 0; }
    bool Resume() override { return ::ioctl(fd_, CDROMRESUME) == 0; }
    bool Stop() override { return ::ioctl(fd_, CDROMSTOP) == 0; }

    bool SubChannel(CdSubChannel& status) override {
        cdrom_subchnl channel{};
        // The format must be set before the call: it makes the kernel fill the msf member of the
        // address, which is read below.
        channel.cdsc_format = CDROM_MSF;
        if (::ioctl(fd_, CDROMSUBCHNL, &channel) != 0) return false;
        switch (channel.cdsc_audiostatus) {
            case CDROM_AUDIO_PLAY: status.state = CdAudioState::Playing; break;
            case CDROM_AUDIO_PAUSED: status.state = CdAudioState::Paused; break;
            case CDROM_AUDIO_COMPLETED: status.state = CdAudioState::Completed; break;
            case CDROM_AUDIO_ERROR: status.state = CdAudioState::Error; break;
            default: status.state = CdAudioState::None; break;
        }
        status.position = FrameOfMsf(channel.cdsc_absaddr.msf);
        status.track = channel.cdsc_trk;
        return true;
    }

    bool GetVolume(std::uint8_t& left, std::uint8_t& right) override {
        cdrom_volctrl volume{};
        if (::ioctl(fd_, CDROMVOLREAD, &volume) != 0) return false;
        left = volume.channel0;
        right = volume.channel1;
        return true;
    }
    bool SetVolume(std::uint8_t left, std::uint8_t right) override {
        cdrom_volctrl volume{};
        // Reading first keeps the levels of channels 2 and 3, which the write sends along with the
        // two changed ones.
        if (::ioctl(fd_, CDROMVOLREAD, &volume) != 0) return false;
        volume.channel0 = left;
        volume.channel1 = right;
        return ::ioctl(fd_, CDROMVOLCTRL, &volume) == 0;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<CdDrive> LinuxCdBackend::Open() {
    const char* device = std::getenv("OZMAR_CDROM_DEVICE");
    // A variable set to nothing counts as unset.
    if (device == nullptr || *device == '\0') device = "/dev/cdrom";
    const int fd = ::open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Only a CD-ROM drive answers its capability query.
    if (::ioctl(fd, CDROM_GET_CAPABILITY, 0) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LinuxDrive>(fd);
}

}  // namespace platform::mci
