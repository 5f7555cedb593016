/*
 * Builds the detail screen and carries messages both ways between its text field and an inline web
 * page. loadView makes a gray root the size of the main screen, and viewDidLoad lays out the
 * heading, field and web view from that root's bounds, so loadView must run first. The controller
 * acts as delegate of both the field and the web view. Pressing return sends the field's text into
 * the page. The page calls back by navigating to a bridge URL, which the controller refuses before
 * reading the page's message into an alert.
 */
#include "DemoDetailController.h"

#include "pf/foundation/Json.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"

namespace {

constexpr const char* kBridgeScheme = "k5bridge:";

// The K5 object's two functions are called by name from the controller; renaming either breaks
// those calls.
constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<style>
  body { font-family: "Noto Sans CJK SC", sans-serif; margin: 12px; color: #333; background: #fff8f0; }
  h1 { font-size: 18px; color: #ff6600; margin: 0 0 8px; }
  p { font-size: 14px; line-height: 1.5; }
  #greeting { padding: 8px; background: #fff; border-radius: 6px; border: 1px solid #ffd0a8; }
  button { font-size: 15px; padding: 8px 16px; border: 0; border-radius: 6px; background: #ff6600; color: #fff; }
</style></head>
<body>
  <h1>网页工具</h1>
  <p>这是一个真实的网页。按下按钮时，页面通过 k5bridge: 链接呼叫应用，应用拒绝这次跳转，再用 JavaScript 读取页面的消息。</p>
  <p id="greeting">在上面的输入框里写点什么，按回车发送到这里。</p>
  <button onclick="location.href='k5bridge://message'">告诉应用</button>
  <script>
    var K5 = {
      message: function () { return '来自网页的问候：' + document.getElementById('greeting').textContent; },
      setGreeting: function (text) { document.getElementById('greeting').textContent = '应用说：' + text; return 'ok'; }
    };
  </script>
</body></html>)";

}  // namespace

DemoDetailController::DemoDetailController(std::string topic) : topic_(std::move(topic)) {}

void DemoDetailController::loadView() {
    auto root = pf::make<pf::View>(pf::Screen::main().bounds());
    root->setBackgroundColor(pf::Color::rgb(242, 242, 242));
    setView(root);
}

void DemoDetailController::viewDidLoad() {
    setTitle("详情");
    auto root = view();
    // Read once; the autoresizing masks keep each subview following later width changes.
    const float width = root->bounds().size.width;

    auto heading = pf::make<pf::Label>(pf::Rect(12, 8, width - 24, 24));
    heading->setText(topic_);
    heading->setFont(pf::Font::boldSystemFont(16));
    heading->setAutoresizingMask(pf::View::FlexibleWidth);
    root->addSubview(heading);

    field_ = pf::make<pf::TextField>(pf::Rect(12, 38, width - 24, 34));
    field_->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
    field_->setPlaceholder("写点什么发给网页…");
    field_->setReturnKeyType(pf::ReturnKeyType::Send);
    field_->setAutoresizingMask(pf::View::FlexibleWidth);
    field_->setDelegate(self<DemoDetailController>());
    root->addSubview(field_);

    // Starts 10 points below the field, which spans y 38 to 72, and takes the rest of the root's
    // height.
    web_ = pf::make<pf::WebView>(pf::Rect(0, 82, width, root->bounds().size.height - 82));
    web_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    web_->setDelegate(self<DemoDetailController>());
    web_->loadHTMLString(kPage, "https://demo.k5.local/tool.html");
    root->addSubview(web_);
}

bool DemoDetailController::textFieldShouldReturn(pf::TextField& field) {
    // Values go into JavaScript only as string literals.
    std::string literal;
    // Example: the text hi becomes K5.setGreeting("hi").
    pf::Json::appendQuoted(literal, field.text());
    web_->stringByEvaluatingJavaScriptFromString("K5.setGreeting(" + literal + ")");
    field.resignFirstResponder();
    return false;
}

bool DemoDetailController::webViewShouldStartLoadWithRequest(pf::WebView& web, const pf::HttpRequest& request,
                                                             pf::WebViewNavigationType) {
    // rfind from position 0 is a starts-with test: the bridge URL yields 0 and is handled here,
    // while any other URL, such as the page's own load, yields npos and proceeds.
    if (request.url().rfind(kBridgeScheme, 0) != 0) return true;
    const std::string message = web.stringByEvaluatingJavaScriptFromString("K5.message()");
    auto alert = pf::make<pf::AlertView>("网页呼叫", message, pf::Weak<pf::AlertViewDelegate>(), "好",
                                         std::vector<std::string>{});
    alert->show();
    // Refusing the navigation keeps the page loaded, so its greeting and K5 stay available for
    // later calls.
    return false;
}
