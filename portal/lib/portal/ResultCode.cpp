/*
 * Maps a result code to the text the portal sends as "resReason" in its reply envelope. Only the
 * codes listed here have their own text; any other number, including ones never declared in the
 * header, gets the generic server-error text.
 */
#include "portal/ResultCode.h"

namespace portal::ResultCode {

std::string reason(int code) {
    switch (code) {
        case Success: return "成功";
        case LoginExpired: return "登录已过期，请重新登录";
        case NetworkFailure: return "网络请求失败";
        case DeviceKeyInvalid: return "设备密钥无效";
        case ForcedUpdate: return "当前版本过低，请升级应用";
        case NeedsRegistration: return "帐号尚未注册";
        case NeedsNewNickname: return "昵称已被占用，请换一个";
        case PhoneRegistered: return "该手机号已注册";
        case WrongPassword: return "用户名或密码错误";
        case AccountFrozen: return "该用户已被锁定";
        case WrongVerifyCode: return "验证码错误";
        case SnsAuthFailed: return "第三方帐号认证失败";
        case TooManyCodeRequests: return "验证码请求次数过多";
        case BadNickname: return "这名字太逆天";
        case NotFound: return "接口不存在";
        case BadRequest: return "参数错误";
        // ServerError deliberately shares its text with NetworkFailure, so a client sees the same
        // reason for both codes.
        case ServerError: return "网络请求失败";
        case NoShortUrl: return "暂无短链接";
        case ContentRejected: return "内容不河蟹";
        case BettingNotActivated: return "未激活竞猜功能";
        default: return "服务器错误";
    }
}

}  // namespace portal::ResultCode
