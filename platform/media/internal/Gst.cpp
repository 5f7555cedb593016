/*
 * Sets GStreamer up once per process, hands a bus's messages to a pf run loop through the bus's
 * poll descriptor, and runs one element between a source pad and a sink pad made here. create
 * makes or adopts the element, and setUp links our source pad to its "sink" pad. setUp also links
 * the element's "src" pad, or its first audio pad added later, to our sink pad. Only then does it
 * set the element playing and push stream-start, caps and segment, in that order. Buffers and
 * events coming out reach the sink callbacks, which record them in a Shared block under its mutex;
 * callers drain it with takeOutput and wait on its condition variable for the end of stream.
 */
#include "pf/media/internal/Gst.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <gst/gst.h>

#include "pf/media/MediaDevices.h"
#include "pf/runtime/DispatchQueue.h"

namespace pf {

namespace {
// Atomic, so that the setting may be changed and read from different threads.
std::atomic<bool> systemDevices{false};
}

void MediaDevices::setUseSystemDevices(bool use) { systemDevices = use; }
bool MediaDevices::usesSystemDevices() { return systemDevices; }

void MediaDevices::prepareInBackground(std::function<void()> ready) {
    // GStreamer is initialised on the global background queue, and `ready` runs there afterwards,
    // not on the caller's thread.
    DispatchQueue::global(DispatchQueue::Priority::Background).async([ready = std::move(ready)] {
        media::ensureGstreamer();
        if (ready) ready();
    });
}

// True once gst_init has run, by whichever path it was reached.
bool MediaDevices::isPrepared() { return gst_is_initialized(); }

}  // namespace pf

namespace pf::media {

namespace {

// Pictures always reach the app through its own sinks, so the system's video sinks are never
// wanted; some of them (frame buffer, DirectFB, KMS, Wayland) start device threads as soon as
// automatic plugging looks at them and crash without such a device.
void keepSystemVideoSinksOut() {
    // Every sink factory that also handles video, of any rank.
    GList* factories = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO, GST_RANK_NONE);
    for (GList* f = factories; f; f = f->next) {
        // Automatic plugging passes over elements of rank none, so these are never picked.
        gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(f->data), GST_RANK_NONE);
    }
    gst_plugin_feature_list_free(factories);
}

}  // namespace

void ensureGstreamer() {
    // call_once makes any concurrent first caller wait until both initialisation and the rank
    // change have finished.
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        keepSystemVideoSinksOut();
    });
}

// ---- BusWatch ---------------------------------------------------------------------------------

BusWatch::BusWatch(_GstBus* bus, RunLoop& loop, Handler handler)
    : bus_(GST_BUS(gst_object_ref(bus))), loop_(&loop), handler_(std::move(handler)) {
    GPollFD pollFd{};
    gst_bus_get_pollfd(bus_, &pollFd);
    // The callback captures `this`, which is why the destructor removes the source before the
    // watch goes away.
    source_ = loop_->addFdSource(pollFd.fd, true, false, [this](bool, bool) { dispatch(); });
}

BusWatch::~BusWatch() {
    *alive_ = false;
    loop_->removeFdSource(source_);
    // Flushing drops the messages still waiting and any posted later, so they are not kept on a
    // bus nobody reads.
    gst_bus_set_flushing(bus_, TRUE);
    gst_object_unref(bus_);
}

