/*
 * Decodes sound files to float samples through libsndfile, either from a path or from bytes in
 * memory. Both open functions fill in the format and then pass through init, which rejects
 * unusable formats and fixes the output at one or two channels. Afterwards read and seek work in
 * frames on the one open handle, whose position they share. The mem functions let libsndfile treat
 * a byte vector as a file.
 */
#include "platform/audio/SoundFile.h"

#include "platform/core/Log.h"
#include "platform/core/UserFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lj::audio {
namespace {

// Also bounds the fold buffer in read: 8192 frames of 64 channels are 524288 floats, or 2 MiB.
constexpr int kMaxChannels = 64;
// Hours of uncompressed stereo; anything larger is not a sound of ours.
constexpr std::uint64_t kMaxSoundFileBytes = 2ull << 30;

sf_count_t memLength(void* user) {
    auto* m = static_cast<SoundFileReader::Memory*>(user);
    return static_cast<sf_count_t>(m->bytes->size());
}
// Moving to exactly the end is allowed; anything outside fails and leaves the position alone. In
// 100 bytes, SEEK_END with -10 gives 90.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<SoundFileReader::Memory*>(user);
    const auto size = static_cast<sf_count_t>(m->bytes->size());
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? size : 0;
    sf_count_t to = base + offset;
    if (to < 0 || to > size) return -1;
    m->pos = to;
    return to;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<SoundFileReader::Memory*>(user);
    const auto size = static_cast<sf_count_t>(m->bytes->size());
    // Near the end the read is cut to what is left, then to 0, which libsndfile takes as end of
    // file.
    sf_count_t n = std::clamp<sf_count_t>(size - m->pos, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(ptr, m->bytes->data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
// Reading never calls for this, but the callback table has a place for it.
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* user) { return static_cast<SoundFileReader::Memory*>(user)->pos; }

}  // namespace

std::unique_ptr<SoundFileReader> SoundFileReader::open(const std::string& path) {
    std::unique_ptr<SoundFileReader> r(new SoundFileReader);
    SF_INFO info{};
    // Songs and cached sounds are named by stored or user data: a regular file only,
    // opened without blocking and no larger than any sound we would play.
    std::string why;
    const int fd = UserFile::openRegular(path, kMaxSoundFileBytes, why);
    if (fd < 0) {
        Debug::LogError("Audio: cannot read '{}': {}", path, why);
        return nullptr;
    }
    // libsndfile owns the descriptor from here, closing it on failure as on sf_close.
    r->file_ = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!r->file_) {
        // With no handle to ask, a null argument gives the error of the last failed open.
        Debug::LogError("Audio: cannot read '{}': {}", path, sf_strerror(nullptr));
        return nullptr;
    }
    r->fileChannels_ = info.channels;
    r->rate_ = info.samplerate;
    r->frames_ = info.frames;
    // On failure r goes out of scope and its destructor closes the file.
    if (!r->init(path)) return nullptr;
    return r;
}

std::unique_ptr<SoundFileReader> SoundFileReader::open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                       const std::string& name) {
    if (!bytes || bytes->empty()) {
        Debug::LogError("Audio: cannot read '{}': no data", name);
        return nullptr;
    }
    std::unique_ptr<SoundFileReader> r(new SoundFileReader);
    r->mem_.bytes = std::move(bytes);
    static SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    // libsndfile keeps the address of mem_ for later reads. It stays valid because the reader
    // lives on the heap and returning the unique_ptr does not move it; mem_ also shares ownership
    // of the bytes. It is filled before this call, since opening already reads the header.
    r->file_ = sf_open_virtual(&io, SFM_READ, &info, &r->mem_);
    if (!r->file_) {
        Debug::LogError("Audio: cannot read '{}': {}", name, sf_strerror(nullptr));
        return nullptr;
    }
    r->fileChannels_ = info.channels;
    r->rate_ = info.samplerate;
    r->frames_ = info.frames;
    if (!r->init(name)) return nullptr;
    return r;
}

bool SoundFileReader::init(const std::string& what) {
    if (fileChannels_ < 1 || fileChannels_ > kMaxChannels || rate_ < 1000 || rate_ > 384000) {
        Debug::LogError("Audio: cannot read '{}': unusable format ({} channels, {} Hz)", what, fileChannels_, rate_);
        return false;
    }
    if (frames_ <= 0) {
        Debug::LogError("Audio: cannot read '{}': no sound in it", what);
        return false;
    }
    // Mono stays mono and everything else comes out as stereo, so a 6-channel file gives 2.
    outChannels_ = fileChannels_ == 1 ? 1 : 2;
    // Decoders give floats in -1..1; clip integer formats' overshoot rather than wrap.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

SoundFileReader::~SoundFileReader() {
    // Runs before the members are destroyed, so memory-backed data is still there while libsndfile
    // closes.
    if (file_) sf_close(file_);
}

// Returns the frames decoded, fewer than asked at the end and 0 once nothing is left. out needs
// room for frames times the output channels, not the file's.
int64_t SoundFileReader::read(float* out, int64_t frames) {
    if (!file_ || frames <= 0) return 0;
    if (fileChannels_ <= 2) return sf_readf_float(file_, out, frames);
    // Fold surround to stereo: even channels left, odd right.
    fold_.resize(static_cast<size_t>(frames * fileChannels_));
    sf_count_t n = sf_readf_float(file_, fold_.data(), frames);
    // Each side is averaged over its own channels, which keeps the sum in range. With 5 channels,
    // left is 0, 2 and 4 divided by 3, and right is 1 and 3 divided by 2.
    const int half = (fileChannels_ + 1) / 2;
    for (sf_count_t f = 0; f < n; ++f) {
        float l = 0.f, r = 0.f;
        const float* in = fold_.data() + f * fileChannels_;
        for (int c = 0; c < fileChannels_; ++c) (c % 2 == 0 ? l : r) += in[c];
        out[2 * f] = l / static_cast<float>(half);
        out[2 * f + 1] = r / static_cast<float>(fileChannels_ / 2);
    }
    return n;
}

// Counts in frames from the start, whatever the channel count; sf_seek gives -1 when it cannot go
// there.
bool SoundFileReader::seek(int64_t frame) { return file_ && sf_seek(file_, frame, SEEK_SET) >= 0; }

}  // namespace lj::audio
