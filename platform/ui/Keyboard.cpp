/*
 * Runs the window's keyboard: a first responder that edits text or has an input view shows it,
 * otherwise it hides. show fills a host view with the accessory on top and the board below, places
 * it at the window's bottom and updates frame_; hide empties and hides it below the screen. Both
 * repaint the old and new areas and call post, which sends the will- notifications at once and the
 * did- ones from a timer after the animation duration. The typing calls forward to the first
 * responder when it is a TextInput.
 */
#include "pf/ui/Keyboard.h"

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Responder.h"
#include "pf/ui/View.h"
#include "pf/ui/Window.h"

namespace pf {

namespace {

// The system board: rows of keys, drawn so screenshots show where the keyboard is.
class SystemBoardView : public View {
public:
    SystemBoardView() { setBackgroundColor(Color::rgb(209, 213, 219)); }

    // Three centred letter rows and a wide bar beneath; rows sit at y 10, 64 and 118, the bar at
    // 172, ending at 211 within 216.
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const float keyW = 26, keyH = 39, gap = 6, top = 10;
        Font font = Font::systemFont(20);
        for (int r = 0; r < 3; ++r) {
            std::string keys = rows[r];
            // Ten keys: 10 × 26 + 9 × 6 = 314, leaving x = 3 on a 320-wide board.
            float rowW = keys.size() * keyW + (keys.size() - 1) * gap;
            float x = (bounds().size.width - rowW) / 2, y = top + r * (keyH + 15);
            for (char k : keys) {
                ctx.setFillColor(Color::white());
                ctx.beginPath();
                ctx.addRoundedRect({x, y, keyW, keyH}, 5);
                ctx.fillPath();
                TextLayout::drawString(ctx, std::string(1, k), font, Color::black(), {x, y + 6, keyW, keyH},
                                       LineBreakMode::Clip, TextAlignment::Center);
                x += keyW + gap;
            }
        }
        float y = top + 3 * (keyH + 15);
        ctx.setFillColor(Color::white());
        ctx.beginPath();
        ctx.addRoundedRect({bounds().size.width / 2 - 90, y, 180, keyH}, 5);
        ctx.fillPath();
    }
};

}  // namespace

Value Keyboard::valueFromFrame(const Rect& f) {
    return Array{Value(f.origin.x), Value(f.origin.y), Value(f.size.width), Value(f.size.height)};
}

Rect Keyboard::frameFromValue(const Value& v) {
    // Expects the four numbers in the order valueFromFrame writes them.
    return {v[0].floatValue(), v[1].floatValue(), v[2].floatValue(), v[3].floatValue()};
}

Keyboard::Keyboard(Window* window) : window_(window) {
    host_ = make<View>();
    systemBoard_ = make<SystemBoardView>();
    Rect b = window_->bounds();
    // Starts hidden just below the window, full width and kHeight tall; the window is kept by
    // plain pointer.
    frame_ = {0, b.size.height, b.size.width, kHeight};
}

Keyboard::~Keyboard() {
    if (didTimer_) didTimer_->invalidate();
}

TextInput* Keyboard::currentInput() const { return dynamic_cast<TextInput*>(window_->firstResponder().get()); }

bool Keyboard::insertText(const std::string& text) {
    // Holds the first responder for the whole call, so it stays alive even if the call changes the
    // first responder.
    auto keep = window_->firstResponder();
    auto* in = currentInput();
    if (!in) return false;
    in->insertText(text);
    return true;
}

bool Keyboard::setMarkedText(const std::string& text, Range selected) {
    auto keep = window_->firstResponder();
    auto* in = currentInput();
    if (!in) return false;
    in->setMarkedText(text, selected);
    return true;
}

bool Keyboard::unmarkText() {
    auto keep = window_->firstResponder();
    auto* in = currentInput();
    if (!in) return false;
    in->unmarkText();
    return true;
}

bool Keyboard::deleteBackward() {
    auto keep = window_->firstResponder();
    auto* in = currentInput();
    if (!in) return false;
    in->deleteBackward();
    return true;
}

