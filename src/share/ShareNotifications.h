// The notifications of the share subsystem and the keys of their user info, posted on the main
// thread through pf::NotificationCenter::defaultCenter().
#pragma once

// A WeChat answer to a shared message. No object; user info kKeyOfWeixinResp, a MessengerResponse.
inline constexpr char kNotificationOfWeixinOnResp[] = "NotificationOfWeixinOnResp";
inline constexpr char kKeyOfWeixinResp[] = "resp";
// A QQ answer to a shared message (decoded message of type 6). Object: the OpenApiServices;
// user info kKeyOfQQResponse, a MessengerResponse.
inline constexpr char kNotificationOfShareToQQCallBack[] = "NotificationOfShareToQQCallBack";
inline constexpr char kKeyOfQQResponse[] = "kQQResponse";
// A QQ story answer; nothing observes it.
inline constexpr char kNotificationOfQQSendStoryResponse[] = "kQQSendStoryResponse";
