// FFmpeg opened when the first video is, not at load: its libraries pull in about a hundred more.
//
// The executable defines the FFmpeg functions the desktop's video decoder calls; the first call
// opens the four libraries with dlopen and each call goes on to them, as lazy_curl.cpp does for
// libcurl. Only a house ad's video needs them, and most runs never show one. Without the
// libraries every call fails as FFmpeg's own would on a bad file (an error code, a null
// object), and the decoder reports the video as not playable.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}
#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

// The real FFmpeg entry points, one pointer for each wrapper below. Each type is taken with
// decltype from the header's own declaration, so a changed signature shows up when compiling
// rather than as a bad call at run time. A pointer may be called only when ok is true; after a
// failed load some can be null.
struct Ffmpeg {
    decltype(&av_dict_free) dictFree = nullptr;
    decltype(&av_dict_set) dictSet = nullptr;
    decltype(&av_frame_alloc) frameAlloc = nullptr;
    decltype(&av_frame_free) frameFree = nullptr;
    decltype(&av_frame_unref) frameUnref = nullptr;
    decltype(&av_log_set_level) logSetLevel = nullptr;
    decltype(&av_strerror) strerror = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&av_packet_unref) packetUnref = nullptr;
    decltype(&avcodec_alloc_context3) codecAlloc = nullptr;
    decltype(&avcodec_flush_buffers) codecFlush = nullptr;
    decltype(&avcodec_free_context) codecFree = nullptr;
    decltype(&avcodec_open2) codecOpen = nullptr;
    decltype(&avcodec_parameters_to_context) codecParameters = nullptr;
    decltype(&avcodec_receive_frame) codecReceive = nullptr;
    decltype(&avcodec_send_packet) codecSend = nullptr;
    decltype(&av_find_best_stream) findBestStream = nullptr;
    decltype(&av_read_frame) readFrame = nullptr;
    decltype(&av_seek_frame) seekFrame = nullptr;
    decltype(&avformat_close_input) closeInput = nullptr;
    decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&avformat_open_input) openInput = nullptr;
    decltype(&avformat_alloc_context) formatAlloc = nullptr;
    decltype(&avio_alloc_context) ioAlloc = nullptr;
    decltype(&avio_context_free) ioFree = nullptr;
    decltype(&av_malloc) malloc = nullptr;
    decltype(&av_free) free = nullptr;
    decltype(&av_freep) freep = nullptr;
    decltype(&sws_freeContext) swsFree = nullptr;
    decltype(&sws_getCachedContext) swsGetCached = nullptr;
    decltype(&sws_scale) swsScale = nullptr;
    // True once the four libraries are open and each symbol was found. The wrappers test this one
    // flag instead of their own pointer, so FFmpeg is either wholly present or wholly absent to
    // the decoder.
    bool ok = false;
};

// Two steps are needed because # does not expand its argument. With a macro M defined as 12,
// TB_STR(M) first becomes TB_STR2(12) and then "12", while TB_STR2(M) alone would give "M".
#define TB_STR2(x) #x
#define TB_STR(x) TB_STR2(x)
// The libraries of the major versions the headers describe.
const char* const kUtil = "libavutil.so." TB_STR(LIBAVUTIL_VERSION_MAJOR);
// The number in the name matters because callers read FFmpeg's structs directly, with the layout
// the headers gave at compile time. A library of another major version may lay them out
// differently, so there is no fallback to an unversioned name.
const char* const kCodec = "libavcodec.so." TB_STR(LIBAVCODEC_VERSION_MAJOR);
const char* const kFormat = "libavformat.so." TB_STR(LIBAVFORMAT_VERSION_MAJOR);
const char* const kScale = "libswscale.so." TB_STR(LIBSWSCALE_VERSION_MAJOR);

