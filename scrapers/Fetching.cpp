#include "scrapers/Fetching.h"

#include <utility>

#include "text/GbkText.h"
#include "text/TextPrimitives.h"

namespace tovrenic {

bool FetchRecord::AnyFieldEmptyOrCut() const {
  for (const FieldReport& field : fields) {
    if (field.outcome != FieldOutcome::Found || field.cutFrom > 0) return true;
  }
  return false;
}

PageFetch::PageFetch(const Fetching& fetching, int number, const Text& url) : fetching_(fetching) {
  record_.number = number;
  record_.url = url;
  if (fetching_.events.started) fetching_.events.started(number, url);
  const CancelToken* const cancel = fetching_.control.cancel;
  if (cancel != nullptr && cancel->DeadlinePassed()) {
    record_.notMade = true;
    record_.failed = true;
    return;
  }
  WebRequestCall call;
  call.url = url;
  page_ = fetching_.request(call, fetching_.control);
  record_.statusText = call.statusText;
  record_.failure = call.failure;
  record_.statusCode = call.statusCode;
  record_.bytes = call.responseBytes.size();
  record_.givenUp = call.givenUp;
  record_.failureReason = call.failureReason;
  record_.failed = NoResponse(call.failure) || call.givenUp;
}

Text PageFetch::CutField(const Text& source, const Text& left, const Text& right, std::string name,
                         std::string sourceName) {
  FieldReport report;
  report.name = std::move(name);
  report.source = std::move(sourceName);
  report.sourceEmpty = source.empty();
  report.leftMarker = left;
  report.rightMarker = right;

  const int leftAt = FindText(source, left);
  const int behindLeft = leftAt == -1 ? -1 : leftAt + TextLength(left);
  const int rightAt = leftAt == -1 ? -1 : FindText(source, right, behindLeft);
  Text field;
  if (rightAt != -1) {
    const auto length = static_cast<std::size_t>(rightAt - behindLeft);
    const std::size_t kept = CharacterBoundaryBefore(
        source.view().substr(static_cast<std::size_t>(behindLeft) - 1, length), kFieldLimit);
    field = TextMid(source, behindLeft, static_cast<int>(kept));
    if (kept < length) report.cutFrom = length;
  }
  if (leftAt == -1) {
    report.outcome = FieldOutcome::LeftMarkerMissing;
  } else if (rightAt == -1) {
    report.outcome = FieldOutcome::RightMarkerMissing;
  } else {
    report.outcome = field.empty() ? FieldOutcome::FoundEmpty : FieldOutcome::Found;
  }

  record_.fields.push_back(std::move(report));
  return field;
}

void PageFetch::Finish() {
  if (fetching_.events.finished) fetching_.events.finished(record_);
}

}  // namespace tovrenic
