/*
 * Drives text fields, a text view and the window's keyboard through the UI driver, checking the
 * order of delegate callbacks, control events and keyboard notifications. DigitsOnly and the Log
 * structs veto edits and record each request, so the tests compare the resulting text with the
 * logged requests. KeyboardLog subscribes to the default notification center when it is
 * constructed and records every keyboard notification with its begin frame, end frame and
 * duration. Form sets up two fields in a window, with only the phone field having the delegate.
 */
#include <gtest/gtest.h>

#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/Button.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/TextField.h"
#include "pf/ui/TextView.h"

using pf::Keyboard;
using pf::make;
using pf::Range;
using pf::Rect;
using pf::TextField;

namespace {

// A login screen's delegate: phone numbers only, at most 11 digits.
struct DigitsOnly : pf::Object, pf::TextFieldDelegate {
    std::vector<std::string> log;
    bool allowBegin = true, allowEnd = true, allowReturn = true;
    bool textFieldShouldBeginEditing(TextField&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override {
        log.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    bool textFieldShouldChangeCharacters(TextField& f, Range r, const std::string& s) override {
        // Each request is logged before it is judged, so vetoed edits still show up in the log.
        log.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'");
        for (char c : s)
            if (c < '0' || c > '9') return false;
        // Lengths are counted in UTF-16 units, and the replaced range is subtracted first. With
        // "13800112345" (11 units), replacing (0,3) with "139" gives 11 − 3 + 3 = 11, which is
        // allowed; appending "6" gives 12, which is refused.
        return pf::text::utf16Length(f.text()) - r.length + pf::text::utf16Length(s) <= 11;
    }
    void textFieldDidChange(TextField&) override { log.push_back("didChange"); }
    bool textFieldShouldReturn(TextField&) override {
        log.push_back("shouldReturn");
        return allowReturn;
    }
};

// Every keyboard notification, with its frames.
struct KeyboardLog {
    struct Entry {
        std::string name;
        Rect begin, end;
        double duration;
    };
    std::vector<Entry> entries;
    std::vector<pf::Ref<pf::Object>> tokens;
    KeyboardLog() {
        for (const char* n : {Keyboard::WillShowNotification, Keyboard::DidShowNotification,
                              Keyboard::WillHideNotification, Keyboard::DidHideNotification,
                              Keyboard::WillChangeFrameNotification, Keyboard::DidChangeFrameNotification}) {
            tokens.push_back(
                pf::NotificationCenter::defaultCenter().addObserverForName(n, {}, [this](const pf::Notification& note) {
                    const auto& info = note.userInfo();
                    // Every keyboard notification is expected to carry both frames and a duration
                    // in its user info.
                    entries.push_back({note.name(), Keyboard::frameFromValue(info[Keyboard::FrameBeginUserInfoKey]),
                                       Keyboard::frameFromValue(info[Keyboard::FrameEndUserInfoKey]),
                                       info[Keyboard::AnimationDurationUserInfoKey].doubleValue()});
                }));
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : entries) out.push_back(e.name);
        return out;
    }
};

struct Form {
    pftest::UiDriver ui;
    // Both fields are 40 points high, 50 points apart, in a window that has no other content.
    pf::Ref<TextField> phone = make<TextField>(Rect(20, 100, 280, 40));
    pf::Ref<TextField> password = make<TextField>(Rect(20, 150, 280, 40));
    pf::Ref<DigitsOnly> delegate = make<DigitsOnly>();
    Form() {
        phone->setPlaceholder("手机号");
        password->setPlaceholder("密码");
        password->setSecureTextEntry(true);
        phone->setDelegate(delegate);
        ui.window().addSubview(phone);
        ui.window().addSubview(password);
    }
};

}  // namespace

TEST(TextField, TapBeginsEditingAndTypingGoesThroughTheDelegate) {
    Form f;
    // typeText reports false when no view is first responder to take the text.
    EXPECT_FALSE(f.ui.typeText("1"));  // nobody is first responder
    f.ui.tap(f.ui.findByText("手机号"));
    EXPECT_TRUE(f.phone->isFirstResponder());
    EXPECT_TRUE(f.phone->isEditing());
    EXPECT_TRUE(f.ui.typeText("138"));
    // The delegate is asked and says no: a "change" entry is logged with no "didChange" after it.
    EXPECT_TRUE(f.ui.typeText("abc"));  // vetoed
    EXPECT_TRUE(f.ui.typeText("0013"));
    EXPECT_EQ(f.phone->text(), "1380013");
    f.ui.deleteBackward();
    EXPECT_EQ(f.phone->text(), "138001");
    // deleteBackward reaches the delegate as a one-character range replaced by an empty string.
    EXPECT_EQ(f.delegate->log,
              (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 '138'", "didChange", "change 3,0 'abc'",
                                        "change 3,0 '0013'", "didChange", "change 6,1 ''", "didChange"}));
    // The length limit: replacing the selection counts what it removes.
    f.ui.typeText("12345");
    EXPECT_EQ(f.phone->text(), "13800112345");
    // This would make 12 digits, so the text stays as it was.
    f.ui.typeText("6");
    EXPECT_EQ(f.phone->text(), "13800112345");
    f.phone->setSelectedRange(Range(0, 3));
    f.ui.typeText("139");
    EXPECT_EQ(f.phone->text(), "13900112345");
    // The caret ends up right after the replacement, with nothing selected.
    EXPECT_EQ(f.phone->selectedRange(), Range(3, 0));
}

TEST(TextField, DelegateCanRefuseToBeginOrEnd) {
    Form f;
    f.delegate->allowBegin = false;
    f.ui.tap(f.phone);
    EXPECT_FALSE(f.phone->isFirstResponder());
    EXPECT_FALSE(f.ui.window().keyboard().isVisible());
    f.delegate->allowBegin = true;
    f.ui.tap(f.phone);
    f.delegate->allowEnd = false;
    // Focus cannot move away while the delegate refuses to let the phone field end editing.
    f.ui.tap(f.password);
    EXPECT_TRUE(f.phone->isFirstResponder());
    EXPECT_FALSE(f.phone->resignFirstResponder());
    f.delegate->allowEnd = true;
    EXPECT_TRUE(f.phone->resignFirstResponder());
    EXPECT_FALSE(f.phone->isEditing());
    EXPECT_EQ(f.delegate->log.back(), "didEnd");
}

TEST(TextField, EditingEventsAndReturn) {
    Form f;
    struct Target : pf::Object {
        std::vector<std::string> log;
        void began() { log.push_back("began"); }
        void changed() { log.push_back("changed"); }
        void ended() { log.push_back("ended"); }
        void exit() { log.push_back("exit"); }
    };
    auto t = make<Target>();
    f.password->addTarget(pf::Action(t, &Target::began), pf::Control::EditingDidBegin);
    f.password->addTarget(pf::Action(t, &Target::changed), pf::Control::EditingChanged);
    f.password->addTarget(pf::Action(t, &Target::ended), pf::Control::EditingDidEnd);
    f.password->addTarget(pf::Action(t, &Target::exit), pf::Control::EditingDidEndOnExit);
    f.ui.tap(f.password);
    f.ui.typeText("pw");
    // The secure field displays one mask character for each typed character, while text() keeps
    // the real characters.
    EXPECT_EQ(f.password->displayedText(), "\u25CF\u25CF");
    f.ui.pressReturn();  // a target for "end on exit" makes return close the keyboard
    // The exit event fires before the field resigns, which is why "exit" comes before "ended".
    EXPECT_EQ(t->log, (std::vector<std::string>{"began", "changed", "exit", "ended"}));
    EXPECT_FALSE(f.password->isFirstResponder());

    // Without such a target, return only asks the delegate.
    f.ui.tap(f.phone);
    // The phone field has no end-on-exit target, and DigitsOnly only logs the return.
    f.ui.pressReturn();
    EXPECT_EQ(f.delegate->log.back(), "shouldReturn");
    EXPECT_TRUE(f.phone->isFirstResponder());
}

TEST(TextField, CompositionIsCommittedThroughTheDelegate) {
    pftest::UiDriver ui;
    auto field = make<TextField>(Rect(20, 100, 280, 40));
    struct Log : pf::Object, pf::TextFieldDelegate {
        std::vector<std::string> changes;
        bool textFieldShouldChangeCharacters(TextField&, Range r, const std::string& s) override {
            changes.push_back(std::to_string(r.location) + "," + std::to_string(r.length) + " " + s);
            return s != "坏";
        }
    };
    auto log = make<Log>();
    field->setDelegate(log);
    ui.window().addSubview(field);
    ui.tap(field);
    ui.typeText("我说");
    ui.compose("ni");
    EXPECT_EQ(field->text(), "我说ni");
    // Positions are in UTF-16 units: "我说" takes 0 to 2, and the marked text "ni" takes 2 to 4.
    EXPECT_EQ(field->markedTextRange(), Range(2, 2));
    ui.compose("ni'h");
    ui.deleteBackward();  // shortens the composition
    EXPECT_EQ(field->text(), "我说ni'");
    ui.typeText("你好");  // the board's candidate replaces the composition
    EXPECT_EQ(field->text(), "我说你好");
    EXPECT_EQ(field->markedTextRange(), Range::none());
    ui.compose("huai");
    // The veto removes the marked text too, so nothing from this composition stays.
    ui.typeText("坏");  // vetoed: the composition goes, nothing comes in
    EXPECT_EQ(field->text(), "我说你好");
    ui.compose("ma");
    // Committing turns the marked text into ordinary text through the delegate, as an insertion at
    // position 4.
    ui.commitComposition();
    EXPECT_EQ(field->text(), "我说你好ma");
    // Compositions never reach the delegate; commits do, as edits of the text before them.
    EXPECT_EQ(log->changes, (std::vector<std::string>{"0,0 我说", "2,0 你好", "4,0 坏", "4,0 ma"}));
    // Surrogate pairs are deleted whole.
    ui.typeText("😀");
    ui.deleteBackward();
    EXPECT_EQ(field->text(), "我说你好ma");
}

TEST(Keyboard, NotificationsWithFramesAsFocusMoves) {
    Form f;
    KeyboardLog log;
    // Shown is 216 points high at the bottom, 352 = 568 − 216; offscreen is the same frame moved
    // to y = 568.
    const Rect offscreen(0, 568, 320, 216), shown(0, 352, 320, 216);
    f.ui.tap(f.phone);
    EXPECT_TRUE(f.ui.window().keyboard().isVisible());
    EXPECT_EQ(f.ui.window().keyboard().frame(), shown);
    ASSERT_EQ(log.names(),
              (std::vector<std::string>{Keyboard::WillChangeFrameNotification, Keyboard::WillShowNotification}));
    EXPECT_EQ(log.entries[1].begin, offscreen);
    EXPECT_EQ(log.entries[1].end, shown);
    // The slide is announced with a duration of 0.25 s, and the Did notifications wait for it.
    EXPECT_DOUBLE_EQ(log.entries[1].duration, 0.25);
    f.ui.advance(0.25);  // the slide is over
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[3].name, Keyboard::DidShowNotification);
    EXPECT_EQ(log.entries[3].end, shown);

