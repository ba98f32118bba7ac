// One video file played through FFmpeg: demuxed and decoded a little at a time, looping, muted.
#include "frontends/desktop/ffmpeg_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include "kits/posix_io.h"
#include "platform/graphics.h"

namespace tb {

namespace {

std::string errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The file the demuxer reads, through our own descriptor.
struct FileInput {
    int fd = -1;
    std::int64_t size = 0;

    static int read(void* opaque, std::uint8_t* buf, int size) {
        auto* in = static_cast<FileInput*>(opaque);
        for (;;) {
            ssize_t n = ::read(in->fd, buf, static_cast<std::size_t>(size));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return AVERROR(errno);
            if (n == 0) return AVERROR_EOF;
            return static_cast<int>(n);
        }
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* in = static_cast<FileInput*>(opaque);
        if (whence & AVSEEK_SIZE) return in->size;
        off_t at = ::lseek(in->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
    }
};

std::string tooLarge(int w, int h) {
    return "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
           std::to_string(FfmpegVideoDecoder::kMaxDecodedWidth) + "x" +
           std::to_string(FfmpegVideoDecoder::kMaxDecodedHeight);
}

class FfmpegClip : public VideoClip {
  public:
    ~FfmpegClip() override {
        sws_freeContext(sws_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
        if (input_.fd >= 0) ::close(input_.fd);
    }

    bool open(const std::string& path, std::string* error) {
        auto fail = [&](const std::string& why) {
            if (error) *error = why;
            return false;
        };
        // Opened as the kits open every file the player can replace: a regular file only, and
        // without waiting (a named pipe in the cache would block the frame loop for good).
        std::size_t size = 0;
        std::string why;
        if (openRegularFile(path, FfmpegVideoDecoder::kMaxFileBytes, input_.fd, size, &why) !=
            ReadStatus::Ok)
            return fail("cannot open: " + why);
        input_.size = static_cast<std::int64_t>(size);
        // The demuxer reads through that descriptor only: it may not send itself off to other
        // files or the network.
        format_ = avformat_alloc_context();
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        if (buffer) {
            io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, &input_, &FileInput::read, nullptr,
                                     &FileInput::seek);
            if (!io_) av_free(buffer);
        }
        if (!format_ || !io_) return fail("out of memory");
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        // Only the containers our videos come in.
        av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm", 0);
        av_dict_set(&options, "probesize", "1000000", 0);
        av_dict_set(&options, "analyzeduration", "1000000", 0);
        int rc = avformat_open_input(&format_, path.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (rc < 0) return fail("cannot open: " + errorText(rc));
        // The container's header gives the picture size: one too large is refused before the
        // stream search below decodes a frame of it.
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVCodecParameters* par = format_->streams[i]->codecpar;
            if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width > 0 && par->height > 0 &&
                !FfmpegVideoDecoder::decodableSize(par->width, par->height))
                return fail(tooLarge(par->width, par->height));
        }
        if ((rc = avformat_find_stream_info(format_, nullptr)) < 0)
            return fail("no stream info: " + errorText(rc));
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return fail("no video stream it can decode");
        AVStream* st = format_->streams[stream_];
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_) return fail("out of memory");
        if ((rc = avcodec_parameters_to_context(codec_, st->codecpar)) < 0)
            return fail("bad codec parameters: " + errorText(rc));
        codec_->thread_count = 1;  // the frame loop's own share; no threads of its own
        // A picture larger than the panels can show costs the frame loop its frame rate to
        // decode, however small the file: refused before the first frame, and a stream that
        // grows past it later fails in the decoder.
        const AVCodecParameters* par = st->codecpar;
        if (!FfmpegVideoDecoder::decodableSize(par->width, par->height))
            return fail(tooLarge(par->width, par->height));
        codec_->max_pixels = static_cast<std::int64_t>(FfmpegVideoDecoder::kMaxDecodedWidth) *
                             FfmpegVideoDecoder::kMaxDecodedHeight;
        if ((rc = avcodec_open2(codec_, codec, nullptr)) < 0)
            return fail("cannot open the decoder: " + errorText(rc));
        if (codec_->width <= 0 || codec_->height <= 0 ||
            !FfmpegVideoDecoder::decodableSize(codec_->width, codec_->height))
            return fail("bad picture size");
        // Everything else in the file is skipped unread by the decoder.
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
        timeBase_ = av_q2d(st->time_base);
        startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        double scale = std::min(1.0, static_cast<double>(FfmpegVideoDecoder::kMaxPictureSide) /
                                         std::max(codec_->width, codec_->height));
        width_ = std::max(1, static_cast<int>(std::lround(codec_->width * scale)));
        height_ = std::max(1, static_cast<int>(std::lround(codec_->height * scale)));
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) return fail("out of memory");
        return true;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }

