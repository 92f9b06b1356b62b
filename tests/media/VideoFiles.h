/*
 * Builds small MP4 clips whose picture can be computed for each pixel and frame, so a test can
 * compare what a player shows with what went in. writeMp4 paints each frame with patternAt, which
 * picks a bar and takes its colour from barColour, converts it to YUV and passes it to the video
 * encoder, while a sine tone goes through an AAC encoder beside it. Both streams end up in one
 * muxer. Tests call patternAt again with the same frame, x and width to learn the colour they
 * should find.
 */
#pragma once
// Short MP4 files made with FFmpeg's own libraries: four bars (red, green, blue, white)
// that slide right by 8 pixels a frame, and a tone.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace lj::test {

// The double modulo keeps the index in 0..3 for negative bars too: bar -1 gives -1 % 4 = -1, then
// 3 % 4 = 3, the white one.
inline void barColour(int bar, uint8_t out[3]) {
    static const uint8_t c[4][3] = {{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {240, 240, 240}};
    for (int i = 0; i < 3; ++i) out[i] = c[((bar % 4) + 4) % 4][i];
}
// The pattern of frame `i` at pixel x (a bar is a quarter of the width).
inline void patternAt(int i, int x, int w, uint8_t out[3]) {
    // Adding w before the second modulo is needed because x - i * 8 goes negative. With i = 1, x =
    // 0, w = 320: -8 becomes 312, and 312 * 4 / 320 = 3, so the white bar comes in again at the
    // left edge.
    const int shifted = ((x - i * 8) % w + w) % w;
    barColour(shifted * 4 / w, out);
}

// Returns false when the container, an encoder, the output file or the header cannot be set up.
// The frame count is seconds * fps cut to a whole number, so 0.6 s at 25 fps asks for 15 pictures.
inline bool writeMp4(const std::string& path, double seconds, int w = 320, int h = 180, int fps = 25, bool sound = true,
                     double hz = 440.0) {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not the test's
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()) < 0 || !oc) return false;
    const AVCodec* vc = avcodec_find_encoder_by_name("libx264");
    if (!vc) vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* vs = avformat_new_stream(oc, nullptr);
    AVCodecContext* ve = avcodec_alloc_context3(vc);
    ve->width = w;
    ve->height = h;
    ve->time_base = {1, fps};
    ve->framerate = {fps, 1};
    ve->pix_fmt = AV_PIX_FMT_YUV420P;
    ve->gop_size = 12;
    ve->max_b_frames = 0;
    ve->bit_rate = 2000000;
    // The flag has to be set before avcodec_open2: MP4 keeps the codec headers in the container,
    // and the encoder decides on opening where to put them.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) ve->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (std::string(vc->name) == "libx264") {
        av_opt_set(ve->priv_data, "preset", "ultrafast", 0);
        av_opt_set(ve->priv_data, "tune", "zerolatency", 0);
    }
    if (avcodec_open2(ve, vc, nullptr) < 0) return false;
    // Copied only after the encoder is open, since opening fills in the extradata that the
    // container needs.
    avcodec_parameters_from_context(vs->codecpar, ve);
    // This is a request only. avformat_write_header may choose another time base for the stream,
    // which is why send rescales every packet.
    vs->time_base = ve->time_base;

    AVCodecContext* ae = nullptr;
    AVStream* as = nullptr;
    if (sound) {
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        as = avformat_new_stream(oc, nullptr);
        ae = avcodec_alloc_context3(ac);
        ae->sample_fmt = AV_SAMPLE_FMT_FLTP;
        ae->sample_rate = 44100;
        av_channel_layout_default(&ae->ch_layout, 2);
        ae->bit_rate = 128000;
        ae->time_base = {1, 44100};
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) ae->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(ae, ac, nullptr) < 0) return false;
        avcodec_parameters_from_context(as->codecpar, ae);
        as->time_base = ae->time_base;
    }
    if (avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(oc, nullptr) < 0) return false;

    AVPacket* pkt = av_packet_alloc();
    // Feeds one frame and writes every packet the encoder has ready, which may be none. A null
    // frame tells the encoder that no more input comes, so the loop then empties what it still
    // holds.
    auto send = [&](AVCodecContext* c, AVStream* st, AVFrame* f) {
        avcodec_send_frame(c, f);
        while (avcodec_receive_packet(c, pkt) == 0) {
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    AVFrame* vf = av_frame_alloc();
    vf->format = AV_PIX_FMT_YUV420P;
    vf->width = w;
    vf->height = h;
    av_frame_get_buffer(vf, 0);
    AVFrame* af = nullptr;
    if (ae) {
        af = av_frame_alloc();
        af->format = AV_SAMPLE_FMT_FLTP;
        // The encoder sets frame_size when it is opened, so this must come after avcodec_open2.
        af->nb_samples = ae->frame_size;
        av_channel_layout_copy(&af->ch_layout, &ae->ch_layout);
        af->sample_rate = 44100;
        av_frame_get_buffer(af, 0);
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    const int frames = static_cast<int>(seconds * fps);
    int64_t samplesDone = 0;
    const int64_t samplesTotal = static_cast<int64_t>(seconds * 44100);
    // Whichever stream is behind goes next, which keeps the two interleaved. With 1024-sample
    // audio frames: picture 0 at 0 s, then sound up to 0.023 s and 0.046 s, then picture 1 at 0.04
    // s. Once one stream is complete the other runs on alone.
    for (int i = 0; i < frames || (ae && samplesDone < samplesTotal);) {
        const double tv = static_cast<double>(i) / fps;
        const double ta = static_cast<double>(samplesDone) / 44100.0;
        if (i < frames && (!ae || samplesDone >= samplesTotal || tv <= ta)) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) patternAt(i, x, w, &rgb[(static_cast<size_t>(y) * w + x) * 3]);
            // The encoder may still hold a reference to the last frame's buffer; this gives the
            // frame a buffer of its own before it is overwritten.
            av_frame_make_writable(vf);
            const uint8_t* src[1] = {rgb.data()};
            int stride[1] = {w * 3};
            sws_scale(sws, src, stride, 0, h, vf->data, vf->linesize);
            vf->pts = i;
            send(ve, vs, vf);
            ++i;
        } else {
            av_frame_make_writable(af);
            for (int ch = 0; ch < 2; ++ch) {
                // The phase is taken from samplesDone + k, the position in the whole clip, so the
                // sine runs on without a click between frames.
                float* d = reinterpret_cast<float*>(af->data[ch]);
                for (int k = 0; k < af->nb_samples; ++k)
                    d[k] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz *
                                                              static_cast<double>(samplesDone + k) / 44100.0));
            }
            af->pts = samplesDone;
            send(ae, as, af);
            samplesDone += af->nb_samples;
        }
    }
    // Both encoders are drained before the trailer, because the trailer writes the index and no
    // packet can follow it.
    send(ve, vs, nullptr);
    if (ae) send(ae, as, nullptr);
    av_write_trailer(oc);
    av_frame_free(&vf);
    av_frame_free(&af);
    av_packet_free(&pkt);
    sws_freeContext(sws);
    avcodec_free_context(&ve);
    avcodec_free_context(&ae);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
    return true;
}

}  // namespace lj::test
