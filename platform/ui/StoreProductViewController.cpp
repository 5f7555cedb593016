/*
 * Turns a numeric product identifier into a store web address, asks the application to open it,
 * and shows that address on a plain page whose button reports to the delegate.
 * loadProductWithParameters stores the address in url_, so a view loaded later shows it too. If
 * the view is already loaded, it also updates the label tagged 1. The completion always runs later
 * on the main run loop, never inside the call.
 */
#include "pf/ui/StoreProductViewController.h"

#include <algorithm>
#include <cctype>

#include "pf/foundation/Url.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Application.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"

namespace pf {

StoreProductViewController::StoreProductViewController() { setTitle("App Store"); }
StoreProductViewController::~StoreProductViewController() = default;

std::string StoreProductViewController::storeURLForIdentifier(const std::string& identifier) {
    return std::string("https://") + kStoreWebHost + "/app/id" + identifier;
}

void StoreProductViewController::loadProductWithParameters(const Dictionary& parameters,
                                                           std::function<void(bool, std::optional<Error>)> completion) {
    std::string id = parameters[StoreProductParameterITunesItemIdentifier].stringValue();
    std::optional<Error> error;
    // Only digits go into the address, so nothing from outside can change it.
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); })) {
        error = Error::withDescription(kErrorDomain, 1, "The product identifier is not valid.");
    } else {
        // url_ is set before opening, so it holds the address even when the open fails with code
        // 2.
        url_ = storeURLForIdentifier(id);
        if (!Application::sharedApplication().openURL(Url(url_)))
            error = Error::withDescription(kErrorDomain, 2, "The store page could not be opened.");
    }
    if (isViewLoaded()) {
        if (auto l = cast<Label>(view()->viewWithTag(1))) l->setText(url_);
    }
    // The lambda holds its own copies of completion and error; loaded is true exactly when no
    // error was set.
    if (completion) RunLoop::main().perform([completion, error] { completion(!error, error); });
}

void StoreProductViewController::loadView() {
    auto v = make<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::white());
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(v);
    auto address = make<Label>(Rect(15, 200, v->bounds().size.width - 30, 60));
    address->setTag(1);
    address->setNumberOfLines(0);
    address->setTextAlignment(TextAlignment::Center);
    address->setText(url_);
    v->addSubview(address);
    auto done = Button::buttonWithType(Button::Type::System);
    done->setTitle("完成", Control::StateNormal);
    done->setFrame({v->bounds().size.width - 80, 20, 70, 44});
    done->addTarget(Action(self<StoreProductViewController>(), &StoreProductViewController::done),
                    Control::TouchUpInside);
    v->addSubview(done);
}

void StoreProductViewController::done() {
    // keep holds a reference so the controller outlives a delegate that dismisses and releases it
    // during the call.
    auto keep = self<StoreProductViewController>();
    if (auto d = storeDelegate_.lock()) d->productViewControllerDidFinish(*this);
}

}  // namespace pf
