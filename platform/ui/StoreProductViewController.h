// The store product page stand-in: loading a product (its numeric store identifier) makes the
// store URL of the product and opens it with the system browser; the page itself only shows
// that address and a done button, which tells the delegate (expected to dismiss it).
//
//   auto store = pf::make<pf::StoreProductViewController>();
//   store->setDelegate(self<AboutScreen>());
//   store->loadProductWithParameters({{pf::StoreProductParameterITunesItemIdentifier, "123456"}},
//                                    [](bool loaded, std::optional<pf::Error>) { ... });
#pragma once

#include <functional>
#include <optional>

#include "pf/foundation/Error.h"
#include "pf/ui/ViewController.h"

namespace pf {

class StoreProductViewController;

inline constexpr char StoreProductParameterITunesItemIdentifier[] = "id";

class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductViewController& controller) {}
};

class StoreProductViewController : public ViewController {
public:
    static constexpr const char* kErrorDomain = "pf.StoreProduct";
    // The host of the store's web pages (product pages, and links that lead to them).
    static constexpr const char* kStoreWebHost = "itunes.apple.com";

    StoreProductViewController();
    ~StoreProductViewController() override;

    // Answers on the main run loop: loaded (and opened), or an error for a missing or
    // non-numeric identifier or a URL the system would not open.
    void loadProductWithParameters(const Dictionary& parameters,
                                   std::function<void(bool loaded, std::optional<Error> error)> completion);
    // The product page's address, once loaded.
    const std::string& productURL() const { return url_; }
    static std::string storeURLForIdentifier(const std::string& identifier);

    void setDelegate(const Weak<StoreProductViewControllerDelegate>& delegate) { storeDelegate_ = delegate; }
    // What the done button does.
    void done();

    void loadView() override;

private:
    std::string url_;
    Weak<StoreProductViewControllerDelegate> storeDelegate_;
};

}  // namespace pf
