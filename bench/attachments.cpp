// Attachments: a 480-pixel thumbnail of a 4000 × 3000 JPEG by scaled decoding
// (the decoder every chip and message preview uses) against decoding the
// whole picture and scaling it; and a capped-bitrate re-encode of a 6-second
// 1280 × 720 clip with audio (the shrinking's whole step: demux, decode,
// scale, H.264 and AAC encode, MP4 mux to a file) against a bare libavcodec
// decode and H.264 encode of the same clip's video at the same bitrate.
#include "TolvaneKit/models/attachments/SessionVideoCompression.h"
#include "TolvaneKit/stores/attachments/VideoTranscoder.h"
#include "TolvaneKit/views/attachments/SessionAttachmentImageDecoder.h"
#include "tests/support/VideoClips.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

using namespace tolvane;

namespace {

// Encoded once at quality 90 and shared by both thumbnail benchmarks, so they decode identical
// bytes.
const QByteArray& bigJpeg()
{
    static const QByteArray bytes = [] {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(picture.rect(), gradient);
        // The remainders keep each 80 × 60 block inside the picture: x ends at 3,899 + 80 = 3,979
        // at most and y at 2,899 + 60 = 2,959. Block 50, for example, lies at 950, 150.
        for (int i = 0; i < 200; ++i) painter.fillRect(QRect((i * 97) % 3900, (i * 61) % 2900, 80, 60), QColor::fromHsv(i % 360, 200, 220));
        // The painter has to let go of the image before it is saved.
        painter.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 90);
        return out;
    }();
    return bytes;
}

// The limit applies to the longer side, so 4000 × 3000 should come out as 480 × 360. Another width
// marks the run as failed, so that a wrong picture doesn't yield a time.
void BM_ScaledThumbnail(benchmark::State& state)
{
    const QByteArray& bytes = bigJpeg();
    for (auto _ : state) {
        QImage thumb = SessionAttachmentImageDecoder::decode(bytes, 480);
        benchmark::DoNotOptimize(thumb.constBits());
        if (thumb.width() != 480) state.SkipWithError("not a 480-pixel thumbnail");
    }
}

void BM_FullDecodeThenScale(benchmark::State& state)
{
    const QByteArray& bytes = bigJpeg();
    for (auto _ : state) {
        const QImage full = QImage::fromData(bytes);
        // Fits the picture into a 480 × 480 box: the factor is 480 / 4000 = 0.12, which gives 480
        // × 360, the same size as the scaled decode.
        QImage thumb = full.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(thumb.constBits());
        if (thumb.width() != 480) state.SkipWithError("not a 480-pixel thumbnail");
    }
}

// The directory must stay the first member: the two paths are made from it, and members are
// initialised in the order they are declared. The files go when the directory object is destroyed.
struct BenchClip {
    QTemporaryDir dir;
    QString path = dir.filePath("clip.mp4");
    QString output = dir.filePath("out.mp4");
    qint64 bitrate = 1'500'000;
};

// Made on the first call, which both encode benchmarks make before their loops. The clip is asked
// for at 6,291,456 bytes over 6 seconds, about 8.4 Mbit/s, well above the 1.5 Mbit/s cap, so the
// encode really has to shrink it.
BenchClip& clip()
{
    static BenchClip c = [] {
        BenchClip made;
        test::makeVideoClip(made.path, {.bytes = 6 * 1'048'576, .seconds = 6, .width = 1280, .height = 720, .audio = true});
        return made;
    }();
    return c;
}

void BM_CappedEncode(benchmark::State& state)
{
    BenchClip& c = clip();
    qint64 bytes = 0;
    for (auto _ : state) {
        // Each iteration writes a new file, and a failed encode can't leave the previous size to
        // be read: the size of a file that doesn't exist is 0.
        QFile::remove(c.output);
        VideoTranscoder::encode(c.path, c.output, VideoTranscoder::capped(c.bitrate));
        bytes = QFileInfo(c.output).size();
    }
    state.counters["outputBytes"] = double(bytes);
}

