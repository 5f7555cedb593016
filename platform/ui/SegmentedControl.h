// A row of segments with titles (or images), one selected. A tap on a segment selects it and
// sends ValueChanged; a momentary control sends it and shows no lasting selection.
#pragma once

#include <string>
#include <vector>

#include "pf/graphics/Font.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Control.h"

namespace pf {

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<std::string>& titles);

    int numberOfSegments() const { return int(segments_.size()); }
    void insertSegment(const std::string& title, int index);
    void insertSegment(Ref<const Image> image, int index);
    void removeSegment(int index);
    void removeAllSegments();
    void setTitle(const std::string& title, int index);
    std::string titleForSegment(int index) const;
    void setImage(Ref<const Image> image, int index);
    void setEnabledForSegment(bool enabled, int index);
    bool isEnabledForSegment(int index) const;

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    void setFont(const Font& f);

    // The segment under a point in bounds coordinates, or kNoSegment.
    int segmentAt(Point p) const;
    Rect segmentRect(int index) const;

    Size sizeThatFits(Size size) const override;
    void endTracking(const Touch& touch, const Event& event) override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    struct Segment {
        std::string title;
        Ref<const Image> image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    Font font_ = Font::systemFont(13);
};

}  // namespace pf
