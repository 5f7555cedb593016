// The input rules of the account screens, as pure functions: the trimming they apply, the phone
// number and password checks (each answers the message to show, or "" when the input passes),
// and the nickname rule of a new account. Lengths are counted in UTF-16 units, as the user's
// phone did.
#pragma once

#include <string>
#include <string_view>

namespace AccountInput {

// White space removed at both ends (also line breaks).
std::string trimmed(std::string_view text);

// The trimmed number must have 11 characters: "手机号应为11位" otherwise.
std::string phoneNumberProblem(std::string_view trimmedNumber);
// Empty: "密码不能为空"; 5 or fewer: "密码不能少于6位"; 33 or more: "密码不能多于32位".
std::string passwordProblem(std::string_view password);

// Every CJK ideograph (U+4E00-U+9FA5) counts 2, every other character 1.
int nicknameLength(std::string_view nickname);
// On the trimmed nickname: only "_", "-", ASCII digits and letters and CJK ideographs, and a
// length of 2 to 16. Answers the message of the first rule broken, or "".
std::string nicknameProblem(std::string_view trimmedNickname);

}  // namespace AccountInput