/// Decoding the clip's video and encoding it with libx264 at the same bitrate and size, nothing else.
void BM_BareLibavcodecEncode(benchmark::State& state)
{
    BenchClip& c = clip();
    qint64 packets = 0;
    for (auto _ : state) {
        AVFormatContext* in = nullptr;
        const QByteArray name = QFile::encodeName(c.path);
        avformat_open_input(&in, name.constData(), nullptr, nullptr);
        avformat_find_stream_info(in, nullptr);
        const int index = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVStream* stream = in->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* dec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(dec, stream->codecpar);
        avcodec_open2(dec, decoder, nullptr);
        const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
        AVCodecContext* enc = avcodec_alloc_context3(h264);
        // The size follows from the bitrate through the export's own rule. A fixed size here would
        // let the two benchmarks drift apart in the number of pixels they encode.
        const QSize size = SessionVideoCappedExport::fitted(QSize(stream->codecpar->width, stream->codecpar->height),
                                                            SessionVideoCappedExport::maxLongSide(c.bitrate));
        enc->width = size.width();
        enc->height = size.height();
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame at 30 frames a second, so a pts of 90 means 3 seconds.
        enc->time_base = AVRational{1, 30};
        enc->framerate = AVRational{30, 1};
        enc->bit_rate = c.bitrate;
        enc->rc_max_rate = c.bitrate;
        // Two seconds at the maximum rate: 1,500,000 * 2 = 3,000,000 bits, which fits an int.
        enc->rc_buffer_size = int(c.bitrate * 2);
        enc->profile = FF_PROFILE_H264_HIGH;
        // The preset is libx264's own option, so it goes through the private data, and it must be
        // set before the encoder is opened.
        av_opt_set(enc->priv_data, "preset", "veryfast", 0);
        avcodec_open2(enc, h264, nullptr);
        SwsContext* sws = nullptr;
        AVPacket* packet = av_packet_alloc();
        AVPacket* out = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        AVFrame* scaled = av_frame_alloc();
        int64_t pts = 0;
        // An encoder may hold frames back, so one frame sent can give no packet or several. The
        // loop ends on a negative result, which means either that more input is needed or that the
        // stream has ended.
        const auto drain = [&] {
            while (avcodec_receive_packet(enc, out) >= 0) {
                ++packets;
                av_packet_unref(out);
            }
        };
        const auto encodeFrames = [&] {
            while (avcodec_receive_frame(dec, frame) >= 0) {
                // Made from the first decoded frame, whose size and format are then known, and
                // used for all later ones.
                if (!sws)
                    sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), enc->width, enc->height,
                                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
                // Gives up the last picture and clears the fields, so format and size are set
                // again before the buffer is requested. A new buffer for each frame matters
                // because the encoder may still hold the previous one.
                av_frame_unref(scaled);
                scaled->format = AV_PIX_FMT_YUV420P;
                scaled->width = enc->width;
                scaled->height = enc->height;
                av_frame_get_buffer(scaled, 0);
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
                // Numbers the frames 0, 1, 2 and so on in the encoder's time base; the clip's own
                // timestamps aren't used.
                scaled->pts = pts++;
                avcodec_send_frame(enc, scaled);
                drain();
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(in, packet) >= 0) {
            // Audio packets are skipped, but they still reach the unref below, as each packet read
            // holds a reference of its own.
            if (packet->stream_index == index) {
                avcodec_send_packet(dec, packet);
                encodeFrames();
            }
            av_packet_unref(packet);
        }
        // A null packet makes the decoder hand out the frames it still holds. This comes before
        // the null frame that ends the encoder, because those last frames must still be encoded.
        avcodec_send_packet(dec, nullptr);
        encodeFrames();
        avcodec_send_frame(enc, nullptr);
        drain();
        av_frame_free(&frame);
        av_frame_free(&scaled);
        av_packet_free(&packet);
        av_packet_free(&out);
        sws_freeContext(sws);
        avcodec_free_context(&enc);
        avcodec_free_context(&dec);
        avformat_close_input(&in);
    }
    // The average number of packets per iteration; the lower bound of 1 avoids a division by zero.
    state.counters["packets"] = double(packets) / double(std::max<int64_t>(1, state.iterations()));
}

} // namespace

// Wall time, because decoders and encoders can work on threads of their own, whose work the main
// thread's processor time would miss.
BENCHMARK(BM_ScaledThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullDecodeThenScale)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count of three, as each iteration processes the whole clip.
BENCHMARK(BM_CappedEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareLibavcodecEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
TOLVANE_BENCH_RATIO(BM_ScaledThumbnail, BM_FullDecodeThenScale);
TOLVANE_BENCH_RATIO(BM_CappedEncode, BM_BareLibavcodecEncode);
