// A tool page run in a real script engine (JavaScriptCore) behind the headless web view: the
// scripts its "index.html" names (files of its folder, and inline ones, in order) run against a
// small stand-in of the document that keeps what they write into elements by id, and the page's
// location changes become the navigations the scripted web view reports to its delegate. So a
// downloaded tool's own bridge script and page talk to the application as in a browser.
//
//   pftest::ToolPageEngine page(installedFolder);
//   page.define(pf::Url::fileUrl(installedFolder + "/index.html").absoluteString());
//   ... open the tool, run the loop ...
//   EXPECT_EQ(page.className("answer-getJovaInfo"), "ok");
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pftest {

class ToolPageEngine {
public:
    explicit ToolPageEngine(std::string folder);
    ~ToolPageEngine();
    ToolPageEngine(const ToolPageEngine&) = delete;
    ToolPageEngine& operator=(const ToolPageEngine&) = delete;

    // Describes the page at `url` to the scripted web view backend (until clearPages()).
    void define(const std::string& url);
    // Runs a script in the page directly; its result as text. What the page does on a tap goes
    // through the web view instead (stringByEvaluatingJavaScriptFromString), which also takes
    // the navigations the script starts.
    std::string run(const std::string& script);
    // What the page wrote: the text of an element's last child (the answer of a probe row), the
    // element's own text, and its class.
    std::string answerText(const std::string& id);
    std::string text(const std::string& id);
    std::string className(const std::string& id);
    // Every exception a script raised, with its message.
    const std::vector<std::string>& errors() const;
    // Every URL the page loaded since it was defined, in order.
    const std::vector<std::string>& signals() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace pftest