    // To a field with an accessory bar: the keyboard grows by the bar, from where it was.
    auto bar = make<pf::View>(Rect(0, 0, 320, 44));
    f.password->setInputAccessoryView(bar);
    log.entries.clear();
    f.ui.tap(f.password);
    f.ui.advance(0.25);
    // The 44-point bar makes the keyboard 260 high, starting at 568 − 260 = 308.
    const Rect taller(0, 308, 320, 260);
    ASSERT_EQ(log.names(),
              (std::vector<std::string>{Keyboard::WillChangeFrameNotification, Keyboard::WillShowNotification,
                                        Keyboard::DidChangeFrameNotification, Keyboard::DidShowNotification}));
    // Moving focus between fields animates from the frame already shown, not from off screen.
    EXPECT_EQ(log.entries[1].begin, shown);
    EXPECT_EQ(log.entries[1].end, taller);
    EXPECT_EQ(bar->superview(), f.ui.window().keyboard().hostView());
    // The bar sits at the top of the keyboard in window coordinates.
    EXPECT_EQ(bar->convertRect(bar->bounds(), nullptr), Rect(0, 308, 320, 44));

    // Leaving every field hides it.
    log.entries.clear();
    f.ui.window().endEditing(true);
    ASSERT_EQ(log.names(),
              (std::vector<std::string>{Keyboard::WillChangeFrameNotification, Keyboard::WillHideNotification}));
    EXPECT_EQ(log.entries[1].begin, taller);
    // It hides at its current 260-point height, moved down to y = 568.
    EXPECT_EQ(log.entries[1].end, Rect(0, 568, 320, 260));
    f.ui.advance(0.25);
    EXPECT_EQ(log.entries.back().name, Keyboard::DidHideNotification);
    EXPECT_FALSE(f.ui.window().keyboard().isVisible());
}

