#include "ui/JVPlayBarView.h"

#include "pf/foundation/ClassRegistry.h"

pf::Ref<JVPlayBarView> JVPlayBarView::make() {
    auto bar = std::dynamic_pointer_cast<JVPlayBarView>(pf::ClassRegistry::create(kClassName));
    // A half-built bar would be driven through missing parts.
    if (!bar || !bar->contentBar() || !bar->titleLabel() || !bar->playButton() || !bar->pauseButton() ||
        !bar->stopButton() || !bar->pausedImageView() || !bar->playingImageView())
        return nullptr;
    return bar;
}
