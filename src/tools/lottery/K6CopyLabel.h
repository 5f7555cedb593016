// A label whose text can be copied: a long press highlights it grey and shows the edit menu with
// Copy alone; Copy puts the text on the general pasteboard and clears the highlight. Its owner
// hears of every press first (clearCopyLabelMark), so it can clear the highlights of the others.
// Used for the content values of the lottery's text prize view and prize records.
#pragma once

#include "pf/ui/Label.h"
#include "pf/ui/LongPressGestureRecognizer.h"

class K6CopyLabelDelegate {
public:
    virtual ~K6CopyLabelDelegate() = default;
    virtual void clearCopyLabelMark() {}
};

class K6CopyLabel : public pf::Label {
public:
    static pf::Color highlightColor() { return pf::Color::rgb(181, 181, 181); }

    static pf::Ref<K6CopyLabel> create(const pf::Rect& frame);
    explicit K6CopyLabel(const pf::Rect& frame) : pf::Label(frame) {}

    void setDelegate(std::weak_ptr<K6CopyLabelDelegate> delegate) { delegate_ = std::move(delegate); }
    void attachlongPressHandler();
    void longPressGestureRecognized();
    void copy();
    bool isHighlightedForCopy() const { return backgroundColor() == highlightColor(); }

    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(pf::EditAction action, const pf::Ref<pf::Object>&) const override {
        return action == pf::EditAction::Copy;
    }
    void performEditAction(pf::EditAction action) override {
        if (action == pf::EditAction::Copy) copy();
    }

private:
    pf::Ref<pf::LongPressGestureRecognizer> longPressGestureRecognizer_;
    std::weak_ptr<K6CopyLabelDelegate> delegate_;
};