TEST(Keyboard, InputViewReplacesTheBoardAndTakesTouches) {
    Form f;
    struct Picker : pf::View {
        using View::View;
        int touches = 0;
        void touchesBegan(const pf::TouchSet&, const pf::Event&) override { ++touches; }
    };
    auto picker = make<Picker>(Rect(0, 0, 320, 180));
    f.phone->setInputView(picker);
    f.ui.tap(f.phone);
    // The input view sets the keyboard's height: 568 − 180 = 388.
    EXPECT_EQ(f.ui.window().keyboard().frame(), Rect(0, 388, 320, 180));
    EXPECT_EQ(f.ui.window().keyboard().boardView(), picker);
    // y = 450 is inside the picker, which receives the touch while focus stays on the field.
    f.ui.tapAt({160, 450});
    EXPECT_EQ(picker->touches, 1);
    EXPECT_TRUE(f.phone->isFirstResponder());
    // Content added later stays under the keyboard.
    auto late = make<pf::View>(Rect(0, 0, 320, 568));
    // A full-screen view added after the keyboard is shown must not cover it.
    f.ui.window().addSubview(late);
    f.ui.tapAt({160, 450});
    EXPECT_EQ(picker->touches, 2);
    f.ui.window().bringSubviewToFront(f.phone);
    // Reordering the window's subviews, even swapping the first and last, still leaves the
    // keyboard in front.
    f.ui.window().exchangeSubviews(0, f.ui.window().subviews().size() - 1);
    f.ui.tapAt({160, 450});
    EXPECT_EQ(picker->touches, 3);
}

