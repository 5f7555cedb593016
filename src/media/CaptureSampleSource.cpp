/*
 * Puts the platform microphone capture behind the recorder's input interface and makes it
 * AQRecorder's default input.
 */
#include "media/CaptureSampleSource.h"

#include "media/AQRecorder.h"

CaptureSampleSource::CaptureSampleSource() = default;

CaptureSampleSource::CaptureSampleSource(pf::AudioCaptureSource::Input input) : capture_(input) {}

void CaptureSampleSource::install() {
    AQRecorder::setDefaultInputFactory([] { return std::make_shared<CaptureSampleSource>(); });
}
