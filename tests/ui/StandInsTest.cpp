// The stand-ins for the phone's system screens: image picker over the album folder, mail and
// text composers writing to the outbox, the store page opening with the system, and saving
// to the album.
#include <gtest/gtest.h>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/Application.h"
#include "pf/ui/ImagePickerController.h"
#include "pf/ui/MailComposeViewController.h"
#include "pf/ui/MessageComposeViewController.h"
#include "pf/ui/Outbox.h"
#include "pf/ui/PhotoAlbum.h"
#include "pf/ui/TextView.h"
#include "pf/ui/StoreProductViewController.h"

namespace {

// A screen that presents a stand-in and hears back from it, dismissing it as the phone's
// screens do.
class Host : public pf::ViewController,
             public pf::ImagePickerControllerDelegate,
             public pf::MailComposeViewControllerDelegate,
             public pf::MessageComposeViewControllerDelegate,
             public pf::StoreProductViewControllerDelegate {
public:
    // Keeps the info for later checks, logs the pick, and dismisses without animation, as every
    // callback here does.
    void imagePickerControllerDidFinishPickingMedia(pf::ImagePickerController&, const pf::Dictionary& i) override {
        info = i;
        log.push_back("picked");
        dismissViewController(false);
    }
    void imagePickerControllerDidCancel(pf::ImagePickerController&) override {
        log.push_back("cancelled");
        dismissViewController(false);
    }
    void mailComposeControllerDidFinish(pf::MailComposeViewController&, pf::MailComposeResult r,
                                        const std::optional<pf::Error>& e) override {
        // Logs the result as its number, with "!" added when an error came, giving lines such as
        // "mail:3!".
        log.push_back("mail:" + std::to_string(int(r)) + (e ? "!" : ""));
        dismissViewController(false);
    }
    void messageComposeViewControllerDidFinish(pf::MessageComposeViewController&, pf::MessageComposeResult r) override {
        log.push_back("sms:" + std::to_string(int(r)));
        dismissViewController(false);
    }
    void productViewControllerDidFinish(pf::StoreProductViewController&) override {
        log.push_back("store done");
        dismissViewController(false);
    }

    // One line per callback, in order; tests compare the whole vector.
    std::vector<std::string> log;
    // The info from the last pick; empty until something is picked.
    pf::Dictionary info;
};

// The device's picture album and outbox (with the mail composer's list of what it sent), which
// every test of the process shares: empty for a test that counts what lies in them, and empty
// again after it.
struct EmptyDeviceFolders {
    // Emptied both on entry and on exit, so counts start from zero and later tests find nothing
    // left behind.
    EmptyDeviceFolders() { empty(); }
    ~EmptyDeviceFolders() { empty(); }
    // Copying is deleted, so each folder-emptying object runs its constructor and destructor once.
    EmptyDeviceFolders(const EmptyDeviceFolders&) = delete;
    EmptyDeviceFolders& operator=(const EmptyDeviceFolders&) = delete;
    // Removes the album's pictures folder and the outbox folder, then clears the mail composer's
    // list of sent messages.
    static void empty() {
        for (const std::string& folder : {pf::PhotoAlbum::picturesPath(), pf::Outbox::path()})
            pf::FileManager::remove(folder);
        pf::MailComposeViewController::forgetSentMessages();
    }
};

// Writes a 40 by 20 picture whose red value marks it, so a picked image can be identified from one
// pixel.
void writePicture(const std::string& name, uint8_t red) {
    auto png = pf::Image::filled({40, 20}, 1, red, 0, 0)->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(pf::FileManager::writeFile(pf::PhotoAlbum::picturesPath() + "/" + name, *png));
}

TEST(ImagePicker, LibraryIsTheAlbumFolderAndTheCameraIsUnavailable) {
    const EmptyDeviceFolders folders;
    pftest::UiDriver ui;
    // b is written before a, so the order seen later cannot come from writing order.
    writePicture("b.png", 20);
    writePicture("a.png", 10);
    // A file that is not a picture, which the picker must leave out.
    pf::FileManager::writeFile(pf::PhotoAlbum::picturesPath() + "/notes.txt", std::string_view("x"));
    EXPECT_FALSE(pf::ImagePickerController::isSourceTypeAvailable(pf::ImagePickerController::SourceType::Camera));
    EXPECT_TRUE(pf::ImagePickerController::isSourceTypeAvailable(pf::ImagePickerController::SourceType::PhotoLibrary));

    auto host = pf::make<Host>();
    ui.window().setRootViewController(host);
    auto& app = pf::Application::sharedApplication();
    app.setStatusBarStyle(pf::StatusBar::Style::LightContent);
    auto picker = pf::make<pf::ImagePickerController>();
    // Asking for an unavailable source fails and keeps the library source.
    EXPECT_FALSE(picker->setSourceType(pf::ImagePickerController::SourceType::Camera));
    EXPECT_EQ(picker->sourceType(), pf::ImagePickerController::SourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    picker->setDelegate(host);
    ASSERT_TRUE(host->presentViewController(picker, false));
    // Two entries: the text file is left out, and names come sorted, with a first.
    ASSERT_EQ(picker->imagePaths().size(), 2u);
    EXPECT_NE(picker->imagePaths()[0].find("a.png"), std::string::npos);
    // Dark status bar text over the library's light bar, the application's own style after it.
    EXPECT_EQ(app.statusBarStyle(), pf::StatusBar::Style::Default);

    // A tap on the second thumbnail picks b.png.
    ASSERT_TRUE(ui.tap(picker->thumbnailAtIndex(1)));
    EXPECT_EQ(host->log, (std::vector<std::string>{"picked"}));
    auto original = pf::cast<pf::Image>(host->info[pf::ImagePickerControllerOriginalImage].asObject());
    ASSERT_TRUE(original);
    // Red 20 marks b.png.
    EXPECT_EQ(original->pixelAt(0, 0).r, 20);
    auto edited = pf::cast<pf::Image>(host->info[pf::ImagePickerControllerEditedImage].asObject());
    ASSERT_TRUE(edited);
    // Editing crops the 40 by 20 picture to a 20 by 20 square, the size of its shorter side.
    EXPECT_EQ(edited->size(), pf::Size(20, 20));
    EXPECT_EQ(host->info[pf::ImagePickerControllerMediaType].stringValue(), "public.image");
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // Dismissal put back the application's LightContent; it is reset to default next, so later
    // tests start there.
    EXPECT_EQ(app.statusBarStyle(), pf::StatusBar::Style::LightContent);
    app.setStatusBarStyle(pf::StatusBar::Style::Default);

    // The cancel button in the bar.
    auto again = pf::make<pf::ImagePickerController>();
    again->setDelegate(host);
    host->presentViewController(again, false);
    // The cancel button is the right bar item of the picker's top screen, and its view is found
    // through the navigation bar.
    auto cancel =
        again->navigationBar()->viewForItem(again->topViewController()->navigationItem()->rightBarButtonItem().get());
    ASSERT_TRUE(ui.tap(cancel));
    EXPECT_EQ(host->log.back(), "cancelled");
    // Cancelling also dismissed the picker.
    EXPECT_FALSE(again->isViewInWindow());
}

TEST(MailComposer, SendWritesTheOutboxAndReportsSent) {
    const EmptyDeviceFolders folders;
    pftest::UiDriver ui;
    auto host = pf::make<Host>();
    ui.window().setRootViewController(host);
    auto mail = pf::make<pf::MailComposeViewController>();
    ASSERT_TRUE(pf::MailComposeViewController::canSendMail());
    mail->setToRecipients({"feedback@example.org"});
    mail->setSubject("意见反馈");
    // true marks the body as HTML, which the outbox file records as isHTML.
    mail->setMessageBody("<b>hi</b>", true);
    mail->addAttachmentData(pf::Data::fromString("log line"), "text/plain", "log.txt");
    mail->setMailComposeDelegate(host);
    host->presentViewController(mail, false);
    ui.layout();
    auto send =
        mail->navigationBar()->viewForItem(mail->topViewController()->navigationItem()->rightBarButtonItem().get());
    ASSERT_TRUE(ui.tap(send));
    // Result 2 is the value reported after a successful send.
    EXPECT_EQ(host->log, (std::vector<std::string>{"mail:2"}));
    ASSERT_EQ(pf::MailComposeViewController::sentMessages().size(), 1u);
    auto files = pf::FileManager::contentsOfDirectory(pf::Outbox::path());
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 1u);
    // Outbox files are numbered per kind from 0001; the emptied folder makes this message the
    // first.
    EXPECT_EQ(files->front(), "mail-0001.json");
    auto json = pf::Json::parse(*pf::FileManager::readFile(pf::Outbox::path() + "/" + files->front()));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["subject"].stringValue(), "意见反馈");
    EXPECT_EQ((*json)["to"][0].stringValue(), "feedback@example.org");
    EXPECT_EQ((*json)["attachments"][0]["fileName"].stringValue(), "log.txt");
    EXPECT_TRUE((*json)["isHTML"].boolValue());
}

