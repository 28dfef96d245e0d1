#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/keys/key_record.h"
#include "services/options/command_line.h"

// The longest query string the page takes, without its '?'. Chromium opens
// no address longer than 2 MiB, so a longer one can only come from another
// browser, and the page refuses it there too: a link works everywhere or
// nowhere. That is a million keys, one a poll: 17 minutes at the default
// speed.
inline constexpr std::size_t kLongestQuery = 2'000'000;

// "" for a query the page takes (a leading '?' is not counted), otherwise
// the one line that refuses it.
std::string QueryLengthError(std::string_view query);

// The page's query string as the command line it stands for, so that one
// parser, with its grammar and its messages, serves both:
//   "?clock=12:34:56.78&keys=0,@500,right&eight-colour"
//   -> "--clock=12:34:56.78" "--keys=0,@500,right" "--eight-colour"
// Each name=value pair becomes "--name=value" and a bare name "--name", both
// percent-decoded ('+' as a space, as forms send it). Empty pairs ("&&") are
// dropped; a leading '?' is optional.
std::vector<std::string> QueryArguments(std::string_view query);

// The query string of a link that replays `record` made by `polls` polls
// ("clock=...&keys=...", "&eight-colour" for a machine without 16 colours,
// "&fast-until=" the polls, so that the replay reaches them at once), every
// character that a query may not hold as itself percent-encoded, so that
// QueryArguments gives back --clock and a --keys script of the same keys.
std::string LinkQuery(const KeyRecord& record, bool sixteenColour, std::uint64_t polls);

// The query's parameters for ?help: only the options that the page takes,
// one a line as "name<TAB>VALUE<TAB>what it does" ("" for a flag's VALUE),
// in the page's words and naming other options as the query does.
std::string PageHelpText(const OptionTable& options);