// Gives the loaded table, opening the libraries on the first call. call_once makes other threads
// wait until the table is filled, and later calls just read it. A failed load also counts as done:
// it is not tried again in this process, so ok keeps its value to the end.
const Ffmpeg& ffmpeg() {
    static Ffmpeg f;
    static std::once_flag once;
    std::call_once(once, [] {
        // The handles are not kept or closed, since the pointers in the table must stay valid
        // until the process ends. RTLD_LOCAL keeps the libraries' symbols out of the global scope,
        // where their names would meet the wrappers defined below.
        void* util = dlopen(kUtil, RTLD_LAZY | RTLD_LOCAL);
        void* codec = dlopen(kCodec, RTLD_LAZY | RTLD_LOCAL);
        void* format = dlopen(kFormat, RTLD_LAZY | RTLD_LOCAL);
        void* scale = dlopen(kScale, RTLD_LAZY | RTLD_LOCAL);
        // One absent library is enough to give up: the decoder's path runs through all four. The
        // table still has its null pointers and ok false here.
        if (!util || !codec || !format || !scale) return;
        bool all = true;
        // Looks a symbol up in the library that defines it, which the av_ prefix does not tell:
        // av_packet_alloc is in libavcodec, av_read_frame in libavformat. dlsym on a handle
        // searches that library and its dependencies, so it does not find the executable's wrapper
        // of the same name, which would call itself forever.
        auto get = [&](void* lib, auto& fn, const char* name) {
            // fn is a reference, so decltype(fn) is a reference type; the cast needs the plain
            // pointer type under it, for frameAlloc an AVFrame* (*)().
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn) all = false;
        };
        get(util, f.dictFree, "av_dict_free");
        get(util, f.dictSet, "av_dict_set");
        get(util, f.frameAlloc, "av_frame_alloc");
        get(util, f.frameFree, "av_frame_free");
        get(util, f.frameUnref, "av_frame_unref");
        get(util, f.logSetLevel, "av_log_set_level");
        get(util, f.strerror, "av_strerror");
        get(codec, f.packetAlloc, "av_packet_alloc");
        get(codec, f.packetFree, "av_packet_free");
        get(codec, f.packetUnref, "av_packet_unref");
        get(codec, f.codecAlloc, "avcodec_alloc_context3");
        get(codec, f.codecFlush, "avcodec_flush_buffers");
        get(codec, f.codecFree, "avcodec_free_context");
        get(codec, f.codecOpen, "avcodec_open2");
        get(codec, f.codecParameters, "avcodec_parameters_to_context");
        get(codec, f.codecReceive, "avcodec_receive_frame");
        get(codec, f.codecSend, "avcodec_send_packet");
        get(format, f.findBestStream, "av_find_best_stream");
        get(format, f.readFrame, "av_read_frame");
        get(format, f.seekFrame, "av_seek_frame");
        get(format, f.closeInput, "avformat_close_input");
        get(format, f.findStreamInfo, "avformat_find_stream_info");
        get(format, f.openInput, "avformat_open_input");
        get(format, f.formatAlloc, "avformat_alloc_context");
        get(format, f.ioAlloc, "avio_alloc_context");
        get(format, f.ioFree, "avio_context_free");
        get(util, f.malloc, "av_malloc");
        get(util, f.free, "av_free");
        get(util, f.freep, "av_freep");
        get(scale, f.swsFree, "sws_freeContext");
        get(scale, f.swsGetCached, "sws_getCachedContext");
        get(scale, f.swsScale, "sws_scale");
        // Set last, after the whole list was tried, so a single missing symbol turns off the
        // complete set.
        f.ok = all;
    });
    return f;
}

// The error for a call that could not be passed on. It is negative, as FFmpeg's errors are, so the
// usual "< 0" test catches it, and it differs from AVERROR(EAGAIN) and AVERROR_EOF, which a
// decoding loop takes as "feed more" and "finished".
const int kMissing = AVERROR(ENOSYS);

}  // namespace

