/*
 * Joins the front ends' option rows into one table and parses both the native command line and the
 * page's arguments with it. Each parse pairs a group of rows with the struct it fills, then checks
 * the recording options once all values are in.
 */
#include "main/option_table.h"

#include <utility>

#include "services/options/shared_options.h"

const OptionTable& QuolbrinOptions() {
  // Built on the first call and kept, so the reference stays valid for later callers.
  static const OptionTable table =
      JoinOptionRows({WindowOptionRows(), HeadlessOptionRows(), SharedOptionRows(), PageOptionRows()});
  return table;
}

namespace {

// The recording's bounds, which hold across the options, for the command
// line and the page's query alike.
void CheckRecordingOptions(ParsedCommandLine& parsed, const HeadlessOptions& headless) {
  // Help, version and an earlier usage error pass through unchanged, so the first error is the one
  // reported.
  if (parsed.action != ParsedCommandLine::Action::Run) return;
  if (std::string error = RecordingOptionsError(parsed, headless); !error.empty()) {
    parsed.action = ParsedCommandLine::Action::UsageError;
    parsed.error = std::move(error);
  }
}

}  // namespace

QuolbrinCommandLine ParseQuolbrinCommandLine(const std::vector<std::string>& arguments) {
  QuolbrinCommandLine read;
  read.parsed = ParseCommandLine(QuolbrinOptions(), arguments,
                                 {{WindowOptionRows(), &read.window}, {HeadlessOptionRows(), &read.headless}});
  CheckRecordingOptions(read.parsed, read.headless);
  return read;
}

PageCommandLine ParsePageArguments(const std::vector<std::string>& arguments) {
  QuolbrinCommandLine read;
  PageCommandLine page;
  page.parsed = ParseCommandLine(
      QuolbrinOptions(), arguments,
      {{WindowOptionRows(), &read.window}, {HeadlessOptionRows(), &read.headless}, {PageOptionRows(), &page.page}});
  CheckRecordingOptions(page.parsed, read.headless);
  const PageView view = page.page.view;
  // The values are positional and must follow the order PageOptions expects; `view` is carried
  // over because the whole struct is replaced.
  page.page = PageOptions{read.window.speed,         read.window.fastUntil,    read.window.scale,
                          read.headless.recordEvery, read.headless.recordFrom, view};
  return page;
}