// An HTML body shows as a mail program shows it, not as its source; the message keeps the HTML.
TEST(MailComposer, AnHtmlBodyShowsAsText) {
    // No folder fixture is needed, because this test only shows messages and sends nothing.
    pftest::UiDriver ui;
    auto host = pf::make<Host>();
    ui.window().setRootViewController(host);
    const struct {
        const char* body;
        bool isHTML;
        const char* shown;
    } cases[] = {
        {"<div style='x'>推荐你看看：</div><strong>标题</strong><div>a &amp; b &lt;c&gt;</div><br><br><br>全文：<br>"
         "<a href='https://w.example/1'>https://w.example/1</a>",
         true, "推荐你看看：\n标题\na & b <c>\n\n全文：\nhttps://w.example/1"},
        {"<b>plain</b>", false, "<b>plain</b>"},
    };
    // Each case presents a new composer, finds its text view, and dismisses it before the next
    // case.
    for (const auto& c : cases) {
        auto mail = pf::make<pf::MailComposeViewController>();
        mail->setMessageBody(c.body, c.isHTML);
        host->presentViewController(mail, false);
        ui.layout();
        pf::Ref<pf::TextView> text;
        // The shown body is the last text view among the top screen's direct subviews.
        for (const auto& v : mail->topViewController()->view()->subviews())
            if (auto t = std::dynamic_pointer_cast<pf::TextView>(v)) text = t;
        ASSERT_TRUE(text);
        // For HTML, block elements and br tags become line breaks, entities are decoded and links
        // show as their text; a plain body shows as given.
        EXPECT_EQ(text->text(), c.shown);
        // The message keeps the body exactly as it was set.
        EXPECT_EQ(mail->message().body, c.body);
        host->dismissViewController(false);
        ui.layout();
    }
}