void BusWatch::dispatch() {
    // The handler may destroy this watch; what the loop needs is held here.
    std::shared_ptr<bool> alive = alive_;
    // A reference of its own and a copy of the handler, so that a handler which destroys the watch
    // frees neither while the loop runs; the alive flag then ends the loop before the next pop.
    GstBus* bus = GST_BUS(gst_object_ref(bus_));
    Handler handler = handler_;
    while (*alive) {
        GstMessage* message = gst_bus_pop(bus);
        // Null once the bus holds no more messages.
        if (!message) break;
        handler(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

// ---- ElementDriver ----------------------------------------------------------------------------

struct ElementDriver::Shared {
    // Shared is the sink pad's element-private data, reached from the element's streaming thread,
    // so every field is read and written under this mutex.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<GstBuffer*> output;
    GstCaps* caps = nullptr;
    bool eos = false;

    // Buffers never taken and the last caps are released with the block.
    ~Shared() {
        for (GstBuffer* b : output) gst_buffer_unref(b);
        if (caps) gst_caps_unref(caps);
    }
};

namespace {

ElementDriver::Shared* sharedOf(GstPad* pad) {
    return static_cast<ElementDriver::Shared*>(gst_pad_get_element_private(pad));
}

// The buffer's ownership passes into the list until takeOutput hands it on; nobody waits on
// buffers, so no notify is made.
GstFlowReturn sinkChain(GstPad* pad, GstObject*, GstBuffer* buffer) {
    auto* shared = sharedOf(pad);
    std::lock_guard lock(shared->mutex);
    shared->output.push_back(buffer);
    return GST_FLOW_OK;
}

gboolean sinkEvent(GstPad* pad, GstObject*, GstEvent* event) {
    auto* shared = sharedOf(pad);
    // The parsed caps belong to the event, so a reference is taken before the event is released
    // below.
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        std::lock_guard lock(shared->mutex);
        if (shared->caps) gst_caps_unref(shared->caps);
        shared->caps = gst_caps_ref(caps);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
        std::lock_guard lock(shared->mutex);
        shared->eos = true;
        // Wakes waitForEndOfStream.
        shared->changed.notify_all();
    }
    // Every event ends here and is reported as handled, whatever its type.
    gst_event_unref(event);
    return TRUE;
}

gboolean sinkQuery(GstPad*, GstObject*, GstQuery* query) {
    switch (GST_QUERY_TYPE(query)) {
        case GST_QUERY_CAPS: {
            GstCaps* filter = nullptr;
            gst_query_parse_caps(query, &filter);
            // The sink pad accepts whatever the element offers, so negotiation of the element's
            // output never fails at our pad.
            gst_query_set_caps_result(query, filter ? filter : GST_CAPS_ANY);
            return TRUE;
        }
        case GST_QUERY_ACCEPT_CAPS: gst_query_set_accept_caps_result(query, TRUE); return TRUE;
        default: return FALSE;
    }
}

gboolean srcQuery(GstPad*, GstObject*, GstQuery* query) {
    if (GST_QUERY_TYPE(query) == GST_QUERY_SCHEDULING) {
        // Only sequential push mode is offered, so the element does not try to pull from or seek
        // within our pad.
        gst_query_set_scheduling(query, GST_SCHEDULING_FLAG_SEQUENTIAL, 1, -1, 0);
        gst_query_add_scheduling_mode(query, GST_PAD_MODE_PUSH);
        return TRUE;
    }
    return FALSE;
}

void pushSegment(GstPad* src, ElementDriver::SegmentFormat format, int64_t start) {
    GstSegment segment;
    gst_segment_init(&segment, format == ElementDriver::SegmentFormat::Bytes ? GST_FORMAT_BYTES : GST_FORMAT_TIME);
    // A start of 0 or less leaves the fresh segment as initialised.
    if (start > 0) {
        segment.start = guint64(start);
        segment.position = guint64(start);
        segment.time = guint64(start);
    }
    gst_pad_push_event(src, gst_event_new_segment(&segment));
}

}  // namespace

std::unique_ptr<ElementDriver> ElementDriver::create(const std::string& factory, _GstCaps* inputCaps,
                                                     SegmentFormat format) {
    ensureGstreamer();
    GstElement* element = gst_element_factory_make(factory.c_str(), nullptr);
    if (!element) {
        // The caps are released even on failure, keeping the rule that they are always taken.
        if (inputCaps) gst_caps_unref(inputCaps);
        return nullptr;
    }
    return create(element, inputCaps, format);
}

std::unique_ptr<ElementDriver> ElementDriver::create(_GstElement* element, _GstCaps* inputCaps, SegmentFormat format) {
    ensureGstreamer();
    std::unique_ptr<ElementDriver> driver(new ElementDriver);
    // Takes a floating reference as the driver's own, or adds one to an element that is not
    // floating; the destructor releases it.
    gst_object_ref_sink(element);
    // On failure the driver is destroyed here, and its destructor stops the element and releases
    // the pads and the element.
    if (!driver->setUp(element, inputCaps, format)) return nullptr;
    return driver;
}

bool ElementDriver::setUp(_GstElement* element, _GstCaps* inputCaps, SegmentFormat format) {
    element_ = element;
    format_ = format;
    shared_ = std::make_shared<Shared>();
    // libav's demuxers read on a task of their own; every other element we drive works in place.
    GstElementFactory* factory = gst_element_get_factory(element_);
    // Decides whether waitForEndOfStream waits at all: a factory named "avdemux_mov" gives true,
    // any name without that prefix false.
    ownThread_ = factory && g_str_has_prefix(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "avdemux_");
    src_ = GST_PAD(gst_object_ref_sink(gst_pad_new("pf_src", GST_PAD_SRC)));
    sink_ = GST_PAD(gst_object_ref_sink(gst_pad_new("pf_sink", GST_PAD_SINK)));
    // Lets the static callbacks find Shared; the raw pointer stays valid while shared_ holds the
    // block.
    gst_pad_set_element_private(sink_, shared_.get());
    gst_pad_set_chain_function(sink_, sinkChain);
    gst_pad_set_event_function(sink_, sinkEvent);
    gst_pad_set_query_function(sink_, sinkQuery);
    gst_pad_set_query_function(src_, srcQuery);
    // Pads are activated before any link or push, since an inactive pad refuses data.
    gst_pad_set_active(src_, TRUE);
    gst_pad_set_active(sink_, TRUE);

    GstPad* elementSink = gst_element_get_static_pad(element_, "sink");
    // Fails when the element has no static "sink" pad or the link is refused.
    const bool linked = elementSink && gst_pad_link(src_, elementSink) == GST_PAD_LINK_OK;
    if (elementSink) gst_object_unref(elementSink);
    if (!linked) {
        if (inputCaps) gst_caps_unref(inputCaps);
        return false;
    }
    if (GstPad* elementSrc = gst_element_get_static_pad(element_, "src")) {
        gst_pad_link(elementSrc, sink_);
        gst_object_unref(elementSrc);
    } else {
        // Demuxers make their output pads once they know the stream; the first one is ours.
        padAddedHandler_ =
            g_signal_connect(element_, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer self) {
                                 // Captures the driver; the destructor disconnects the handler
                                 // before the element is released.
                                 static_cast<ElementDriver*>(self)->linkOutput(pad);
                             }),
                             this);
    }
    if (gst_element_set_state(element_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        if (inputCaps) gst_caps_unref(inputCaps);
        return false;
    }
    // Stream-start, then caps, then segment must precede the first buffer.
    gst_pad_push_event(src_, gst_event_new_stream_start("pf"));
    if (inputCaps) {
        // The event holds its own reference to the caps, so the taken one is released after the
        // push.
        gst_pad_push_event(src_, gst_event_new_caps(inputCaps));
        gst_caps_unref(inputCaps);
    }
    pushSegment(src_, format_, 0);
    return true;
}

void ElementDriver::linkOutput(_GstPad* pad) {
    // Only the first audio pad is linked; pads added after that are left alone.
    if (gst_pad_is_linked(sink_)) return;
    // The pad's caps decide when it has any, else its name: a pad named "video_0" without caps is
    // skipped.
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        const bool audio = g_str_has_prefix(name, "audio/");
        gst_caps_unref(caps);
        if (!audio) return;
    } else if (!g_str_has_prefix(GST_PAD_NAME(pad), "audio")) {
        return;
    }
    gst_pad_link(pad, sink_);
}

