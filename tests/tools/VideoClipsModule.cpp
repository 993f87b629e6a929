// The FFmpeg half of the tests' video clips, built as the module
// libtolvane-test-clips.so that tests/support/VideoClips.cpp loads on first
// use, so that test programs start without FFmpeg's libraries.
#include "tests/support/VideoClips.h"

#include <QtCore/QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>

namespace tolvane::test {

namespace {

// Encodes a synthetic H.264 clip, with optional AAC sound, into an MP4 of roughly the requested
// size, and decodes a clip back to count its video frames. The encoding half opens the encoders
// and streams, writes the header, feeds generated frames through, flushes the encoders and writes
// the trailer, in the order FFmpeg's muxer needs. ClipWriter owns the FFmpeg objects of that half,
// so an early return at any step releases them. The decoding half frees its own objects at one
// common exit. Callers reach both through a table of function pointers returned by the exported C
// function.
struct ClipWriter {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Set once avio_open has succeeded. The destructor closes the file only then, because a
    // failure before that point leaves nothing to close.
    bool open = false;

    // The FFmpeg free functions accept null, so an encoder that was never created needs no check.
    // The file is closed before avformat_free_context, since pb is reached through out. That last
    // call also frees the streams, which is why they are not released here.
    ~ClipWriter()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out) {
            if (open) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    // Moves finished packets from the encoder to the file until the encoder wants more input
    // (EAGAIN) or has been flushed to its end (EOF); both count as success.
    // av_interleaved_write_frame takes over the packet's reference and leaves it blank, so one
    // packet serves the whole loop.
    bool drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // The muxer may replace the stream's time base when it writes the header, so
            // timestamps are converted here. With a stream base of 1/15360, pts 30 at 1/30 becomes
            // 15360, still one second.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    }
};

} // namespace

// Returns false on failure, with the failed step in error if that is not null; on success error is
// left alone. spec.seconds must be above zero, as the bitrate is divided by it.
bool moduleMakeVideoClip(const QString& path, const VideoClipSpec& spec, QString* error)
{
    // Deletes whatever is at path, even a file that was there before the call. It runs while w is
    // still alive, so the file may still be open, which Linux allows.
    const auto fail = [&](const char* what) {
        if (error) *error = QString::fromUtf8(what);
        QFile::remove(path);
        return false;
    };
    ClipWriter w;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&w.out, nullptr, "mp4", name.constData()) < 0) return fail("output");
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) return fail("libx264 missing");
    w.video = avcodec_alloc_context3(h264);
    const int fps = 30;
    const qint64 audioRate = spec.audio ? 128'000 : 0;
    // Spreads the wanted size over the duration and takes off the sound's share: 10,000,000 bytes
    // over 10 s is 8,000,000 bit/s, less 128,000 leaves 7,872,000 for the picture. The floor of
    // 200,000 means a tiny size over a long duration comes out larger than asked.
    const qint64 bitrate = std::max<qint64>(200'000, qint64(double(spec.bytes) * 8.0 / spec.seconds) - audioRate);
    w.video->width = spec.width;
    w.video->height = spec.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->time_base = AVRational{1, fps};
    w.video->framerate = AVRational{fps, 1};
    w.video->gop_size = fps * 2;
    w.video->bit_rate = bitrate;
    // Equal minimum, maximum and target rates, together with nal-hrd=cbr below, make x264 pad its
    // output. Without that, this easily compressed picture would fall far short of the wanted
    // size.
    w.video->rc_min_rate = bitrate;
    w.video->rc_max_rate = bitrate;
    w.video->rc_buffer_size = int(bitrate);
    av_opt_set(w.video->priv_data, "preset", "ultrafast", 0);
    av_opt_set(w.video->priv_data, "x264-params", "nal-hrd=cbr:force-cfr=1", 0);
    // MP4 keeps the codec's parameter sets in the file header, not in the stream. The flag has to
    // be set before avcodec_open2, which then produces them for the copy into codecpar below.
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, h264, nullptr) < 0) return fail("open video encoder");
    w.videoStream = avformat_new_stream(w.out, nullptr);
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;
    if (spec.audio) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) return fail("aac missing");
        w.audio = avcodec_alloc_context3(aac);
        w.audio->sample_rate = 44100;
        av_channel_layout_default(&w.audio->ch_layout, 2);
        w.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        w.audio->bit_rate = audioRate;
        w.audio->time_base = AVRational{1, 44100};
        if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(w.audio, aac, nullptr) < 0) return fail("open audio encoder");
        w.audioStream = avformat_new_stream(w.out, nullptr);
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }
    if (avio_open(&w.out->pb, name.constData(), AVIO_FLAG_WRITE) < 0) return fail("open file");
    w.open = true;
    if (avformat_write_header(w.out, nullptr) < 0) return fail("header");

    const int frames = int(std::lround(spec.seconds * fps));
    int64_t audioPts = 0;
    for (int i = 0; i < frames; ++i) {
        // Drops the previous picture and takes a new buffer below, since the encoder may still
        // hold a reference to the old one.
        av_frame_unref(w.frame);
        w.frame->format = AV_PIX_FMT_YUV420P;
        w.frame->width = spec.width;
        w.frame->height = spec.height;
        if (av_frame_get_buffer(w.frame, 0) < 0) return fail("frame");
        // A bar sweeping over a gradient.
        const int bar = (i * 20) % std::max(1, spec.width - 40);
        // Rows are found through linesize, which can exceed the width because of padding. At width
        // 640 the bar starts at 580 at most, so its 40 pixels end inside the row, and it is back
        // at 0 on frame 30.
        for (int y = 0; y < spec.height; ++y) {
            uint8_t* row = w.frame->data[0] + y * w.frame->linesize[0];
            std::fill_n(row, spec.width, uint8_t((y + i * 4) & 0xff));
            std::fill_n(row + bar, 40, uint8_t(235));
        }
        // The two chroma planes have half the width and height. The remainder is taken before the
        // addition: on frame 25 plane 1 gets 128 + 25 = 153 and plane 2 gets 128 + 50 % 40 = 138.
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < spec.height / 2; ++y)
                std::fill_n(w.frame->data[plane] + y * w.frame->linesize[plane], spec.width / 2, uint8_t(128 + plane * i % 40));
        w.frame->pts = i;
        if (avcodec_send_frame(w.video, w.frame) < 0 || !w.drain(w.video, w.videoStream)) return fail("encode video");
        if (w.audio) {
            // Keeps the sound level with the picture. After the first video frame 1470 samples are
            // due, so with 1024-sample frames one is sent and the next waits. A remainder shorter
            // than a full frame is not encoded, so the sound can end slightly early.
            const int64_t wanted = int64_t(double(i + 1) / fps * 44100);
            while (audioPts + w.audio->frame_size <= wanted) {
                AVFrame* a = av_frame_alloc();
                a->nb_samples = w.audio->frame_size;
                a->format = w.audio->sample_fmt;
                av_channel_layout_copy(&a->ch_layout, &w.audio->ch_layout);
                a->sample_rate = 44100;
                av_frame_get_buffer(a, 0);
                for (int c = 0; c < 2; ++c) {
                    auto* samples = reinterpret_cast<float*>(a->data[c]);
                    for (int s = 0; s < a->nb_samples; ++s)
                        samples[s] = 0.2f * float(std::sin(2 * M_PI * 440.0 * double(audioPts + s) / 44100.0));
                }
                a->pts = audioPts;
                audioPts += a->nb_samples;
                // The encoder keeps its own reference, so the frame is freed before the result is
                // checked and the failure return leaks nothing.
                const int sent = avcodec_send_frame(w.audio, a);
                av_frame_free(&a);
                if (sent < 0 || !w.drain(w.audio, w.audioStream)) return fail("encode audio");
            }
        }
    }
    // A null frame tells the encoder that no more input follows; drain then collects the packets
    // it was still holding back.
    avcodec_send_frame(w.video, nullptr);
    if (!w.drain(w.video, w.videoStream)) return fail("finish video");
    if (w.audio) {
        avcodec_send_frame(w.audio, nullptr);
        if (!w.drain(w.audio, w.audioStream)) return fail("finish audio");
    }
    if (av_write_trailer(w.out) < 0) return fail("trailer");
    return true;
}

