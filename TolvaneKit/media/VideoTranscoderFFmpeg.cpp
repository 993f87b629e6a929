// The FFmpeg half of the video transcoder, built as the module
// libtolvane-media.so and loaded the first time a video is shrunk (see
// stores/attachments/VideoTranscoderModule.h). Re-encodes into an MP4 (H.264
// with libx264, AAC audio) on the calling worker thread, stopping between
// packets once the cancel flag is set; a failed or cancelled encode removes
// what it wrote.
#include "TolvaneKit/stores/attachments/VideoTranscoderModule.h"

#include <QtCore/QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tolvane {

namespace {

// Set by the exported function at the end before it returns the backend. The frame size and the
// error conversion go through it, so the host must outlive every use of the backend.
const VideoTranscoderModule::Host* mediaHost = nullptr;

// Failures inside the module; each entry turns them into the kit's errors
// through the host.
struct AvFailure {
    int code;
    QString description;
};
struct ExportFailure {
    QString reason;
};
// Thrown to unwind a cancelled transcode, so destructors and the removal of the output run as they
// do for a failure.
struct Cancelled {};

[[noreturn]] void throwAv(int code, const char* step)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    throw AvFailure{code, QString::fromUtf8(step) + QStringLiteral(": ") + QString::fromUtf8(text)};
}

// FFmpeg reports failure as a negative number; other results pass through to the caller.
int checkAv(int code, const char* step)
{
    if (code < 0) throwAv(code, step);
    return code;
}

// Owns the demuxer. Closing accepts a null context, so an input that failed to open needs no
// special case.
struct InputFile {
    AVFormatContext* format = nullptr;
    ~InputFile() { avformat_close_input(&format); }
};

void openInput(InputFile& in, const QString& path)
{
    // FFmpeg's own chatter stays out of the log; failures reach the caller as errors.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    const QByteArray name = QFile::encodeName(path);
    checkAv(avformat_open_input(&in.format, name.constData(), nullptr, nullptr), "open");
    // Some containers say too little in their header; this reads ahead to fill in the codec
    // parameters the callers rely on.
    checkAv(avformat_find_stream_info(in.format, nullptr), "read stream info");
}

struct Codec {
    AVCodecContext* context = nullptr;
    ~Codec() { avcodec_free_context(&context); }
};

// Holds what one transcode allocates and the steps between decoder and muxer. Video runs from
// decodeAll through encodeVideo to writePackets. Audio runs through encodeAudio into the fifo,
// from which drainAudio cuts chunks for its encoder. The destructor copes with a partial setup, so
// runTranscode may throw at any step.
struct Transcode {
    InputFile in;
    AVFormatContext* out = nullptr;
    bool outOpen = false;
    Codec videoDecoder, videoEncoder, audioDecoder, audioEncoder;
    int videoIndex = -1, audioIndex = -1;
    // Both output streams belong to `out` and are freed with it. A null audioOut means the result
    // has no sound.
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVFrame* scaled = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Samples sent to the audio encoder so far, which is also the next chunk's timestamp.
    int64_t audioPts = 0;
    int64_t videoFrames = 0;