TEST(TextView, ReturnTypesALineBreakUnlessTheDelegateSends) {
    pftest::UiDriver ui;
    auto view = make<pf::TextView>(Rect(10, 100, 300, 100));
    view->setPlaceholder("说点什么");
    struct SendOnReturn : pf::Object, pf::TextViewDelegate {
        int sent = 0, changes = 0;
        bool sendMode = false;
        bool textViewShouldChangeText(pf::TextView&, Range, const std::string& s) override {
            if (sendMode && s == "\n") {
                ++sent;
                return false;
            }
            return true;
        }
        void textViewDidChange(pf::TextView&) override { ++changes; }
    };
    auto d = make<SendOnReturn>();
    view->setDelegate(d);
    ui.window().addSubview(view);
    // An empty text view can be found by its placeholder text.
    EXPECT_EQ(ui.findByText("说点什么"), view);
    ui.tap(view);
    ASSERT_TRUE(view->isFirstResponder());
    ui.typeText("第一行");
    ui.pressReturn();
    ui.typeText("第二行");
    EXPECT_EQ(view->text(), "第一行\n第二行");
    float twoLines = view->contentSize().height;
    d->sendMode = true;
    // In send mode the delegate takes the return and vetoes the line break, so the text is
    // unchanged.
    ui.pressReturn();
    EXPECT_EQ(d->sent, 1);
    EXPECT_EQ(view->text(), "第一行\n第二行");
    // Three changes were accepted: two typed lines and one line break; the vetoed return does not
    // count.
    EXPECT_EQ(d->changes, 3);
    EXPECT_GT(twoLines, 2 * pf::Font::systemFont(12).lineHeight());
}