bool Keyboard::pressReturn() {
    auto keep = window_->firstResponder();
    auto* in = currentInput();
    if (!in) return false;
    in->returnKeyPressed();
    return true;
}

static bool wantsKeyboard(const Ref<Responder>& r) {
    return r && (dynamic_cast<TextInput*>(r.get()) || r->inputView());
}

void Keyboard::responderChanged(const Ref<Responder>& old, const Ref<Responder>& now) {
    // Moving from one text input to another shows again, posting a fresh show from the current
    // frame.
    if (wantsKeyboard(now)) show(now);
    else if (visible_) hide();
}

void Keyboard::reloadInputViews() {
    // Only reshows; a responder that no longer wants a keyboard does not hide it here.
    auto r = window_->firstResponder();
    if (wantsKeyboard(r)) show(r);
}

void Keyboard::show(const Ref<Responder>& responder) {
    Rect screen = window_->bounds();
    Rect begin = frame_;
    // A hidden keyboard slides from below the screen; a visible one changes from where it is.
    if (!visible_) begin = {0, screen.size.height, screen.size.width, frame_.size.height};

    // Iterates a copy because removing views changes the subview list.
    for (auto& v : std::vector<Ref<View>>(host_->subviews())) v->removeFromSuperview();
    board_ = responder->inputView();
    if (!board_) board_ = systemBoard_;
    accessory_ = responder->inputAccessoryView();
    // The system board is always kHeight; an input view keeps its own height. With a 44-point
    // accessory over the system board on a 480-tall window, h = 260 and end.y = 220.
    float boardH = board_ == systemBoard_ ? kHeight : board_->frame().height();
    float accH = accessory_ ? accessory_->frame().height() : 0;
    float h = boardH + accH;
    Rect end{0, screen.size.height - h, screen.size.width, h};

    // Marks the old area dirty before moving and the new one after, so both repaint.
    window_->addDirtyRect(frame_);
    if (host_->superview().get() != window_) window_->addSubview(host_);
    host_->setHidden(false);
    host_->setFrame(end);
    if (accessory_) {
        accessory_->setFrame({0, 0, screen.size.width, accH});
        host_->addSubview(accessory_);
    }
    board_->setFrame({0, accH, screen.size.width, boardH});
    host_->addSubview(board_);
    frame_ = end;
    visible_ = true;
    window_->addDirtyRect(frame_);
    post(WillShowNotification, DidShowNotification, begin, end);
}

void Keyboard::hide() {
    Rect screen = window_->bounds();
    Rect begin = frame_;
    // Keeps the current height, placed just below the screen.
    Rect end{0, screen.size.height, screen.size.width, frame_.size.height};
    window_->addDirtyRect(frame_);
    host_->setHidden(true);
    for (auto& v : std::vector<Ref<View>>(host_->subviews())) v->removeFromSuperview();
    board_ = nullptr;
    accessory_ = nullptr;
    frame_ = end;
    visible_ = false;
    post(WillHideNotification, DidHideNotification, begin, end);
}

void Keyboard::post(const char* willName, const char* didName, const Rect& begin, const Rect& end) {
    // A change still sliding finishes first, so every will- is followed by its did-.
    if (didTimer_ && didTimer_->isValid()) didTimer_->fire();
    Dictionary info;
    info.set(FrameBeginUserInfoKey, valueFromFrame(begin));
    info.set(FrameEndUserInfoKey, valueFromFrame(end));
    info.set(AnimationDurationUserInfoKey, kAnimationDuration);
    info.set(AnimationCurveUserInfoKey, kAnimationCurve);
    auto& center = NotificationCenter::defaultCenter();
    center.post(WillChangeFrameNotification, {}, info);
    center.post(willName, {}, info);
    std::string did = didName;
    // The did- notifications reuse the same info; the name is copied into a string for the timer
    // to keep.
    didTimer_ = Timer::scheduled(kAnimationDuration, false, [info, did](Timer&) {
        auto& c = NotificationCenter::defaultCenter();
        c.post(DidChangeFrameNotification, {}, info);
        c.post(did, {}, info);
    });
}

}  // namespace pf