    ~Transcode()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&scaled);
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (fifo) av_audio_fifo_free(fifo);
        if (out) {
            // Freeing the format context does not close the file, so that comes first, and only if
            // avio_open succeeded.
            if (outOpen) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    void cancelCheck(const VideoCancelFlag& cancel) const
    {
        // A null flag means the work cannot be cancelled.
        if (cancel && cancel->load()) throw Cancelled();
    }

    // Moves the packets an encoder has ready into the file. EAGAIN means it wants more input and
    // EOF that it is fully drained; both are normal ends.
    void writePackets(AVCodecContext* encoder, AVStream* stream)
    {
        AVPacket* p = av_packet_alloc();
        for (;;) {
            const int r = avcodec_receive_packet(encoder, p);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
            if (r < 0) {
                av_packet_free(&p);
                throwAv(r, "encode");
            }
            // The muxer may have chosen another time base when the header was written. From 1/30
            // to 1/15360, for example, timestamp 3 becomes 1536.
            av_packet_rescale_ts(p, encoder->time_base, stream->time_base);
            p->stream_index = stream->index;
            // This call takes over the packet's data and leaves `p` blank, so the same packet
            // serves the next round.
            const int w = av_interleaved_write_frame(out, p);
            if (w < 0) {
                av_packet_free(&p);
                throwAv(w, "write");
            }
        }
        av_packet_free(&p);
    }

    // A null source marks the end of the video and drains the frames the encoder still holds. No
    // frame may follow it.
    void encodeVideo(AVFrame* source)
    {
        if (source) {
            // Made at the first frame, from the size and pixel format the decoder really
            // delivered.
            if (!scaler) {
                scaler = sws_getContext(source->width, source->height, AVPixelFormat(source->format), videoEncoder.context->width,
                                        videoEncoder.context->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr);
                if (!scaler) throwAv(AVERROR(EINVAL), "scale");
            }
            // The encoder may still refer to the previous picture's buffer. Taking a new one for
            // each frame keeps this scaling from overwriting a picture not yet encoded.
            av_frame_unref(scaled);
            scaled->format = AV_PIX_FMT_YUV420P;
            scaled->width = videoEncoder.context->width;
            scaled->height = videoEncoder.context->height;
            checkAv(av_frame_get_buffer(scaled, 0), "frame");
            sws_scale(scaler, source->data, source->linesize, 0, source->height, scaled->data, scaled->linesize);
            const int64_t pts = source->best_effort_timestamp != AV_NOPTS_VALUE ? source->best_effort_timestamp : source->pts;
            // Input ticks become encoder ticks: 3000 at 1/90000 is 1 at 1/30. Without a timestamp
            // the frame count stands in, since one encoder tick is one frame.
            scaled->pts = pts != AV_NOPTS_VALUE
                              ? av_rescale_q(pts, in.format->streams[videoIndex]->time_base, videoEncoder.context->time_base)
                              : videoFrames;
            ++videoFrames;
            checkAv(avcodec_send_frame(videoEncoder.context, scaled), "encode video");
        } else {
            checkAv(avcodec_send_frame(videoEncoder.context, nullptr), "finish video");
        }
        writePackets(videoEncoder.context, videoOut);
    }

    // Feeds the encoder chunks of its fixed frame size. With 2500 samples waiting and a size of
    // 1024, two chunks go out and 452 samples stay for a later call. With `flush` the short
    // remainder goes too and the encoder is finished, so that call must be the last.
    void drainAudio(bool flush)
    {
        const int size = audioEncoder.context->frame_size > 0 ? audioEncoder.context->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= size || (flush && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(fifo));
            AVFrame* chunk = av_frame_alloc();
            // av_frame_get_buffer works out the planes from the sample count, format and layout,
            // so these are set before it.
            chunk->nb_samples = n;
            chunk->format = audioEncoder.context->sample_fmt;
            av_channel_layout_copy(&chunk->ch_layout, &audioEncoder.context->ch_layout);
            chunk->sample_rate = audioEncoder.context->sample_rate;
            if (av_frame_get_buffer(chunk, 0) < 0 || av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->data), n) < n) {
                av_frame_free(&chunk);
                throwAv(AVERROR(ENOMEM), "audio buffer");
            }
            // The encoder's time base is one sample, so after a first chunk of 1024 the second
            // starts at 1024.
            chunk->pts = audioPts;
            audioPts += n;
            const int r = avcodec_send_frame(audioEncoder.context, chunk);
            // The encoder keeps its own reference. Freeing the chunk before the check means a
            // throw does not leak it.
            av_frame_free(&chunk);
            checkAv(r, "encode audio");
            writePackets(audioEncoder.context, audioOut);
        }
        if (flush) {
            checkAv(avcodec_send_frame(audioEncoder.context, nullptr), "finish audio");
            writePackets(audioEncoder.context, audioOut);
        }
    }

    // Converts decoded sound to the encoder's format and puts it in the fifo. A null source
    // fetches the samples the resampler still holds back.
    void encodeAudio(AVFrame* source)
    {
        // An upper bound that includes samples held back from earlier calls; the real number comes
        // from swr_convert.
        const int outSamples = swr_get_out_samples(resampler, source ? source->nb_samples : 0);
        if (outSamples <= 0) return;
        uint8_t** buffers = nullptr;
        checkAv(av_samples_alloc_array_and_samples(&buffers, nullptr, audioEncoder.context->ch_layout.nb_channels, outSamples,
                                                   audioEncoder.context->sample_fmt, 0),
                "audio buffer");
        const int converted = swr_convert(resampler, buffers, outSamples,
                                          source ? const_cast<const uint8_t**>(source->extended_data) : nullptr,
                                          source ? source->nb_samples : 0);
        if (converted > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(buffers), converted);
        // The samples and the array of channel pointers are separate allocations. Both are
        // released before a failed conversion throws.
        av_freep(&buffers[0]);
        av_freep(&buffers);
        if (converted < 0) throwAv(converted, "resample");
        drainAudio(false);
    }

    // Takes every frame the decoder has ready, as one packet may yield none or several. Emptying
    // it each time makes room for the next packet.
    void decodeAll(Codec& decoder, bool video)
    {
        for (;;) {
            const int r = avcodec_receive_frame(decoder.context, frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            checkAv(r, "decode");
            if (video) {
                encodeVideo(frame);
            } else {
                encodeAudio(frame);
            }
            av_frame_unref(frame);
        }
    }
};

