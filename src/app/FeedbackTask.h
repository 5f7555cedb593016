// Sends one item to the feedback service: the upload of one attachment (a zip of logs) when
// there is a non-empty file, then the form. Used for application feedback, feedback on an info
// and crash reports. Runs on the task engine; its two requests are subtasks whose results come
// back on the engine thread. The observer hears once: success with the task's context as data,
// or the failure of the request that failed; a cancelled task reports nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTask.h"
#include "api/HTTPSubtask.h"

class ZVTaskFacade;

class FeedbackTask : public ZVTask {
public:
    enum Status : int32_t { Created = 0, UploadingAttachment = 1, PostingForm = 2 };

    // A missing (nullopt) user name is sent as "anonymous", an empty one stays empty; a missing
    // or empty title or content is sent as "无".
    FeedbackTask(std::string productName, int32_t productId, int32_t feedbackId, std::optional<std::string> username,
                 std::optional<std::string> title, std::optional<std::string> content,
                 std::optional<std::string> filePath, std::optional<std::string> contact, bool deleteFileIfDone,
                 pf::Action observer, pf::Value context);
    ~FeedbackTask() override;

    void run() override;
    void cancel() override;

    void uploadAttachments();
    void postFeedback();
    void onUploadResult(pf::Ref<ZVTaskResult> result);

    // "%d * %d; %@/%@; %@/%@": screen pixels, device model, system version, product, bundle version.
    std::string resolution() const;
    int32_t feedbackStatus() const { return feedbackStatus_.load(); }
    const std::string& username() const { return username_; }
    const std::string& title() const { return title_; }
    const std::string& content() const { return content_; }

private:
    void startRequest(const pf::Ref<class ZVHTTPConnection>& connection, const char* parserName);
    void finish(const pf::Ref<ZVTaskResult>& result);
    std::string fileName() const;

    std::string productName_;
    int32_t productId_;
    int32_t feedbackId_;
    std::string username_;
    std::string title_;
    std::string content_;
    std::optional<std::string> filePath_;
    std::optional<std::string> contact_;
    std::atomic<int32_t> feedbackStatus_{Created};
    HTTPSubtask subtask_;
    std::string fileId_;
    bool deleteFile_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
};