TEST(MailComposer, HostSenderFailureAndCancel) {
    pftest::UiDriver ui;
    auto host = pf::make<Host>();
    ui.window().setRootViewController(host);
    // The sender fails with code 5 in the "mail" domain, and the composer reports result 3 with
    // that error.
    pf::MailComposeViewController::setSender([](const pf::MailComposeViewController::Message&, pf::Error* e) {
        *e = pf::Error("mail", 5);
        return false;
    });
    auto mail = pf::make<pf::MailComposeViewController>();
    mail->setMailComposeDelegate(host);
    host->presentViewController(mail, false);
    mail->send();
    // A second send after the first has finished reports nothing more.
    mail->send();  // once only
    // Cleared so that later composers do not use the failing sender.
    pf::MailComposeViewController::setSender(nullptr);
    auto other = pf::make<pf::MailComposeViewController>();
    other->setMailComposeDelegate(host);
    host->presentViewController(other, false);
    // Cancel reports result 0 with no error.
    other->cancel();
    EXPECT_EQ(host->log, (std::vector<std::string>{"mail:3!", "mail:0"}));
    // A failed send adds nothing to the sent messages.
    EXPECT_TRUE(pf::MailComposeViewController::sentMessages().empty());
}

TEST(MessageComposer, SendWritesTheOutbox) {
    const EmptyDeviceFolders folders;
    pftest::UiDriver ui;
    auto host = pf::make<Host>();
    ui.window().setRootViewController(host);
    auto sms = pf::make<pf::MessageComposeViewController>();
    sms->setRecipients({"10086"});
    sms->setBody("邀请你加入");
    sms->setMessageComposeDelegate(host);
    host->presentViewController(sms, false);
    sms->send();
    // Result 1 is reported once the message is written to the outbox.
    EXPECT_EQ(host->log, (std::vector<std::string>{"sms:1"}));
    auto json = pf::Json::parse(*pf::FileManager::readFile(pf::Outbox::path() + "/sms-0001.json"));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["recipients"][0].stringValue(), "10086");
    EXPECT_EQ((*json)["body"].stringValue(), "邀请你加入");
}

