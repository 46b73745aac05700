#pragma once

#include "regex/RegexObject.h"
#include "text/Text.h"
#include "web/RequestControl.h"

namespace tovrenic {

// The response body as GBK text: the bytes up to the first zero byte, converted from the
// character set the page declares in its first 1024 bytes unless that is "gbk" or "gb2312".
// regex is the request's own regular-expression object. Lets the control handle pending messages
// once the character-set step could run its pattern. When memory runs out in the conversion, the
// text is the page unconverted and outOfMemory, where given, is set.
Text DecodeResponseBody(const Bytes& body, RegexObject& regex, const RequestControl& control = {},
                        bool* outOfMemory = nullptr);

}  // namespace tovrenic
