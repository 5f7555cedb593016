/*
 * Shows the file log. readLog loads log.txt from the log directory in one piece, and viewDidLoad
 * puts the text into a text view inside a scroll view. fitContent then sizes both to the text's
 * content size, once at load and again each time the text view reports a new size.
 */
#include "app/screens/JVLogViewerViewController.h"

#include <fstream>
#include <sstream>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/UINavigationItemJV.h"

std::optional<std::string> JVLogViewerViewController::readLog() {
    const std::string path = pf::joinPath(ZVLogDirectory(), "log.txt");
    // Binary mode reads the bytes unchanged. A missing or unreadable file gives nullopt, and the
    // screen stays empty.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    // A line cut inside a character (the logger's roll-over, a crash) costs that character only.
    return pf::text::validUtf8(s.str());
}

// ---- Layout ---------------------------------------------------------------------------------------

void JVLogViewerViewController::loadView() {
    auto root = pf::make<pf::View>(pf::Rect(0, 0, 320, pf::Screen::main().bounds().size.height - 64));
    scrollView_ = pf::make<pf::ScrollView>(root->bounds());
    scrollView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    scrollView_->setBackgroundColor(pf::Color::white());
    logTextView_ = pf::make<pf::TextView>(pf::Rect(0, 0, root->bounds().size.width, root->bounds().size.height));
    logTextView_->setLaysOutParagraphsLazily(true);
    logTextView_->setFont(pf::Font::systemFont(12));
    scrollView_->addSubview(logTextView_);
    root->addSubview(scrollView_);
    setView(root);
}

void JVLogViewerViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    // The standard back button is hidden in favour of the custom one set below.
    navigationItem()->setHidesBackButton(true);
    JV::setCustomTitle(*navigationItem(), "文件日志");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVLogViewerViewController>(),
                                                              &JVLogViewerViewController::backButtonPressed));
    if (auto log = readLog()) logTextView_->setText(*log);
    // The observer captures a weak reference, so it does not keep the screen alive and does
    // nothing once the screen is gone.
    logTextView_->setContentSizeObserver(
        [weak = pf::Weak<JVLogViewerViewController>(self<JVLogViewerViewController>())](pf::Size) {
            if (auto me = weak.lock()) me->fitContent();
        });
    fitContent();
}

void JVLogViewerViewController::fitContent() {
    const pf::Size visible = scrollView_->bounds().size;
    pf::Size content = logTextView_->contentSize();
    // The text view is never shorter than the visible area. For example, a 200-point log in a
    // 504-point scroll view gets height 504, so it fills the screen and nothing scrolls.
    content.height = std::max(content.height, visible.height);
    logTextView_->setFrame(pf::Rect(0, 0, visible.width, content.height));
    scrollView_->setContentSize(pf::Size(visible.width, content.height));
}

void JVLogViewerViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
