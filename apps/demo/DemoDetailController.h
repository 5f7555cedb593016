// The demo's second screen: a text field whose text, on return, is handed to the page below it,
// and a web page whose button calls the application through a refused "k5bridge:" navigation;
// the application then reads the page's message with JavaScript and shows it in an alert.
#pragma once

#include <string>

#include "pf/ui/TextField.h"
#include "pf/ui/ViewController.h"
#include "pf/ui/WebView.h"

class DemoDetailController : public pf::ViewController, public pf::TextFieldDelegate, public pf::WebViewDelegate {
public:
    explicit DemoDetailController(std::string topic);

    void loadView() override;
    void viewDidLoad() override;

    bool textFieldShouldReturn(pf::TextField& field) override;
    bool webViewShouldStartLoadWithRequest(pf::WebView& web, const pf::HttpRequest& request,
                                           pf::WebViewNavigationType type) override;

    const pf::Ref<pf::WebView>& webView() const { return web_; }

private:
    std::string topic_;
    pf::Ref<pf::TextField> field_;
    pf::Ref<pf::WebView> web_;
};