void openDecoder(Codec& codec, AVStream* stream)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) throwAv(AVERROR_DECODER_NOT_FOUND, "find decoder");
    // Stored in `codec` at once, so its destructor frees the context if a later step throws.
    codec.context = avcodec_alloc_context3(decoder);
    checkAv(avcodec_parameters_to_context(codec.context, stream->codecpar), "decoder parameters");
    // Tells the decoder the unit of the packet timestamps it is given.
    codec.context->pkt_timebase = stream->time_base;
    checkAv(avcodec_open2(codec.context, decoder, nullptr), "open decoder");
}

// Sets up decoders, encoders and output streams, writes the header, passes the packets through and
// drains each stage. The streams must be complete before the header is written, since it fixes the
// tracks of the file.
void runTranscode(Transcode& t, const QString& source, const QString& destination, const VideoTranscoder::Settings& settings,
                  const VideoCancelFlag& cancel)
{
    openInput(t.in, source);
    t.videoIndex = av_find_best_stream(t.in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (t.videoIndex < 0) throw ExportFailure{QStringLiteral("no video track")};
    // Unlike video, missing sound is no failure: the index stays negative and the audio setup is
    // skipped.
    t.audioIndex = av_find_best_stream(t.in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVStream* videoIn = t.in.format->streams[t.videoIndex];
    openDecoder(t.videoDecoder, videoIn);

    const QByteArray outName = QFile::encodeName(destination);
    checkAv(avformat_alloc_output_context2(&t.out, nullptr, "mp4", outName.constData()), "create output");

    // Asked for by name because the preset and crf options set below are libx264's own.
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) throw ExportFailure{QStringLiteral("this video cannot be re-encoded")};
    t.videoEncoder.context = avcodec_alloc_context3(h264);
    AVCodecContext* ve = t.videoEncoder.context;
    const QSize size = mediaHost->frameSize(QSize(videoIn->codecpar->width, videoIn->codecpar->height), settings);
    ve->width = size.width();
    ve->height = size.height();
    ve->pix_fmt = AV_PIX_FMT_YUV420P;
    ve->sample_aspect_ratio = videoIn->codecpar->sample_aspect_ratio;
    AVRational rate = av_guess_frame_rate(t.in.format, videoIn, nullptr);
    // An unknown rate is taken as 30 frames per second. The time base is its inverse, 1/30, so one
    // tick is one frame.
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{30, 1};
    ve->framerate = rate;
    ve->time_base = av_inv_q(rate);
    ve->profile = FF_PROFILE_H264_HIGH;
    av_opt_set(ve->priv_data, "preset", "veryfast", 0);
    // With a bitrate, the peak equals the average and the buffer holds two seconds' worth:
    // 2,000,000 gives 4,000,000 bits, capped because the field is an int. Without one, crf keeps
    // the quality steady and lets the size vary.
    if (settings.videoBitrate > 0) {
        ve->bit_rate = settings.videoBitrate;
        ve->rc_max_rate = settings.videoBitrate;
        ve->rc_buffer_size = int(std::min<qint64>(settings.videoBitrate * 2, INT32_MAX));
    } else {
        av_opt_set(ve->priv_data, "crf", "23", 0);
    }
    // MP4 keeps the codec headers once for the track instead of in the stream. The flag has to be
    // set before the encoder is opened.
    if (t.out->oformat->flags & AVFMT_GLOBALHEADER) ve->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    checkAv(avcodec_open2(ve, h264, nullptr), "open video encoder");
    t.videoOut = avformat_new_stream(t.out, nullptr);
    checkAv(avcodec_parameters_from_context(t.videoOut->codecpar, ve), "video parameters");
    t.videoOut->time_base = ve->time_base;
    // The rotation travels as the stream's display matrix.
    size_t matrixSize = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(videoIn, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize)) {
        if (uint8_t* copy = av_stream_new_side_data(t.videoOut, AV_PKT_DATA_DISPLAYMATRIX, matrixSize))
            std::copy(matrix, matrix + matrixSize, copy);
    }

    if (t.audioIndex >= 0) {
        // Audio that cannot be decoded or encoded is left out; the video goes on.
        try {
            openDecoder(t.audioDecoder, t.in.format->streams[t.audioIndex]);
            const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (!aac) throwAv(AVERROR_ENCODER_NOT_FOUND, "aac");
            t.audioEncoder.context = avcodec_alloc_context3(aac);
            AVCodecContext* ae = t.audioEncoder.context;
            ae->sample_rate = 44100;
            av_channel_layout_default(&ae->ch_layout, 2);
            ae->sample_fmt = AV_SAMPLE_FMT_FLTP;
            ae->bit_rate = settings.audioBitrate;
            ae->time_base = AVRational{1, 44100};
            if (t.out->oformat->flags & AVFMT_GLOBALHEADER) ae->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            checkAv(avcodec_open2(ae, aac, nullptr), "open audio encoder");
            AVCodecContext* ad = t.audioDecoder.context;
            // Some inputs state only a channel count; the resampler then gets the usual layout for
            // it, such as stereo for two.
            if (ad->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&ad->ch_layout, ad->ch_layout.nb_channels);
            checkAv(swr_alloc_set_opts2(&t.resampler, &ae->ch_layout, ae->sample_fmt, ae->sample_rate, &ad->ch_layout,
                                        ad->sample_fmt, ad->sample_rate, 0, nullptr),
                    "resampler");
            checkAv(swr_init(t.resampler), "resampler");
            // 4096 samples is only the starting size; the fifo grows when more is written.
            t.fifo = av_audio_fifo_alloc(ae->sample_fmt, ae->ch_layout.nb_channels, 4096);
            t.audioOut = avformat_new_stream(t.out, nullptr);
            checkAv(avcodec_parameters_from_context(t.audioOut->codecpar, ae), "audio parameters");
            t.audioOut->time_base = ae->time_base;
        } catch (const AvFailure&) {
            // With no index and no output stream, the loop below drops the sound packets and the
            // final audio steps are skipped.
            t.audioIndex = -1;
            t.audioOut = nullptr;
        }
    }

    checkAv(avio_open(&t.out->pb, outName.constData(), AVIO_FLAG_WRITE), "open output");
    t.outOpen = true;
    AVDictionary* options = nullptr;
    // Moves the index to the front when the file is finished, so playback can start before all of
    // it has arrived.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(t.out, &options);
    // Released before the result is checked, so a failed header does not leak the options.
    av_dict_free(&options);
    checkAv(header, "write header");

    for (;;) {
        t.cancelCheck(cancel);
        const int r = av_read_frame(t.in.format, t.packet);
        if (r == AVERROR_EOF) break;
        checkAv(r, "read");
        if (t.packet->stream_index == t.videoIndex) {
            checkAv(avcodec_send_packet(t.videoDecoder.context, t.packet), "decode video");
            t.decodeAll(t.videoDecoder, true);
        } else if (t.packet->stream_index == t.audioIndex && t.audioOut) {
            checkAv(avcodec_send_packet(t.audioDecoder.context, t.packet), "decode audio");
            t.decodeAll(t.audioDecoder, false);
        }
        av_packet_unref(t.packet);
    }
    // Catches a cancel that came during the last packet. From here the order matters: each decoder
    // is drained before its encoder, because its last frames still have to be encoded.
    t.cancelCheck(cancel);
    checkAv(avcodec_send_packet(t.videoDecoder.context, nullptr), "finish decoding");
    t.decodeAll(t.videoDecoder, true);
    t.encodeVideo(nullptr);
    if (t.audioOut) {
        avcodec_send_packet(t.audioDecoder.context, nullptr);
        t.decodeAll(t.audioDecoder, false);
        // First the resampler's held-back samples go into the fifo, then the fifo's remainder goes
        // to the encoder.
        t.encodeAudio(nullptr);
        t.drainAudio(true);
    }
    checkAv(av_write_trailer(t.out), "finish output");
}

