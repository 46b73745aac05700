#pragma once

// The table of the platforms the command knows (each declared in cli/platforms/), and what is
// looked up in it: the platform a webhook URL belongs to, the message a format names.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/Platform.h"

namespace tovrenic {

// Every platform, the webhooks the command does not know last.
std::span<const Platform* const> Platforms();

// The webhooks the command does not know: msgtype, msg_type and template:FILE.
const Platform& GenericWebhook();

// The platform whose robots' webhook URLs look like this one; the generic webhook for any other.
const Platform& PlatformOfUrl(const UrlParts& url);

// A format's message and the platform it belongs to.
struct Format {
  const Platform* platform = nullptr;
  const Shape* shape = nullptr;
  std::string templateFile;  // behind "template:"
};

// The message a format names ("wecom-markdown", "template:FILE"); nothing for "auto", which
// leaves it to the URL, or for a name no platform gives.
std::optional<Format> FindFormat(std::string_view name);

// Every format's name, "template:FILE" for the template, "auto" last: "wecom, wecom-markdown, ...".
std::string FormatNames();

// Whether the path's segment at index is secret on that platform.
bool IsSecretSegment(const Platform& platform, std::size_t index, std::string_view segment);

}  // namespace tovrenic