extern "C" {

void av_dict_free(AVDictionary** m) {
    if (ffmpeg().ok) ffmpeg().dictFree(m);
}
int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags) {
    return ffmpeg().ok ? ffmpeg().dictSet(pm, key, value, flags) : kMissing;
}
AVFrame* av_frame_alloc(void) {
    return ffmpeg().ok ? ffmpeg().frameAlloc() : nullptr;
}
void av_frame_free(AVFrame** frame) {
    if (ffmpeg().ok) ffmpeg().frameFree(frame);
}
void av_frame_unref(AVFrame* frame) {
    if (ffmpeg().ok) ffmpeg().frameUnref(frame);
}
void av_log_set_level(int level) {
    if (ffmpeg().ok) ffmpeg().logSetLevel(level);
}
// Without the libraries the error number is ignored and the text says that FFmpeg could not be
// loaded, whatever call failed. snprintf cuts the text to the buffer and ends it with a null; a
// null or zero-sized buffer is left alone. The 0 tells the caller that the text can be used.
int av_strerror(int errnum, char* errbuf, size_t errbuf_size) {
    if (ffmpeg().ok) return ffmpeg().strerror(errnum, errbuf, errbuf_size);
    if (errbuf && errbuf_size > 0)
        std::snprintf(errbuf, errbuf_size, "FFmpeg (%s) could not be loaded", kFormat);
    return 0;
}
AVPacket* av_packet_alloc(void) {
    return ffmpeg().ok ? ffmpeg().packetAlloc() : nullptr;
}
// The freeing wrappers do nothing without the libraries. That loses no memory, because the
// allocating ones returned null then.
void av_packet_free(AVPacket** pkt) {
    if (ffmpeg().ok) ffmpeg().packetFree(pkt);
}
void av_packet_unref(AVPacket* pkt) {
    if (ffmpeg().ok) ffmpeg().packetUnref(pkt);
}
AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
    return ffmpeg().ok ? ffmpeg().codecAlloc(codec) : nullptr;
}
void avcodec_flush_buffers(AVCodecContext* avctx) {
    if (ffmpeg().ok) ffmpeg().codecFlush(avctx);
}
void avcodec_free_context(AVCodecContext** avctx) {
    if (ffmpeg().ok) ffmpeg().codecFree(avctx);
}
int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options) {
    return ffmpeg().ok ? ffmpeg().codecOpen(avctx, codec, options) : kMissing;
}
int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par) {
    return ffmpeg().ok ? ffmpeg().codecParameters(codec, par) : kMissing;
}
// Returning kMissing leaves the frame untouched, so a caller must check the result before it reads
// the picture.
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame) {
    return ffmpeg().ok ? ffmpeg().codecReceive(avctx, frame) : kMissing;
}
int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt) {
    return ffmpeg().ok ? ffmpeg().codecSend(avctx, avpkt) : kMissing;
}
// Success is a stream index, with 0 a valid one, so the failure value has to be negative.
// decoder_ret is not written when the libraries are absent.
int av_find_best_stream(AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb,
                        int related_stream, const AVCodec** decoder_ret, int flags) {
    return ffmpeg().ok ? ffmpeg().findBestStream(ic, type, wanted_stream_nb, related_stream,
                                                 decoder_ret, flags)
                       : kMissing;
}
int av_read_frame(AVFormatContext* s, AVPacket* pkt) {
    return ffmpeg().ok ? ffmpeg().readFrame(s, pkt) : kMissing;
}
int av_seek_frame(AVFormatContext* s, int stream_index, int64_t timestamp, int flags) {
    return ffmpeg().ok ? ffmpeg().seekFrame(s, stream_index, timestamp, flags) : kMissing;
}
void avformat_close_input(AVFormatContext** s) {
    if (ffmpeg().ok) ffmpeg().closeInput(s);
}
int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options) {
    return ffmpeg().ok ? ffmpeg().findStreamInfo(ic, options) : kMissing;
}
// FFmpeg frees a context passed in through ps when opening fails; this wrapper's own failure
// leaves *ps as it is. There is nothing to free in that case, as avformat_alloc_context gave null
// too.
int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt,
                        AVDictionary** options) {
    return ffmpeg().ok ? ffmpeg().openInput(ps, url, fmt, options) : kMissing;
}
AVFormatContext* avformat_alloc_context(void) {
    return ffmpeg().ok ? ffmpeg().formatAlloc() : nullptr;
}
// On a null result the buffer still belongs to the caller.
AVIOContext* avio_alloc_context(unsigned char* buffer, int buffer_size, int write_flag,
                                void* opaque, int (*read_packet)(void*, uint8_t*, int),
                                int (*write_packet)(void*, uint8_t*, int),
                                int64_t (*seek)(void*, int64_t, int)) {
    return ffmpeg().ok ? ffmpeg().ioAlloc(buffer, buffer_size, write_flag, opaque, read_packet,
                                          write_packet, seek)
                       : nullptr;
}
void avio_context_free(AVIOContext** s) {
    if (ffmpeg().ok) ffmpeg().ioFree(s);
}
// Goes to FFmpeg's allocator rather than the C library's, because FFmpeg may itself free or
// replace a buffer it was handed, and the two allocators need not match.
void* av_malloc(size_t size) {
    return ffmpeg().ok ? ffmpeg().malloc(size) : nullptr;
}
void av_free(void* ptr) {
    if (ffmpeg().ok) ffmpeg().free(ptr);
}
// ptr is the address of a pointer, though its type is void*; the library frees what that pointer
// holds and sets it to null.
void av_freep(void* ptr) {
    if (ffmpeg().ok) ffmpeg().freep(ptr);
}
void sws_freeContext(struct SwsContext* swsContext) {
    if (ffmpeg().ok) ffmpeg().swsFree(swsContext);
}
// The library may reuse the context passed in or free it and return another, so the caller must
// keep the result and drop the old pointer.
struct SwsContext* sws_getCachedContext(struct SwsContext* context, int srcW, int srcH,
                                        enum AVPixelFormat srcFormat, int dstW, int dstH,
                                        enum AVPixelFormat dstFormat, int flags,
                                        SwsFilter* srcFilter, SwsFilter* dstFilter,
                                        const double* param) {
    return ffmpeg().ok ? ffmpeg().swsGetCached(context, srcW, srcH, srcFormat, dstW, dstH,
                                               dstFormat, flags, srcFilter, dstFilter, param)
                       : nullptr;
}
// Success is the number of rows written, so a negative result cannot be taken for a picture
// height.
int sws_scale(struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[],
              int srcSliceY, int srcSliceH, uint8_t* const dst[], const int dstStride[]) {
    return ffmpeg().ok
               ? ffmpeg().swsScale(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride)
               : kMissing;
}

}  // extern "C"
