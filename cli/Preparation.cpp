// Before anything is fetched: each group's secret and template read, its destination made and
// checked, its briefing request prepared, and the files the run writes held against those it
// reads.

#include <utility>

#include "cli/InputFile.h"
#include "cli/RunSteps.h"

namespace tovrenic {
namespace {

// A secret is a line of a few dozen characters.
constexpr std::size_t kSecretFileLimit = 4096;

// The signing secret from a secret file: its text without its final line end.
std::optional<std::string> LoadSecret(BriefingOptions& options,
                                      std::vector<std::string>& warnings) {
  if (!options.postSecretFile) return std::nullopt;
  const std::string& path = *options.postSecretFile;
  const FileRead read = ReadFileBounded(path, kSecretFileLimit);
  // A file that cannot be read may be no file at all but the secret, written where its file's
  // path belongs: its path is not shown.
  if (!read.bytes) {
    return read.tooLarge ? "the secret file " + path + " holds more than a secret (4 KiB)"
                         : "cannot read the secret file: " + read.reason +
                               " (secret-file names the file that holds the secret; its path is "
                               "not shown, in case it is the secret itself)";
  }
  std::string secret = *read.bytes;
  if (secret.ends_with('\n')) secret.pop_back();
  if (secret.ends_with('\r')) secret.pop_back();
  if (secret.empty()) return "the secret file " + path + " is empty";
  if (secret.find_first_of("\r\n") != std::string::npos) {
    return "the secret file " + path + " holds more than one line";
  }
  if (ReadableByOthers(path)) {
    warnings.push_back("other users may read the secret file " + path + "; run: chmod 600 " + path);
  }
  options.postSecret = std::move(secret);
  return std::nullopt;
}

std::optional<std::string> LoadTemplate(const BriefingOptions& options, std::string& text) {
  if (options.postTemplateFile.empty()) return std::nullopt;
  const FileRead read = ReadFileBounded(options.postTemplateFile, kInputFileLimit);
  if (!read.bytes) return UnreadFileProblem("post template", options.postTemplateFile, read);
  if (std::optional<std::string> problem = TemplateProblem(*read.bytes)) {
    return "the post template " + options.postTemplateFile + " " + *problem;
  }
  text = *read.bytes;
  return std::nullopt;
}

// The group's destination, read and checked; its secrets added to the run's.
std::optional<std::string> PrepareDestination(PostGroup& group, SecretList& secrets,
                                              std::vector<std::string>& warnings) {
  BriefingOptions& options = group.options;
  std::optional<std::string> problem = LoadSecret(options, warnings);
  std::string templateText;
  if (!problem) problem = LoadTemplate(options, templateText);
  if (problem) return problem;
  secrets.Add(options.postSecret);
  // Without a URL the destination still says what a dry run shows.
  Destination& destination = group.destination;
  destination = MakeDestination(options.postUrl.value_or(std::string()), options.postFormat,
                                options.postSecret, std::move(templateText));
  destination.mention = options.mention;
  if (options.imageFile && !destination.shape->picture) {
    destination.picture = destination.platform->pictureShape();
  }
  if (!options.postUrl) return std::nullopt;
  secrets.AddUrl(destination.url, destination.platform);
  std::string warning;
  if (std::optional<std::string> wrong = DestinationProblem(destination, warning)) return wrong;
  if (!warning.empty()) warnings.push_back(group.Label() + warning);
  return std::nullopt;
}

// A file the run reads or writes, as a problem names it.
struct RunFile {
  std::string path;
  std::string what;  // "the output", "[post a]'s image", "the configuration file"
  bool written = false;
};

std::vector<RunFile> FilesOf(const RunPlan& plan, const std::string& configPath) {
  std::vector<RunFile> files;
  if (!configPath.empty()) files.push_back({configPath, "the configuration file", false});
  const auto add = [&files](const PostGroup& group) {
    const BriefingOptions& options = group.options;
    const std::string owner = group.Label().empty() ? "the " : group.Label() + "";
    if (options.postSecretFile) files.push_back({*options.postSecretFile, owner + "secret file"});
    if (options.messageFile && *options.messageFile != "-") {
      files.push_back({*options.messageFile, owner + "message file"});
    }
    if (!options.postTemplateFile.empty()) {
      files.push_back({options.postTemplateFile, owner + "post template"});
    }
    if (options.imageFile) files.push_back({*options.imageFile, owner + "image", true});
  };
  for (const PostGroup& group : plan.groups) add(group);
  if (plan.alert) add(*plan.alert);
  if (!plan.sections && plan.groups.front().options.outputFile) {
    files.push_back({*plan.groups.front().options.outputFile, "the output", true});
  }
  return files;
}

// A file the run writes that it also reads, or writes twice: the one would destroy the other.
std::optional<std::string> CollisionProblem(const RunPlan& plan, const std::string& configPath) {
  const std::vector<RunFile> files = FilesOf(plan, configPath);
  std::vector<std::optional<std::string>> identities;
  for (const RunFile& file : files) identities.push_back(FileIdentity(file.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = 0; j < files.size(); ++j) {
      if (i == j || !files[i].written || (files[j].written && j < i)) continue;
      const bool same = identities[i] && identities[j] ? *identities[i] == *identities[j]
                                                       : files[i].path == files[j].path;
      if (!same) continue;
      const std::string other = files[j].what + " " + files[j].path;
      return files[i].what + " " + files[i].path + " is " + other +
             (files[j].written ? ": each would overwrite the other"
                               : ": writing it would destroy it");
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PrepareGroups(const CommandContext& context, RunPlan& plan,
                                         const std::string& configPath,
                                         std::vector<BriefingRequest>& requests,
                                         SecretList& secrets, std::vector<std::string>& warnings) {
  for (PostGroup& group : plan.groups) {
    if (std::optional<std::string> problem = PrepareDestination(group, secrets, warnings)) {
      return group.Label() + *problem;
    }
    PreparedRequest prepared = PrepareRequest(group.options, context.locale);
    if (!prepared.request) return group.Label() + prepared.problem;
    requests.push_back(std::move(*prepared.request));
    group.messageUtf8 = std::move(prepared.messageUtf8);
  }
  if (plan.alert) {
    if (std::optional<std::string> problem = PrepareDestination(*plan.alert, secrets, warnings)) {
      return plan.alert->Label() + *problem;
    }
  }
  return CollisionProblem(plan, configPath);
}

}  // namespace tovrenic
