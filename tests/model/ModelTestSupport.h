// Shared pieces of the model tests: JSON fixtures, archive round trips, and a text measurer that
// records what it is asked and answers a height that tells the size and width apart.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Json.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "model/InfoTextMeasurer.h"
#include "support/base/Installed.h"

inline pf::Value json(const char* text) {
    auto v = pf::Json::parse(std::string_view(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : pf::Value();
}

template <class T>
pf::Ref<T> roundTrip(const pf::Ref<T>& object) {
    pf::Data bytes = pf::KeyedArchiver::archivedData(pf::Value(object));
    EXPECT_FALSE(bytes.empty());
    return pf::KeyedUnarchiver::unarchiveObjectOfClass<T>(bytes);
}

// Height = fontSize * 1000 + width, so a test sees which size and width were used.
class RecordingMeasurer : public InfoTextMeasurer {
public:
    struct Call {
        std::string text;
        bool rich;
        int32_t fontSize;
        float width;
    };

    std::map<std::string, float> sizes{{"kTimelineContentSize", 14.7f}, {"kTimelineRelaySize", 13.2f}};

    float fontSizeWithIdentifier(const std::string& key) const override {
        auto it = sizes.find(key);
        return it == sizes.end() ? 15.0f : it->second;
    }
    float heightOfText(const std::string& text, bool rich, int32_t fontSize, float width) const override {
        std::lock_guard lock(mutex_);
        calls_.push_back({text, rich, fontSize, width});
        return float(fontSize) * 1000.0f + width;
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Call> calls_;
};

// Installs a recording measurer for the length of a test.
class MeasuredTest : public ::testing::Test {
protected:
    void SetUp() override { installed_.emplace(&InfoTextMeasurer::install, &InfoTextMeasurer::current, measurer); }
    void TearDown() override { installed_.reset(); }
    std::shared_ptr<RecordingMeasurer> measurer = std::make_shared<RecordingMeasurer>();

private:
    std::optional<pftest::Installed> installed_;
};