    bool advance(double seconds, Texture& picture) override {
        if (failed_) return false;
        clock_ += std::max(0.0, seconds);
        int frames = 0;
        int packets = 0;
        // Bounded in time too: what is not done within the budget waits for the next frame.
        const auto start = std::chrono::steady_clock::now();
        const auto budget = std::chrono::microseconds(FfmpegVideoDecoder::kAdvanceBudgetMicros);
        bool overBudget = false;
        while (frames < FfmpegVideoDecoder::kMaxFramesPerAdvance) {
            if (std::chrono::steady_clock::now() - start > budget) {
                overBudget = true;
                break;
            }
            if (havePending_) {
                if (pendingTime_ > clock_) break;  // not due yet
                if (!convert(picture)) return fail();
                havePending_ = false;
                ++frames;
            }
            // Decode the next frame into pending, reading packets as the decoder asks.
            int rc = avcodec_receive_frame(codec_, frame_);
            if (rc == 0) {
                std::int64_t pts = frame_->best_effort_timestamp;
                double t =
                    pts == AV_NOPTS_VALUE ? lastTime_ + frameStep() : (pts - startPts_) * timeBase_;
                pendingTime_ = t + loopOffset_;
                lastTime_ = t;
                havePending_ = true;
                decodedAny_ = true;
                continue;
            }
            if (rc == AVERROR_EOF) {
                if (!restart()) return fail();
                if (++packets > FfmpegVideoDecoder::kMaxPacketsPerAdvance) break;
                continue;
            }
            if (rc != AVERROR(EAGAIN)) return fail();
            if (++packets > FfmpegVideoDecoder::kMaxPacketsPerAdvance) break;
            rc = av_read_frame(format_, packet_);
            if (rc == AVERROR_EOF) {
                avcodec_send_packet(codec_, nullptr);  // drain what the decoder holds
                continue;
            }
            if (rc < 0) return fail();
            if (packet_->stream_index == stream_) {
                int sent = avcodec_send_packet(codec_, packet_);
                av_packet_unref(packet_);
                if (sent < 0 && sent != AVERROR(EAGAIN)) return fail();
            } else {
                av_packet_unref(packet_);
            }
        }
        // A clip that cannot keep up even so is given up rather than slowing every frame.
        slowAdvances_ = overBudget ? slowAdvances_ + 1 : 0;
        if (slowAdvances_ > FfmpegVideoDecoder::kMaxSlowAdvances) return fail();
        return true;
    }

  private:
    double frameStep() const {
        AVRational r = format_->streams[stream_]->avg_frame_rate;
        return r.num > 0 && r.den > 0 ? av_q2d(av_inv_q(r)) : 1.0 / 30.0;
    }

    // The end of the file: back to its start, the clip's time running on from here.
    bool restart() {
        if (!decodedAny_) return false;  // a file without a single picture never plays
        loopOffset_ += lastTime_ + frameStep();
        lastTime_ = 0;
        if (av_seek_frame(format_, stream_, startPts_, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(codec_);
        return true;
    }

    bool convert(Texture& picture) {
        sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height,
                                    static_cast<AVPixelFormat>(frame_->format), width_, height_,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws_) return false;
        const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 4;
        if (picture.width != width_ || picture.height != height_ ||
            picture.pixels.size() != bytes) {
            picture.width = width_;
            picture.height = height_;
            picture.pixels.assign(bytes, 0);
        }
        std::uint8_t* dst[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {width_ * 4, 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, dstStride);
        av_frame_unref(frame_);
        for (std::size_t i = 3; i < bytes; i += 4) picture.pixels[i] = 255;
        picture.touch();
        return true;
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    static constexpr int kIoBufferBytes = 64 * 1024;
    FileInput input_;
    AVIOContext* io_ = nullptr;
    int slowAdvances_ = 0;  // advances in a row that used up their whole budget
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int stream_ = -1;
    int width_ = 0, height_ = 0;
    double timeBase_ = 0;
    std::int64_t startPts_ = 0;
    double clock_ = 0;        // the clip's playing time since it was opened
    double loopOffset_ = 0;   // the length of the loops played so far
    double lastTime_ = 0;     // time of the latest decoded frame within the file
    double pendingTime_ = 0;  // when the decoded frame in frame_ is due
    bool havePending_ = false;
    bool decodedAny_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<VideoClip> FfmpegVideoDecoder::open(const std::string& path, std::string* error) {
    // The reason reaches our own log once per file; FFmpeg's own lines would repeat it on stderr.
    av_log_set_level(AV_LOG_QUIET);
    auto clip = std::make_unique<FfmpegClip>();
    if (!clip->open(path, error)) return nullptr;
    return clip;
}

}  // namespace tb
