// Inside pf_media only: GStreamer set-up, the bridge from a pipeline's bus to a pf run loop, and
// a driver that runs one element (a parser, a demuxer, a decoder) synchronously between two pads
// of our own. GStreamer's types are only named here, never included.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pf/runtime/RunLoop.h"

struct _GstElement;
struct _GstBuffer;
struct _GstCaps;
struct _GstBus;
struct _GstMessage;
struct _GstPad;

namespace pf::media {

// Initialises GStreamer once per process (from any thread).
void ensureGstreamer();

// Hands the messages of a bus to a function on one run loop, through the bus's poll descriptor:
// no GLib main loop is involved. Stops when destroyed (on that loop's thread), also from inside
// its own handler.
class BusWatch {
public:
    using Handler = std::function<void(_GstMessage* message)>;
    BusWatch(_GstBus* bus, RunLoop& loop, Handler handler);
    ~BusWatch();
    BusWatch(const BusWatch&) = delete;
    BusWatch& operator=(const BusWatch&) = delete;
    // Handles what is waiting now (also called by the descriptor source).
    void dispatch();

private:
    _GstBus* bus_;
    RunLoop* loop_;
    RunLoop::SourceId source_ = 0;
    Handler handler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One element driven between a source pad and a sink pad of our own. push() runs the element's
// work on the calling thread for elements that work in place (parsers, decoders); for elements
// with a thread of their own (libav's demuxers) output may arrive later, so callers take what has
// arrived after each push and wait for the end of stream once at the end.
class ElementDriver {
public:
    enum class SegmentFormat { Bytes, Time };

    // Null when the element does not exist or cannot be linked. `inputCaps` (taken) may be null.
    static std::unique_ptr<ElementDriver> create(const std::string& factory, _GstCaps* inputCaps, SegmentFormat format);
    static std::unique_ptr<ElementDriver> create(_GstElement* element, _GstCaps* inputCaps, SegmentFormat format);
    ~ElementDriver();

    // Takes the buffer; answers the flow return of the push (0 is success, -3 end of stream).
    int push(_GstBuffer* buffer);
    // Pushes a copy of bytes that start at `offset` in the input.
    int pushBytes(const uint8_t* bytes, size_t size, int64_t offset);
    void pushEndOfStream();
    // Waits (real time, at most `seconds`) until the end of stream came out of the element; false
    // at once from an element that works in place, which has passed the end on by now or never will.
    bool waitForEndOfStream(double seconds);
    // Drops what the element holds and starts a new segment (bytes: at this file offset).
    void flush(int64_t segmentStart);
    // Output since the last call, in order, each buffer owned by the caller.
    std::vector<_GstBuffer*> takeOutput();
    // The caps of the output (a new reference, or null before any).
    _GstCaps* outputCaps();
    bool sawEndOfStream();
    _GstElement* element() const { return element_; }

    struct Shared;

private:
    ElementDriver() = default;
    bool setUp(_GstElement* element, _GstCaps* inputCaps, SegmentFormat format);
    void linkOutput(_GstPad* pad);

    _GstElement* element_ = nullptr;
    _GstPad* src_ = nullptr;
    _GstPad* sink_ = nullptr;
    bool ownThread_ = false;
    SegmentFormat format_ = SegmentFormat::Bytes;
    std::shared_ptr<Shared> shared_;
    unsigned long padAddedHandler_ = 0;
};

}  // namespace pf::media
