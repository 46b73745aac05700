/*
 * Plans a run's post groups from the command line and the config file's sections. Each [post NAME]
 * section becomes a group, with its keys applied over the command line's options and then the
 * command line's town, news and message options on top. An [alert] section becomes a separate
 * alert that takes only the flags. With --post given, or with no post sections, the run has one
 * unnamed group with the command line's options.
 */
#include "cli/Groups.h"

#include <algorithm>
#include <string_view>

namespace tovrenic {
namespace {

// Whether the command line set the option of that name.
bool Given(const std::vector<Setting>& settings, std::string_view name) {
  return std::any_of(settings.begin(), settings.end(),
                     [name](const Setting& setting) { return setting.option->name == name; });
}

// The section's keys over base, then the command line's options that hold for every group.
std::optional<std::string> ApplySection(const Section& section, const std::string& path,
                                        const CommandLine& line, BriefingOptions base,
                                        PostGroup& group) {
  CommandLine applied;
  applied.options = std::move(base);
  const std::string header = section.alert ? "[alert]" : "[post " + section.name + "]";
  for (const Setting& setting : section.settings) {
    const std::string where = path + ":" + std::to_string(setting.line) + ": ";
    // A key is repeated when the first setting of its option sits on another line. The error is
    // reported at the repeat and names the first line.
    const auto first = std::find_if(section.settings.begin(), section.settings.end(),
                                    [&](const Setting& s) { return s.option == setting.option; });
    if (first->line != setting.line) {
      return where + SectionKey(*setting.option) + " is given twice in " + header +
             " (first on line " + std::to_string(first->line) + ")";
    }
    if (std::optional<std::string> bad = setting.option->set(applied, setting.value)) {
      return where + SectionKey(*setting.option) + " " + *bad;
    }
  }
  if (std::optional<std::string> conflict = ExclusionProblem(section.settings, path, SectionKey)) {
    return conflict;
  }
  // Applied after the section's keys, so the command line's town, news and message options
  // override a section's in every group but the alert.
  for (const Setting& setting : line.settings) {
    const std::string_view name = setting.option->name;
    if (!section.alert && (name == "town" || name == "news" || name.starts_with("message"))) {
      // The command line's briefing holds for every group.
      (void)setting.option->set(applied, setting.value);
    }
  }
  // Every section, the alert included, needs its own url.
  if (!applied.options.postUrl) {
    return path + ":" + std::to_string(section.line) + ": " + header + " has no url";
  }
  group.name = section.name;
  group.alert = section.alert;
  group.options = std::move(applied.options);
  return std::nullopt;
}

}  // namespace

// Gives "[alert] " for the alert, "" for an unnamed group, and "[post NAME] " otherwise. The
// trailing space lets callers prepend it to a message directly.
std::string PostGroup::Label() const {
  // The name is the user's own, shown as any text is: its control characters escaped.
  return alert ? "[alert] " : name.empty() ? std::string() : "[post " + Shown(name, {}, 80) + "] ";
}

std::optional<std::string> PlanRun(const CommandLine& line, const std::string& path,
                                   const std::vector<Section>& sections, RunPlan& plan) {
  // The plan starts empty on every call, so a failed plan leaves no groups from an earlier call.
  plan = RunPlan();
  const bool postGiven = Given(line.settings, "post");
  for (const Section& section : sections) {
    if (section.alert) {
      // An alert's robot is not the groups': it takes nothing from the top but the flags.
      BriefingOptions base;
      base.dryRun = line.options.dryRun;
      base.progress = line.options.progress;
      base.maxTimeSeconds = line.options.maxTimeSeconds;
      PostGroup alert;
      if (std::optional<std::string> problem = ApplySection(section, path, line, base, alert)) {
        return problem;
      }
      plan.alert = std::move(alert);
      continue;
    }
    // With --post, post sections are skipped and the fallback below makes the single group; an
    // alert section still applies.
    if (postGiven) continue;  // --post sends this run to its URL alone
    // Checked before the first group is added: a URL at the top cannot be combined with post
    // sections.
    if (plan.groups.empty() && line.options.postUrl) {
      return path + ":" + std::to_string(section.line) +
             ": post at the top and [post NAME] sections exclude each other: move the URL into "
             "a section as its url";
    }
    if (line.options.imageFile) {
      return "image names one picture, and the [post NAME] sections of " + path +
             " get one briefing each: give each section the image of its own";
    }
    if (line.options.outputFile) {
      return "output writes one briefing, and the [post NAME] sections of " + path +
             " get one each: leave output out (--dry-run shows what each would get)";
    }
    PostGroup group;
    BriefingOptions base = line.options;
    if (std::optional<std::string> problem = ApplySection(section, path, line, base, group)) {
      return problem;
    }
    plan.groups.push_back(std::move(group));
    plan.sections = true;
  }
  // The fallback group is unnamed, so its Label is empty.
  if (plan.groups.empty()) {
    PostGroup only;
    only.options = line.options;
    plan.groups.push_back(std::move(only));
  }
  return std::nullopt;
}

}  // namespace tovrenic