// Returns the number of decoded frames, or 0 when the file cannot be opened, has no video stream
// or has no decoder. width and height may be null; they receive the size of the last decoded frame
// and stay untouched if there is none.
int moduleDecodeVideoFrames(const QString& path, int* width, int* height)
{
    AVFormatContext* in = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&in, name.constData(), nullptr, nullptr) < 0) return 0;
    int frames = 0;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int index = avformat_find_stream_info(in, nullptr) >= 0
                          ? av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    if (index >= 0) {
        const AVCodec* decoder = avcodec_find_decoder(in->streams[index]->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (codec && avcodec_parameters_to_context(codec, in->streams[index]->codecpar) >= 0 &&
            avcodec_open2(codec, decoder, nullptr) >= 0) {
            const auto receive = [&] {
                while (avcodec_receive_frame(codec, frame) >= 0) {
                    ++frames;
                    if (width) *width = frame->width;
                    if (height) *height = frame->height;
                }
            };
            while (av_read_frame(in, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) receive();
                av_packet_unref(packet);
            }
            // Flushes the decoder, which may still hold frames that would otherwise be missing
            // from the count.
            avcodec_send_packet(codec, nullptr);
            receive();
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&in);
    return frames;
}

} // namespace tolvane::test

// C linkage keeps the symbol name unmangled, so it can be looked up by name. The table is static
// and belongs to the module, so its pointers hold only while the module stays loaded.
extern "C" Q_DECL_EXPORT const tolvane::test::VideoClipFunctions* tolvaneTestVideoClips()
{
    static const tolvane::test::VideoClipFunctions functions{&tolvane::test::moduleMakeVideoClip,
                                                             &tolvane::test::moduleDecodeVideoFrames};
    return &functions;
}