/// Runs `f`, turning the module's own failures into the kit's errors.
template <class F> auto mediaGuarded(F&& f) -> decltype(f())
{
    // The host's functions are expected to throw, which is how the kit's errors leave this
    // function. Exceptions of other types pass through unchanged.
    try {
        return f();
    } catch (const AvFailure& e) {
        mediaHost->mediaError(e.code, e.description);
    } catch (const ExportFailure& e) {
        mediaHost->exportFailed(e.reason);
    } catch (const Cancelled&) {
        mediaHost->cancelled();
    }
    throw std::logic_error("a media host failure function returned");
}

void mediaEncode(const QString& source, const QString& destination, const VideoTranscoder::Settings& settings,
                 const VideoCancelFlag& cancel)
{
    mediaGuarded([&] {
        // The Transcode lives inside this block, so its destructor has closed the output before
        // the handler removes the file.
        try {
            Transcode t;
            runTranscode(t, source, destination, settings, cancel);
        } catch (...) {
            QFile::remove(destination); // no partial file is left behind
            throw;
        }
    });
}

// The length in seconds, or 0 when it is unknown. The container's own figure comes first, in
// microseconds: 2,500,000 gives 2.5. Otherwise the video stream's ticks are used: 225,000 at
// 1/90000 is also 2.5.
double mediaDuration(const QString& path)
{
    return mediaGuarded([&] {
        InputFile in;
        openInput(in, path);
        if (in.format->duration != AV_NOPTS_VALUE && in.format->duration > 0)
            return double(in.format->duration) / AV_TIME_BASE;
        const int video = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video < 0) return 0.0;
        const AVStream* stream = in.format->streams[video];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) return 0.0;
        return double(stream->duration) * av_q2d(stream->time_base);
    });
}

// A file without video answers true, so false means exactly that there is video and no sound.
bool mediaHasAudioTrack(const QString& path)
{
    return mediaGuarded([&] {
        InputFile in;
        openInput(in, path);
        if (av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) < 0) return true;
        return av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    });
}

// Initialised by position, so the order must follow the members of Backend.
const VideoTranscoderModule::Backend mediaBackend{VideoTranscoderModule::version, &mediaEncode, &mediaDuration,
                                                  &mediaHasAudioTrack};

} // namespace

} // namespace tolvane

// C linkage keeps the symbol's name plain, so it can be looked up in the loaded library. The host
// pointer is kept as it is, not copied.
extern "C" Q_DECL_EXPORT const tolvane::VideoTranscoderModule::Backend* tolvaneMediaTranscoder(
    const tolvane::VideoTranscoderModule::Host* host)
{
    tolvane::mediaHost = host;
    return &tolvane::mediaBackend;
}