TEST(StoreProduct, OpensTheStorePageWithTheSystem) {
    pftest::UiDriver ui;
    std::vector<std::string> opened;
    // Records every opened URL and reports success, so the test sees what would be opened.
    pf::Application::sharedApplication().setURLOpener([&](const pf::Url& u) {
        opened.push_back(u.absoluteString());
        return true;
    });
    auto host = pf::make<Host>();
    ui.window().setRootViewController(host);
    auto store = pf::make<pf::StoreProductViewController>();
    store->setDelegate(host);
    std::vector<std::string> results;
    auto record = [&](bool loaded, std::optional<pf::Error> e) {
        // Logs "loaded", or "error" with the code, using 0 when no error object came.
        results.push_back(loaded ? "loaded" : "error " + std::to_string(e ? e->code() : 0));
    };
    store->loadProductWithParameters({{pf::StoreProductParameterITunesItemIdentifier, "12345"}}, record);
    // An identifier containing a path is refused with code 1, as is a missing identifier; neither
    // opens anything.
    store->loadProductWithParameters({{pf::StoreProductParameterITunesItemIdentifier, "1/../x"}}, record);
    store->loadProductWithParameters({}, record);
    // Load answers arrive through the run loop, so it is drained before checking.
    pftest::drainRunLoop();
    EXPECT_EQ(results, (std::vector<std::string>{"loaded", "error 1", "error 1"}));
    // Only the accepted identifier opened a page, and that page's address is built from it.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://itunes.apple.com/app/id12345"}));
    host->presentViewController(store, false);
    // done tells the delegate, whose callback dismisses the controller.
    store->done();
    EXPECT_EQ(host->log, (std::vector<std::string>{"store done"}));
}

TEST(PhotoAlbum, SavingWritesNumberedPicturesAndAnswersLater) {
    const EmptyDeviceFolders folders;
    pftest::ManualClockFixture clock;
    auto image = pf::Image::filled({10, 10}, 1, 200, 100, 50);
    std::vector<std::string> answers;
    // The saved path comes back at once; the answer comes only later, through the run loop.
    auto first = pf::PhotoAlbum::saveImage(
        *image, [&](std::optional<pf::Error> e) { answers.push_back(e ? "error" : "saved"); });
    // The second save has no callback, so only one answer arrives.
    auto second = pf::PhotoAlbum::saveImage(*image);
    EXPECT_TRUE(answers.empty());
    pftest::drainRunLoop();
    EXPECT_EQ(answers, (std::vector<std::string>{"saved"}));
    // Pictures are numbered in save order from 0001 in the emptied folder.
    EXPECT_NE(first.find("/Pictures/IMG_0001.JPG"), std::string::npos);
    EXPECT_NE(second.find("/Pictures/IMG_0002.JPG"), std::string::npos);
    auto back = pf::Image::fromFile(first);
    ASSERT_TRUE(back);
    // The picture is saved as JPEG, so the red read back may drift a little; a tolerance of 6
    // allows for that.
    EXPECT_NEAR(back->pixelAt(5, 5).r, 200, 6);
    // Both saves are listed in the album.
    EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), 2u);
}

}  // namespace
