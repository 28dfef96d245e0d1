#include "main/option_table.h"

#include <utility>

#include "services/options/shared_options.h"

const OptionTable& QuolbrinOptions() {
  static const OptionTable table =
      JoinOptionRows({WindowOptionRows(), HeadlessOptionRows(), SharedOptionRows(), PageOptionRows()});
  return table;
}

QuolbrinCommandLine ParseQuolbrinCommandLine(const std::vector<std::string>& arguments) {
  QuolbrinCommandLine read;
  read.parsed = ParseCommandLine(QuolbrinOptions(), arguments,
                                 {{WindowOptionRows(), &read.window}, {HeadlessOptionRows(), &read.headless}});
  if (read.parsed.action != ParsedCommandLine::Action::Run) return read;
  if (std::string error = RecordingOptionsError(read.parsed, read.headless); !error.empty()) {
    read.parsed.action = ParsedCommandLine::Action::UsageError;
    read.parsed.error = std::move(error);
  }
  return read;
}

PageCommandLine ParsePageArguments(const std::vector<std::string>& arguments) {
  QuolbrinCommandLine read;
  PageCommandLine page;
  page.parsed = ParseCommandLine(
      QuolbrinOptions(), arguments,
      {{WindowOptionRows(), &read.window}, {HeadlessOptionRows(), &read.headless}, {PageOptionRows(), &page.page}});
  const PageView view = page.page.view;
  page.page = PageOptions{read.window.speed,         read.window.fastUntil,    read.window.scale,
                          read.headless.recordEvery, read.headless.recordFrom, view};
  return page;
}
