// What the SNS compose screen (JVShareToSNSViewController) tells the object handed to it as its
// "delegate": the outcome of a post (platform id) and its closing. One definition for the share
// screens and the lists that open them.
#pragma once

#include <cstdint>

class JVShareToSNSDelegate {
public:
    virtual ~JVShareToSNSDelegate() = default;
    virtual void JVShareToSNSViewClose() {}
    virtual void shareFinishWithIsSuccess(bool success, int32_t platformType) {}
};