ElementDriver::~ElementDriver() {
    if (element_) {
        if (padAddedHandler_) g_signal_handler_disconnect(element_, padAddedHandler_);
        // The element is stopped before our pads are deactivated and released, so no streaming
        // thread pushes into them during teardown.
        gst_element_set_state(element_, GST_STATE_NULL);
    }
    if (src_) {
        gst_pad_set_active(src_, FALSE);
        gst_object_unref(src_);
    }
    if (sink_) {
        gst_pad_set_active(sink_, FALSE);
        gst_object_unref(sink_);
    }
    if (element_) gst_object_unref(element_);
}

int ElementDriver::push(_GstBuffer* buffer) { return int(gst_pad_push(src_, buffer)); }

int ElementDriver::pushBytes(const uint8_t* bytes, size_t size, int64_t offset) {
    // The bytes are copied, so the caller may reuse them; the offset lets the element know where
    // in the input they belong.
    GstBuffer* buffer = gst_buffer_new_memdup(bytes, size);
    GST_BUFFER_OFFSET(buffer) = guint64(offset);
    return push(buffer);
}

void ElementDriver::pushEndOfStream() { gst_pad_push_event(src_, gst_event_new_eos()); }

bool ElementDriver::waitForEndOfStream(double seconds) {
    std::unique_lock lock(shared_->mutex);
    // In place, the end has been passed on by the time the push returned, or it never will be;
    // waiting longer would only hold the caller.
    if (!ownThread_) return shared_->eos;
    // The predicate's value is returned, so a time-out before the end of stream answers false.
    return shared_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return shared_->eos; });
}

bool ElementDriver::sawEndOfStream() {
    std::lock_guard lock(shared_->mutex);
    return shared_->eos;
}

void ElementDriver::flush(int64_t segmentStart) {
    // The flush with time reset clears what the element holds; then our own list and end-of-stream
    // flag are emptied so nothing from before the flush is handed out.
    gst_pad_push_event(src_, gst_event_new_flush_start());
    gst_pad_push_event(src_, gst_event_new_flush_stop(TRUE));
    {
        std::lock_guard lock(shared_->mutex);
        for (GstBuffer* b : shared_->output) gst_buffer_unref(b);
        shared_->output.clear();
        shared_->eos = false;
    }
    // A flush ends the old segment, so a new one must follow before more data.
    pushSegment(src_, format_, segmentStart);
}

std::vector<_GstBuffer*> ElementDriver::takeOutput() {
    std::lock_guard lock(shared_->mutex);
    std::vector<GstBuffer*> out;
    // Swapping leaves the shared list empty and gives the buffers' ownership to the caller.
    out.swap(shared_->output);
    return out;
}

_GstCaps* ElementDriver::outputCaps() {
    std::lock_guard lock(shared_->mutex);
    // A new reference, so the caller's caps outlive a later caps event that replaces the shared
    // ones.
    return shared_->caps ? gst_caps_ref(shared_->caps) : nullptr;
}

}  // namespace pf::media
