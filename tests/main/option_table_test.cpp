#include "main/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/headless/headless_options.h"
#include "host/page/page_options.h"
#include "host/window/window_options.h"
#include "services/options/shared_options.h"

namespace {

std::vector<std::string> Names(const OptionTable& table) {
  std::vector<std::string> names;
  for (const OptionRow* row : table) names.push_back(row->name);
  return names;
}

// Every front end's rows are in the one table, each name once, in the order
// of --help.
TEST(OptionTable, HoldsEveryFrontEndsRowsOnceInTheOrderOfHelp) {
  const OptionTable& table = QuolbrinOptions();
  std::size_t rows = 0;
  for (const std::span<const OptionRow> part :
       {WindowOptionRows(), HeadlessOptionRows(), SharedOptionRows(), PageOptionRows()})
    rows += part.size();
  EXPECT_EQ(table.size(), rows);
  const std::vector<std::string> names = Names(table);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(
      names,
      (std::vector<std::string>{
          "--speed",         "--fast-until",      "--scale",        "--aspect",       "--fullscreen",  "--headless",
          "--clock",         "--eight-colour",    "--keys",         "--keys-file",    "--save-keys",   "--polls",
          "--screenshot",    "--screenshot-crop", "--record",       "--record-every", "--record-from", "--record-crop",
          "--record-scale",  "--record-format",   "--record-speed", "--record-quiet", "--trace",       "--trace-every",
          "--until-settled", "--until-fate",      "--stats",        "--help",         "--version",     "--view"}));
}

// A front end's own rows are ones it takes; the shared rows are taken by
// more than one front end.
TEST(OptionTable, EachFolderDeclaresTheRowsOfItsFrontEnds) {
  struct Case {
    const char* name;
    std::span<const OptionRow> rows;
    unsigned host;
  };
  const Case cases[] = {{"window", WindowOptionRows(), kWindowHost},
                        {"headless", HeadlessOptionRows(), kHeadlessHost},
                        {"page", PageOptionRows(), kPageHost}};
  for (const Case& c : cases)
    for (const OptionRow& row : c.rows) EXPECT_TRUE(row.hosts & c.host) << c.name << " " << row.name;
  for (const OptionRow& row : SharedOptionRows())
    EXPECT_TRUE((row.hosts & (row.hosts - 1)) != 0) << row.name << " is one front end's";
}

// A row that follows another comes right after it; one that names no row
// there is at the end rather than lost.
TEST(OptionTable, ARowThatFollowsAnotherComesRightAfterIt) {
  const OptionRow first[] = {{"--a", nullptr, kEveryHost, "", nullptr}, {"--b", nullptr, kEveryHost, "", nullptr}};
  const OptionRow later[] = {{"--after-a", nullptr, kEveryHost, "", nullptr, "--a"},
                             {"--c", nullptr, kEveryHost, "", nullptr},
                             {"--after-none", nullptr, kEveryHost, "", nullptr, "--none"}};
  EXPECT_EQ(Names(JoinOptionRows({first, later})),
            (std::vector<std::string>{"--a", "--after-a", "--b", "--c", "--after-none"}));
}

}  // namespace