TEST(TextField, OverlayViewsFollowTheirModesAndClearEmpties) {
    pftest::UiDriver ui;
    auto field = make<TextField>(Rect(20, 100, 280, 40));
    auto icon = make<pf::View>(Rect(0, 0, 30, 20));
    field->setLeftView(icon);
    field->setLeftViewMode(TextField::ViewMode::Always);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    struct Refuse : pf::Object, pf::TextFieldDelegate {
        bool allow = false;
        bool textFieldShouldClear(TextField&) override { return allow; }
    };
    auto d = make<Refuse>();
    field->setDelegate(d);
    ui.window().addSubview(field);
    ui.layout();
    EXPECT_EQ(icon->superview(), field);
    // A 20-point icon in a 40-point field is centred vertically, at y = 10.
    EXPECT_EQ(icon->frame(), Rect(0, 10, 30, 20));
    EXPECT_EQ(field->textRectForBounds(field->bounds()).minX(), 30);
    ui.tap(field);
    ui.typeText("搜索词");
    auto clear = field->clearButton();
    ASSERT_EQ(clear->superview(), field);
    // The clear button takes 24 points at the right end of the 280-point field while text is
    // present.
    EXPECT_EQ(field->textRectForBounds(field->bounds()).maxX(), 256);
    ui.tap(clear);
    EXPECT_EQ(field->text(), "搜索词");  // the delegate said no
    d->allow = true;
    ui.tap(clear);
    EXPECT_EQ(field->text(), "");
    // With the field empty, the WhileEditing clear button is removed.
    EXPECT_EQ(clear->superview(), nullptr);  // nothing left to clear
    // Clearing does not end editing.
    EXPECT_TRUE(field->isFirstResponder());
}

TEST(Keyboard, RemovingTheEditingFieldEndsEditingAndHides) {
    Form f;
    f.ui.tap(f.phone);
    ASSERT_TRUE(f.ui.window().keyboard().isVisible());
    // The log is created after the keyboard has appeared, so it only sees the hide.
    KeyboardLog log;
    f.phone->removeFromSuperview();
    EXPECT_FALSE(f.phone->isFirstResponder());
    EXPECT_EQ(f.delegate->log.back(), "didEnd");
    EXPECT_FALSE(f.ui.window().keyboard().isVisible());
    // The hide has only started; DidHide would follow after its animation.
    EXPECT_EQ(log.names().back(), Keyboard::WillHideNotification);
    EXPECT_FALSE(f.ui.typeText("1"));
}

// A field one line high with a longer text: what does not fit stays inside the view, and while
// typing the text moves up so the caret's line is the one in sight.
TEST(TextView, TextTallerThanTheViewStaysInsideAndTheCaretStaysInSight) {
    pftest::UiDriver ui;
    auto box = make<pf::View>(Rect(0, 100, 160, 80));
    box->setBackgroundColor(pf::Color::white());
    auto field = make<pf::TextView>(Rect(10, 10, 120, 24));
    field->setFont(pf::Font::systemFont(14));
    field->setTextContainerInset(pf::EdgeInsets{2, 0, 1, 0});
    box->addSubview(field);
    ui.window().addSubview(box);
    auto inkBelowTheField = [&] {
        // Checks the box at scale 1 for any pixel below the field (rows 35 to 79) that is darker
        // than the white background.
        auto image = box->snapshot(1);
        for (int y = 35; y < 80; ++y)
            for (int x = 0; x < 160; ++x)
                if (image->pixelAt(x, y).r < 200) return true;
        return false;
    };
    auto caretInTheField = [&] {
        // Looks for pixels of exactly this colour inside the field's frame, which covers rows 10
        // to 33 and columns 10 to 129.
        auto image = box->snapshot(1);
        for (int y = 10; y < 34; ++y)
            for (int x = 10; x < 130; ++x)
                if (image->pixelAt(x, y) == pf::Image::Pixel{0, 122, 255, 255}) return true;
        return false;
    };
    ui.tap(field);
    ASSERT_TRUE(field->isFirstResponder());
    ui.typeText("player.one@xinggang.com");
    // A content height above 30 means the text wrapped onto a second line, taller than the
    // 24-point field.
    ASSERT_GT(field->contentSize().height, 30);  // two lines
    EXPECT_FALSE(inkBelowTheField());
    EXPECT_TRUE(caretInTheField());
    field->resignFirstResponder();
    // After editing ends, the text must still be clipped to the field.
    EXPECT_FALSE(inkBelowTheField());
}
